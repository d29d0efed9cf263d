// The window's print to a file never goes over the job's own files: the project by a link, by ".."
// and by a second hard link, the class registry, the project's lock. The window says why and goes
// on, and the project keeps what it held.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/CommandLine.h"
#include "frame/FdtDocuments.h"
#include "frame/MessagePump.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Printing.h"
#include "tests/frame/TempFolder.h"

namespace windowpaths {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
constexpr long kOnlineFunction = 3;

// One way to name a file of the job's own; the test calls make only after a first run has put the
// project on disk, because the link rows need it there.
struct PrintRow {
    const char* name;
    std::function<std::string(const frametest::TempFolder&)> make;  // the file chosen to print into
    // A "{}" in it stands for the test folder's path, which is known only at run time; a row
    // without one is searched for as it stands.
    const char* owned;                                              // what the window names
};

const PrintRow kPrints[] = {
    {"TheProjectByALink",
     [](const frametest::TempFolder& f) {
         // The relative target is resolved from the link's own folder, so it reaches the project
         // beside it.
         fs::create_symlink("window.qfp", f.File("printout.pdf"));
         return f.File("printout.pdf");
     },
     "it is the job's project {}/window.qfp"},
    {"TheProjectByDotDot",
     [](const frametest::TempFolder& f) {
         // The folder has to exist, or the system could not walk through "sub/.." to the project.
         fs::create_directory(f.File("sub"));
         return f.File("sub/../window.qfp");
     },
     "it is the job's project {}/window.qfp"},
    {"TheProjectByASecondHardLink",
     [](const frametest::TempFolder& f) {
         // Both names are then equal entries for one file: no link is left to resolve, so only the
         // file's identity gives it away, not its path.
         fs::create_hard_link(f.File("window.qfp"), f.File("printout.pdf"));
         return f.File("printout.pdf");
     },
     "it is the job's project {}/window.qfp"},
    {"TheRegistry", [](const frametest::TempFolder& f) { return f.File("classes.reg"); },
     "it is the job's class registry {}/classes.reg"},
    {"TheProjectsLock", [](const frametest::TempFolder& f) { return f.File("window.qfp.lock"); },
     "it is the lock file of the job's project {}/window.qfp.lock"},
    // The toolkit gives a name whose bytes are no UTF-8 with U+FFFD in their place: written, it would
    // be another file.
    {"ANameTheDialogGivesWithBytesReplaced", [](const frametest::TempFolder& f) { return f.File("p\xFF.pdf"); },
     "its name holds bytes that are no UTF-8"},
};

class WindowPrintPaths : public testing::TestWithParam<PrintRow> {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        options.gui = true;
        options.registryFile = folder.File("classes.reg");
        options.registerLibraries = {QUILLON_LIBRARY_PATH};
        options.projectFile = folder.File("window.qfp");
        options.schemaFolder = FRAME_SCHEMAS "/FDT1.2.1";
        options.timeout = 20000ms;
        options.language = "en";
    }
    // Both runs of a test share the options and the streams, so the second names the same project
    // and registry, and errors gathers the text of both.
    int Run(const frame::WindowHand& hand) { return frame::RunGuiJob(options, out, errors, hand); }

    frametest::TempFolder folder;
    frame::FrameOptions options;
    std::ostringstream out;
    std::ostringstream errors;
};

TEST_P(WindowPrintPaths, APrintIntoTheJobsOwnFileIsRefusedNamingIt)
{
    // A run in which the hand does nothing leaves the project and the registry that the row and
    // the checks below build on.
    ASSERT_EQ(Run([](frame::GuiFrame&, frame::FrameHost&) {}), 0) << errors.str();
    std::string owned = GetParam().owned;
    // With the folder /tmp/a, "project {}/window.qfp" becomes "project /tmp/a/window.qfp".
    if (const std::size_t at = owned.find("{}"); at != std::string::npos) owned.replace(at, 2, folder.Path());
    const std::string chosen = GetParam().make(folder);
    // Read between the runs, so the comparison at the end covers the second run alone.
    const std::string registry = frametest::FileText(folder.File("classes.reg"));

    std::vector<frame::GuiFrame::Printout> printouts;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost&) {
        // Set before the request, so that an early answer is not missed.
        window.SetPrintObserver([&](const frame::GuiFrame::Printout& printout) { printouts.push_back(printout); });
        quillon::ui::SetUnattendedPrintFile(Utf8ToWide(chosen));
        ASSERT_TRUE(window.RequestPrint(Utf8ToWide(options.tag), frame::FunctionCallDocument(kOnlineFunction)));
        // If the time runs out the list stays empty, and the count checked after the run reports
        // it.
        frame::PumpUntil([&] { return !printouts.empty(); }, 30000ms);
        quillon::ui::SetUnattendedPrintFile(L"");
    });

    ASSERT_EQ(code, 0) << errors.str();
    // An assertion that ends the test, as front() below needs an element.
    ASSERT_EQ(printouts.size(), 1u) << "the window answered the print";
    EXPECT_FALSE(printouts.front().printed);
    EXPECT_NE(printouts.front().status.find(Utf8ToWide(owned)), std::wstring::npos)
        << WideToUtf8(printouts.front().status);
    EXPECT_EQ(frametest::FileText(folder.File("classes.reg")), registry);
    // EF BF BD is U+FFFD in UTF-8, the name that the byte FF would turn into.
    EXPECT_FALSE(fs::exists(folder.File("p\xEF\xBF\xBD.pdf"))) << "no file of the replaced name";
    // Only the eight opening bytes are compared, so other content may differ; an emptied file
    // fails too.
    EXPECT_EQ(frametest::FileText(folder.File("window.qfp")).substr(0, 8), "QFRMPROJ") << "a project, no printout";
}

INSTANTIATE_TEST_SUITE_P(Window, WindowPrintPaths, testing::ValuesIn(kPrints),
                         [](const testing::TestParamInfo<PrintRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowpaths
