// quillon-frame's window in the language the user chose, and the frame installed into a prefix of
// its own: found, registered and run from there with nothing of the build tree named.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/xml/Xml.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;
namespace fs = std::filesystem;

// The labels the window shows for the DTM's functions come from the DTM, in its language; the
// standard functions' names are the frame's own, in the same language.
struct WindowRow {
    const char* name;
    const char* options;
    const char* environment;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
};

// "Über den Quillon-DTM": the escape ends before the letters that follow it.
constexpr char kGermanAbout[] =
    "function-10.png: \xC3\x9C"
    "ber den Quillon-DTM";

const WindowRow kWindowRows[] = {
    {"English",
     "",
     "",
     {"function-10.png: About the Quillon DTM", "function-2.png: Offline parameterization"},
     {"Quillon-DTM", "Parametrierung"}},
    {"GermanByOption",
     "--language de",
     "",
     {kGermanAbout, "function-2.png: Offline-Parametrierung"},
     {"About the", "parameterization"}},
    {"GermanByLocale",
     "",
     "LANG=de_DE.UTF-8 ",
     {kGermanAbout, "function-2.png: Offline-Parametrierung"},
     {"About the", "parameterization"}},
};

void PrintTo(const WindowRow& row, std::ostream* out) { *out << row.name; }

// The panes of the online control's status bar as the window's picture line gives them (the frame
// joins them with " | ").
std::vector<std::string> StatusBarPanes(const std::string& out)
{
    const std::string marker = "The control's status bar: ";
    const std::string::size_type line = out.find("function-3.png: ");
    if (line == std::string::npos) return {};
    const std::string text = out.substr(line, out.find('\n', line) - line);
    const std::string::size_type start = text.find(marker);
    if (start == std::string::npos) return {};
    std::string rest = text.substr(start + marker.size());
    std::vector<std::string> panes;
    for (std::string::size_type end; (end = rest.find(" | ")) != std::string::npos; rest.erase(0, end + 3))
        panes.push_back(rest.substr(0, end));
    panes.push_back(rest);
    return panes;
}

// The controls' numbered texts whose English and German differ, from the DTM's language file.
std::vector<std::string> EnglishOnlyNumberedTexts()
{
    XmlDocument texts = XmlDocument::Create();
    EXPECT_TRUE(texts.load(QUILLON_SOURCE_DIR "/NLS/Language.xml"));
    std::vector<std::string> english;
    for (const XmlNode& text : texts.selectNodes(L"//Text[starts-with(@key, 'UI_TEXT_')]")) {
        const std::wstring own = text.selectSingleNode(L"locale[@code='en']").text();
        if (own != text.selectSingleNode(L"locale[@code='de']").text()) english.push_back(WideToUtf8(own));
    }
    return english;
}

// The online control's status bar speaks the window's language: in German no pane shows a
// numbered text in English.
void ExpectStatusBarIn(bool german, const std::string& out)
{
    const std::vector<std::string> panes = StatusBarPanes(out);
    ASSERT_FALSE(panes.empty()) << out;
    EXPECT_EQ(panes.front(), german ? "Verbunden" : "Connected") << out;
    if (!german) return;
    const std::vector<std::string> english = EnglishOnlyNumberedTexts();
    ASSERT_FALSE(english.empty());
    for (const std::string& text : english)
        for (const std::string& pane : panes) EXPECT_NE(pane, text) << out;
}

class WindowLanguages : public ::testing::TestWithParam<WindowRow> {};

TEST_P(WindowLanguages, TheWindowShowsTheDtmsTextsInTheChosenLanguage)
{
    const WindowRow& row = GetParam();
    TempFolder folder;
    const std::string arguments = "--register " QUILLON_ONLINE_PATH " --register " QUILLON_OFFLINE_PATH
                                  " --register " QUILLON_ABOUT_PATH " --gui --screenshot shots ";
    const std::string environment = "QT_QPA_PLATFORM=offscreen ";
    const Outcome run = Frame(folder, arguments + row.options, environment + row.environment);
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    for (const char* part : row.shown) EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    for (const char* part : row.absent) EXPECT_EQ(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    for (const char* picture : {"function-2.png", "function-3.png", "function-10.png"})
        EXPECT_GT(fs::file_size(folder.File("shots/") + picture), 0u) << picture;
    ExpectStatusBarIn(std::string(row.name).starts_with("German"), run.out);
}

INSTANTIATE_TEST_SUITE_P(Frame, WindowLanguages, ::testing::ValuesIn(kWindowRows),
                         [](const ::testing::TestParamInfo<WindowRow>& row) { return std::string(row.param.name); });

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The installed program run from the folder, with the user's own class registry in a
// configuration folder of the test's and no library path of the caller's.
Outcome Installed(const TempFolder& folder, const std::string& prefix, const std::string& arguments)
{
    const std::string command = "cd " + folder.Path() +
                                " && env -u QUILLON_CLASS_REGISTRY -u LD_LIBRARY_PATH -u LANGUAGE -u LC_ALL "
                                "LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=" +
                                folder.File("config") + " " + prefix + "/bin/quillon-frame --timeout 10000 " +
                                arguments + " >" + folder.File("out.txt") + " 2>" + folder.File("errors.txt") +
                                " </dev/null";
    const int exitCode = Shell(command);
    return {exitCode, FileText(folder.File("out.txt")), FileText(folder.File("errors.txt"))};
}

TEST(Installation, TheInstalledFrameFindsRegistersAndRunsEverythingFromItsPrefix)
{
    TempFolder folder;
    const std::string prefix = folder.File("prefix");
    ASSERT_EQ(Shell("cmake --install " QUILLON_BUILD_DIR " --prefix " + prefix + " >" + folder.File("install.txt") +
                    " 2>&1"),
              0)
        << FileText(folder.File("install.txt"));
    const std::string dtm = prefix + "/" QUILLON_INSTALL_DTM_DIR;
    const std::string controls = prefix + "/" QUILLON_INSTALL_CONTROL_DIR;
    for (const std::string& file :
         {dtm + "/libQuillon.so", dtm + "/libRavelinSatellite_01.so", dtm + "/XML/DTMSettings.xml",
          dtm + "/XML/DTMInfo.xml", dtm + "/NLS/Language.xml", dtm + "/Help/QuillonDTM.html",
          controls + "/libQuillonOnline.so", controls + "/libQuillonOffline.so",
          controls + "/libQuillonOnline.so.res/201.ico", controls + "/libQuillonOffline.so.res/102.bmp",
          controls + "/RavelinResources_1.2.1.dll",
          prefix + "/" QUILLON_INSTALL_FRAME_DATA_DIR "/schemas/FDT1.2.1/DTMParameterSchema.xml",
          prefix + "/" QUILLON_INSTALL_FRAME_DATA_DIR "/schemas/FDT1.2/DTMParameterSchema.xml"})
        EXPECT_TRUE(fs::exists(file)) << file << "\n" << FileText(folder.File("install.txt"));

    // First use: the frame registers the DTM and both controls in the user's class registry.
    const Outcome day = Installed(folder, prefix, "--day --project plant.qfp");
    ASSERT_EQ(day.exitCode, 0) << day.errors << day.out;
    for (const std::string& part :
         {"class registry: " + folder.File("config/quillon/classes.reg"),
          "registered the installed library " + dtm + "/libQuillon.so",
          "registered the installed library " + controls + "/libQuillonOnline.so",
          "registered the installed library " + controls + "/libQuillonOffline.so",
          "FDT schemas: " + prefix + "/" QUILLON_INSTALL_FRAME_DATA_DIR "/schemas/FDT1.2.1/",
          "the class registry finds Quillon.DTMCore in " + dtm + "/libQuillon.so", std::string("\ndone\n")})
        EXPECT_NE(day.out.find(part), std::string::npos) << part << "\n" << day.out;

    // Later uses find them registered; the window opens the installed controls.
    const Outcome window = Installed(folder, prefix, "--project plant.qfp --gui --screenshot shots");
    ASSERT_EQ(window.exitCode, 0) << window.errors << window.out;
    EXPECT_EQ(window.out.find("registered the installed library"), std::string::npos) << window.out;
    for (const char* part :
         {"function-2.png: Offline parameterization is open", "function-3.png: Online parameterization is open"})
        EXPECT_NE(window.out.find(part), std::string::npos) << part << "\n" << window.out;
    for (const char* picture : {"function-2.png", "function-3.png"})
        EXPECT_GT(fs::file_size(folder.File("shots/") + picture), 0u) << picture;
}

}  // namespace
