// The ShowHelp item: the DTM's own help document beside the library, opened at the help context
// when the frame allows private dialogs; a context without a topic opens the help at its start.
#include <gtest/gtest.h>

#include <filesystem>

#include "dtm/runtime/text/LanguageSupport.h"
#include "platform/base/Utf8.h"
#include "platform/win32/HtmlHelp.h"
#include "tests/dtm/device/CoreTestFixture.h"
#include "tests/dtm/runtime/RecordingLog.h"

namespace {

using namespace devicetest;

// Notes each attempt as file name and anchor, such as QuillonDTM.html#3, leaving out the directory
// because the library folder is a temporary one. The attempt is noted before the answer is given,
// so refused ones are listed too.
class RecordingOpener : public quillon::win32::DesktopOpener {
public:
    bool Open(const std::string& file, const std::string& anchor, std::wstring& reason) override
    {
        opened.push_back(std::filesystem::path(file).filename().string() + "#" + anchor);
        if (!answer) reason = L"no desktop in the test";
        return answer;
    }
    std::vector<std::string> opened;
    bool answer = true;
};

class Help : public CoreTest {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path library(WideToUtf8(folder.Path()));
        // The help documents are not among the files ModuleFolder copies, so the whole tree is
        // added here.
        fs::copy(fs::path(QUILLON_SOURCE_DIR) / "Help", library / "Help", fs::copy_options::recursive);
        quillon::win32::SetDesktopOpener(&recorder);
        CreateInitialized();
        recording.service.privateDialog = true;
    }
    // The opener is set for the whole process and points to a member of this fixture, so it is
    // taken back before the fixture is destroyed.
    void TearDown() override { quillon::win32::SetDesktopOpener(nullptr); }

    bool ShowHelp(LONG context) { return dtm->Callback_SetItem(L"ShowHelp", _variant_t(context)); }

    RecordingOpener recorder;
};

TEST_F(Help, OpensTheDTMsHelpAtTheContextOrElseAtItsStart)
{
    struct Case {
        LONG context;
        std::vector<std::string> opened;
    };
    // Each row expects exactly one attempt, so context 77 goes straight to the start without
    // trying #77 first. 0x10002 is 65538, and its low 16 bits are 2.
    const Case cases[] = {
        {3, {"QuillonDTM.html#3"}},
        {0, {"QuillonDTM.html#"}},
        {77, {"QuillonDTM.html#"}},        // no topic 77: the start
        {0x10002, {"QuillonDTM.html#2"}},  // the 16-bit part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        // The recorder collects across calls; without this a row would also see the attempts of
        // the rows before it.
        recorder.opened.clear();
        EXPECT_TRUE(ShowHelp(c.context));
        EXPECT_EQ(recorder.opened, c.opened);
    }
}

TEST_F(Help, GermanOpensTheGermanDocument)
{
    // 1031 is the Windows language id of German (Germany), passed as decimal text.
    dtm->Callback_SetLanguage(L"1031");
    EXPECT_TRUE(ShowHelp(4));
    EXPECT_EQ(recorder.opened, std::vector<std::string>{"QuillonDTM_de.html#4"});
}

TEST_F(Help, WithoutADesktopNothingOpensAndTheReasonIsLogged)
{
    recorder.answer = false;
    // Entries from earlier work must not count as the reason logged by this call.
    quillon::test::ClearLog();
    EXPECT_FALSE(ShowHelp(3));
    // A refused context is followed by a second attempt without an anchor, and the item fails only
    // after both.
    EXPECT_EQ(recorder.opened.size(), 2u) << "the context, then the start";
    bool logged = false;
    for (const auto& entry : quillon::test::LoggedEntries())
        logged = logged || entry.detail.find(L"no desktop in the test") != std::wstring::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Help, WithoutPrivateDialogsNothingOpens)
{
    recording.service.privateDialog = false;
    // The item still reports success: a frame that forbids private dialogs is not an error, unlike
    // a desktop that refuses.
    EXPECT_TRUE(ShowHelp(3));
    EXPECT_TRUE(recorder.opened.empty());
}

// The file name comes from the language file: only a document of the DTM's Help folder opens.
TEST_F(Help, ANameOutsideTheHelpFolderOpensNothing)
{
    for (const wchar_t* name : {L"../Help/QuillonDTM.html", L"/etc/passwd", L"Help/../XML/DTMInfo.xml",
                                L"Help/QuillonDTM.html; rm -rf ~", L""}) {
        SCOPED_TRACE(WideToUtf8(name));
        // Replaces the loaded text directly, so each name takes effect without writing a language
        // file.
        GetLanguageSupport()->SetText(L"DTM_ONLINE_HELP", name);
        EXPECT_FALSE(ShowHelp(3));
    }
    // The recorder is not cleared between the names, so a single opening for any of them fails
    // here.
    EXPECT_TRUE(recorder.opened.empty());
}

}  // namespace
