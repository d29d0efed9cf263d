// quillon-frame --gui --screenshot against the real DTM library and the test control: headless on
// the toolkit's offscreen platform, and once with a real display under Xvfb.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/TestControlApi.h"

namespace {

using frametest::TempFolder;

std::string Read(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The DTM's own controls where the build has them (build/ui): the window opens them, where it
// reports them as not registered before they are built.
std::vector<std::string> BuiltControls()
{
    const std::filesystem::path build = std::filesystem::path(QUILLON_FRAME_PATH).parent_path().parent_path();
    std::vector<std::string> found;
    for (const char* name : {"libQuillonOnline.so", "libQuillonOffline.so", "libOrrick.so"})
        if (std::filesystem::exists(build / "ui" / name)) found.push_back((build / "ui" / name).string());
    return found;
}

class GuiProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef QUILLON_LIBRARY_PATH
        GTEST_SKIP() << "the build has no Quillon DTM library";
#endif
    }
    // The program with the DTM and the test control registered, taking pictures; its exit code.
    int Run(const std::string& display, const std::string& dtm = "", const std::string& options = "")
    {
#ifdef QUILLON_LIBRARY_PATH
        std::string library = dtm.empty() ? std::string(QUILLON_LIBRARY_PATH) : dtm;
#else
        std::string library = dtm;
#endif
        if (dtm.empty())
            for (const std::string& control : BuiltControls()) library += " --register " + control;
        const std::string command = display + " " + QUILLON_FRAME_PATH + " --registry " + folder.File("classes.reg") +
                                    " --register " + library + " --register " + TEST_CONTROL_PATH + " --project " +
                                    folder.File("plant.qfp") + " --schemas " + FRAME_SCHEMAS +
                                    "/FDT1.2.1 --gui --screenshot " + folder.File("shots") + " " + options + " >" +
                                    folder.File("out.txt") + " 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        output = Read(folder.File("out.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A control the build does not have is not registered: its picture shows why, and the job fails.
    static int ExpectedExit() { return BuiltControls().size() == 3 ? 0 : 1; }
    void ExpectPictures()
    {
        // The DTM's three user-interface functions: offline and online parameterisation and about.
        for (const char* name : {"function-2.png", "function-3.png", "function-10.png"})
            EXPECT_GT(std::filesystem::file_size(folder.File("shots/") + name), 0u) << name << "\n" << output;
        const std::vector<std::string> built = BuiltControls();
        if (std::none_of(built.begin(), built.end(), [](const std::string& c) { return c.ends_with("Orrick.so"); })) {
            EXPECT_NE(output.find("Orrick.UICtrl is not registered"), std::string::npos) << output;
        }
        for (const std::string& control : built) {
            const char* opened = control.ends_with("Online.so")    ? "function-3.png: Online parameterization is open"
                                 : control.ends_with("Offline.so") ? "function-2.png: Offline parameterization is open"
                                                                   : "function-10.png: About the Quillon DTM is open";
            EXPECT_NE(output.find(opened), std::string::npos) << output;
        }
        // The online control's picture is taken once it has checked and read the device.
        if (std::any_of(built.begin(), built.end(), [](const std::string& c) { return c.ends_with("Online.so"); })) {
            const std::string::size_type line = output.find("function-3.png: ");
            ASSERT_NE(line, std::string::npos) << output;
            const std::string online = output.substr(line, output.find('\n', line) - line);
            EXPECT_NE(online.find("The control's status bar: Connected"), std::string::npos) << online;
            EXPECT_EQ(online.find("still busy"), std::string::npos) << online;
        }
        EXPECT_NE(output.find("project saved"), std::string::npos) << output;
    }

    TempFolder folder;
    std::string output;
};

TEST_F(GuiProgram, WritesAPictureOfEveryUserInterfaceFunctionAndEnds)
{
    ASSERT_EQ(Run("env QT_QPA_PLATFORM=offscreen"), ExpectedExit()) << output;
    ExpectPictures();
}

TEST_F(GuiProgram, OpensARealWindowUnderXvfb)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xauth is missing (scripts/setup.sh installs xvfb and xauth)";
    // On a real display the toolkit talks to D-Bus, whose library keeps an allocation until the
    // process ends; the leak check of sanitizer builds leaves that library alone, and only it.
    std::ofstream(folder.File("lsan.supp")) << "leak:libdbus-1.so\n";
    ASSERT_EQ(Run("xvfb-run -a env -u QT_QPA_PLATFORM LSAN_OPTIONS=suppressions=" + folder.File("lsan.supp") +
                  ":print_suppressions=0"),
              ExpectedExit())
        << output;
    ExpectPictures();
}

// The width and height of a PNG picture, from its header.
std::pair<unsigned, unsigned> PictureSize(const std::string& path)
{
    const std::string header = Read(path).substr(0, 24);
    if (header.size() < 24) return {0, 0};
    const auto number = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(header[i]);
        return value;
    };
    return {number(16), number(20)};
}

// On a screen whose free area is smaller than the window's size, the window opens within it, its
// close button on the screen; a picture without a screen keeps the window's size.
TEST_F(GuiProgram, FitsTheScreenItOpensOn)
{
    ASSERT_EQ(Run("env QT_QPA_PLATFORM=offscreen"), ExpectedExit()) << output;
    EXPECT_EQ(PictureSize(folder.File("shots/function-3.png")), std::make_pair(1600u, 800u));
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xauth is missing (scripts/setup.sh installs xvfb and xauth)";
    std::ofstream(folder.File("lsan.supp")) << "leak:libdbus-1.so\n";
    ASSERT_EQ(Run("xvfb-run -a -s '-screen 0 1280x720x24' env -u QT_QPA_PLATFORM LSAN_OPTIONS=suppressions=" +
                  folder.File("lsan.supp") + ":print_suppressions=0"),
              ExpectedExit())
        << output;
    const auto [width, height] = PictureSize(folder.File("shots/function-3.png"));
    EXPECT_GT(width, 0u);
    EXPECT_LE(width, 1280u);
    EXPECT_LE(height, 720u);
}

// In German the window's lines are German, headless and on a real display; and on a machine
// without a runtime folder the toolkit prints no notice of its own.
TEST_F(GuiProgram, SpeaksGermanAndTheToolkitAddsNoNoticeOfItsOwn)
{
    const bool xvfb = std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") == 0;
    std::ofstream(folder.File("lsan.supp")) << "leak:libdbus-1.so\n";
    const std::string displays[] = {"env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen",
                                    "xvfb-run -a env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR LSAN_OPTIONS=suppressions=" +
                                        folder.File("lsan.supp") + ":print_suppressions=0"};
    for (const std::string& display : displays) {
        if (display.starts_with("xvfb-run") && !xvfb) continue;
        ASSERT_EQ(Run(display, "", "--language de"), ExpectedExit()) << output;
        for (const std::string& control : BuiltControls()) {
            const char* opened = control.ends_with("Online.so") ? "function-3.png: Online-Parametrierung ist geöffnet."
                                 : control.ends_with("Offline.so")
                                     ? "function-2.png: Offline-Parametrierung ist geöffnet."
                                     : "function-10.png: Über den Quillon-DTM ist geöffnet.";
            EXPECT_NE(output.find(opened), std::string::npos) << display << "\n" << output;
        }
        for (const char* notice : {"QStandardPaths", "XDG_RUNTIME_DIR", "propagateSizeHints", "qt."})
            EXPECT_EQ(output.find(notice), std::string::npos) << display << "\n" << output;
    }
}

TEST_F(GuiProgram, TheDtmNamesTheClassOfItsRegisteredControlAndTheWindowHostsIt)
{
    // The test control stands in for the online control: its class under the online ProgID.
    setenv("QUILLON_CLASS_REGISTRY", folder.File("classes.reg").c_str(), 1);
    ASSERT_EQ(quillon::com::registry::SetValue(L"QuillonOnline.UICtrl\\CLSID", L"",
                                               GuidToString(frametest::CLSID_TestControl)),
              S_OK);
    unsetenv("QUILLON_CLASS_REGISTRY");
    // The offline and the about control are not registered: their pictures are written, and the
    // job fails once the DTM is saved. A time-out shorter than the quiet the wait asks for does
    // not call the idle test control busy.
#ifdef QUILLON_LIBRARY_PATH
    ASSERT_EQ(Run("env QT_QPA_PLATFORM=offscreen", QUILLON_LIBRARY_PATH, "--timeout 400"), 1) << output;
#endif
    EXPECT_NE(output.find("function-3.png: Online parameterization is open."), std::string::npos) << output;
    EXPECT_EQ(output.find("still busy"), std::string::npos) << output;
    EXPECT_NE(output.find("QuillonOffline.UICtrl is not registered"), std::string::npos) << output;
    EXPECT_GT(std::filesystem::file_size(folder.File("shots/function-2.png")), 0u) << output;
    EXPECT_NE(output.find("project saved"), std::string::npos) << output;
    EXPECT_NE(output.find("pictures: the control did not open for Offline parameterization, About the Quillon DTM"),
              std::string::npos)
        << output;
}

// The tests' DTM asks a question while it is configured; no one is there to answer while pictures
// are taken, so the command line's answer is given, and the DTM keeps it in its stream.
class GuiProgramWithTestDtm : public GuiProgram {
protected:
    void SetUp() override {}
};

TEST_F(GuiProgramWithTestDtm, TakesTheCommandLinesAnswersWhileTakingPictures)
{
    ASSERT_EQ(Run("env QT_QPA_PLATFORM=offscreen", TEST_DTM_PATH " --progid QuillonFrame.TestDtm --answer buttonYes"),
              0)
        << output;
    EXPECT_NE(output.find("dialog from QUILLON-1: Test DTM"), std::string::npos) << output;
    EXPECT_NE(output.find("-> Yes"), std::string::npos) << output;
    EXPECT_NE(output.find("project saved"), std::string::npos) << output;
}

// The window's DTM saves what it cannot load again: the project keeps what it held, and the
// window's account says so.
TEST_F(GuiProgramWithTestDtm, ReplacesTheProjectOnlyByADtmThatLoadsBack)
{
    const std::string dtm = TEST_DTM_PATH " --progid QuillonFrame.TestDtm --answer buttonYes";
    ASSERT_EQ(Run("env QT_QPA_PLATFORM=offscreen", dtm), 0) << output;
    const std::string before = Read(folder.File("plant.qfp"));
    EXPECT_EQ(Run("env QT_QPA_PLATFORM=offscreen QUILLON_FRAME_TEST_DTM_SAVES_UNLOADABLE=1", dtm), 1) << output;
    EXPECT_NE(output.find("reloading the DTM"), std::string::npos) << output;
    EXPECT_NE(output.find("plant.qfp was not saved and keeps what it held before"), std::string::npos) << output;
    EXPECT_EQ(output.find("project saved"), std::string::npos) << output;
    EXPECT_EQ(Read(folder.File("plant.qfp")), before);
}

TEST_F(GuiProgramWithTestDtm, WithoutADisplayItSaysSoAndEnds)
{
    EXPECT_EQ(
        Run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", TEST_DTM_PATH " --progid QuillonFrame.TestDtm"), 1)
        << output;
    EXPECT_NE(output.find("there is no display"), std::string::npos) << output;
}

}  // namespace
