// Context help on the desktop: only an existing HTML document is shown, at a topic it has, through
// the desktop's opener; without a desktop or an opener program nothing is shown and the reason
// is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/base/Utf8.h"
#include "platform/win32/HtmlHelp.h"
#include "tests/frame/TempFolder.h"

namespace {

using quillon::win32::DesktopOpener;

// Stands in the desktop's place and records what it was asked to show.
class RecordingOpener : public DesktopOpener {
public:
    bool Open(const std::string& file, const std::string& anchor, std::wstring& reason) override
    {
        opened.push_back(file + "#" + anchor);
        if (!answer) reason = L"refused by the test";
        return answer;
    }
    std::vector<std::string> opened;
    bool answer = true;
};

// An environment variable set (or removed) for one test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class HtmlHelp : public testing::Test {
protected:
    HtmlHelp()
    {
        std::ofstream(folder.File("help.html"))
            << "<html><body><h2 id=\"3\">Methods</h2><a name='7'></a></body></html>";
        std::ofstream(folder.File("notes.txt")) << "<h2 id=\"3\">Methods</h2>";
    }
    ~HtmlHelp() override { quillon::win32::SetDesktopOpener(nullptr); }

    frametest::TempFolder folder;
    RecordingOpener recorder;
};

struct Request {
    const char* name;
    std::string file;  // below the test's folder; "/" alone: a relative path
    DWORD context;
    bool shown;
    std::string opened;   // what the opener was asked for, after the folder; empty: nothing
    std::wstring reason;  // a part of the reason kept when nothing was shown
};

class HelpRequests : public HtmlHelp, public testing::WithParamInterface<Request> {};

TEST_P(HelpRequests, ShowOnlyAnExistingHtmlDocumentAtATopicItHas)
{
    quillon::win32::SetDesktopOpener(&recorder);
    const Request& r = GetParam();
    const std::string path = r.file == "/" ? std::string("help.html") : folder.File(r.file);
    const HWND shown = HtmlHelpW(nullptr, Utf8ToWide(path).c_str(), HH_HELP_CONTEXT, r.context);
    EXPECT_EQ(shown != nullptr, r.shown);
    if (r.opened.empty())
        EXPECT_TRUE(recorder.opened.empty());
    else
        EXPECT_EQ(recorder.opened, std::vector<std::string>{folder.File(r.opened)});
    if (r.shown)
        EXPECT_EQ(HtmlHelpLastFailure(), L"");
    else
        EXPECT_NE(HtmlHelpLastFailure().find(r.reason), std::wstring::npos) << WideToUtf8(HtmlHelpLastFailure());
}

INSTANTIATE_TEST_SUITE_P(Requests, HelpRequests,
                         testing::Values(Request{"ATopic", "help.html", 3, true, "help.html#3", L""},
                                         Request{"ANamedTopic", "help.html", 7, true, "help.html#7", L""},
                                         Request{"TheStart", "help.html", 0, true, "help.html#", L""},
                                         Request{"NoSuchTopic", "help.html", 12, false, "", L"no topic 12"},
                                         Request{"NoSuchFile", "missing.html", 0, false, "", L"no help document"},
                                         Request{"NotADocument", "notes.txt", 3, false, "", L"no help document"},
                                         Request{"ARelativePath", "/", 3, false, "", L"no help document"}),
                         [](const testing::TestParamInfo<Request>& info) { return std::string(info.param.name); });

TEST_F(HtmlHelp, AnOpenerThatFailsShowsNothingAndSaysWhy)
{
    quillon::win32::SetDesktopOpener(&recorder);
    recorder.answer = false;
    EXPECT_EQ(HtmlHelpW(nullptr, Utf8ToWide(folder.File("help.html")).c_str(), HH_HELP_CONTEXT, 3), nullptr);
    EXPECT_EQ(HtmlHelpLastFailure(), L"refused by the test");
}

// The desktop's own opener: without a desktop, or without its opener program, it starts nothing.
TEST_F(HtmlHelp, TheDesktopsOpenerNeedsADesktopAndItsProgram)
{
    const std::wstring file = Utf8ToWide(folder.File("help.html"));
    {
        const ScopedVariable display("DISPLAY", nullptr);
        const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_EQ(HtmlHelpW(nullptr, file.c_str(), HH_HELP_CONTEXT, 3), nullptr);
        EXPECT_NE(HtmlHelpLastFailure().find(L"no desktop"), std::wstring::npos) << WideToUtf8(HtmlHelpLastFailure());
    }
    {
        const ScopedVariable display("DISPLAY", ":99");
        const ScopedVariable path("PATH", folder.Path().c_str());  // holds no opener program
        EXPECT_EQ(HtmlHelpW(nullptr, file.c_str(), HH_HELP_CONTEXT, 3), nullptr);
        EXPECT_NE(HtmlHelpLastFailure().find(L"xdg-open"), std::wstring::npos) << WideToUtf8(HtmlHelpLastFailure());
    }
}

}  // namespace
