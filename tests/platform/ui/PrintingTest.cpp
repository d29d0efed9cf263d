// A print to a file goes through the one writer of whole files: a device node, a pipe or a folder
// chosen as the file is refused before anything is written (a pipe is never opened, which would
// hold the window), a link leads to its target, and "printed" means all of the pages reached it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/base/Utf8.h"
#include "platform/ui/Printing.h"
#include "tests/frame/TempFolder.h"

namespace printingtest {
namespace {

namespace fs = std::filesystem;
using frametest::TempFolder;
using quillon::ui::PrintOutcome;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the print file's path in the folder; false when this system does not let the test.
using Make = std::function<bool(const TempFolder&)>;

struct PrintRow {
    const char* name;
    Make make;
    const char* refusal;  // none: printed; else the reason has it
    const char* written;  // the file that holds the pages afterwards
};

const PrintRow kRows[] = {
    {"ANewFileIsPrinted", [](const TempFolder&) { return true; }, nullptr, "print.pdf"},
    {"AnOldFileIsReplaced",
     [](const TempFolder& f) {
         std::ofstream(f.File("print.pdf")) << "an earlier print";
         return true;
     },
     nullptr, "print.pdf"},
    {"ALinkLeadsToItsTarget",
     [](const TempFolder& f) {
         fs::create_directory(f.File("store"));
         std::ofstream(f.File("store/kept.pdf")) << "an earlier print";
         fs::create_symlink("store/kept.pdf", f.File("print.pdf"));
         return true;
     },
     nullptr, "store/kept.pdf"},
    // A node of the test's own: the system's devices are never the test's to risk.
    {"ADeviceNodeIsRefused",
     [](const TempFolder& f) { return ::mknod(f.File("print.pdf").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
     "is a device", nullptr},
    {"APipeIsRefusedWithoutOpeningIt",
     [](const TempFolder& f) { return ::mkfifo(f.File("print.pdf").c_str(), 0644) == 0; }, "is a pipe", nullptr},
    {"ALinkToAPipeIsRefused",
     [](const TempFolder& f) {
         fs::create_symlink("pipe", f.File("print.pdf"));
         return ::mkfifo(f.File("pipe").c_str(), 0644) == 0;
     },
     "which is a pipe", nullptr},
    {"AFolderIsRefused", [](const TempFolder& f) { return fs::create_directory(f.File("print.pdf")); }, "is a folder",
     nullptr},
};

// What is at a path, links not followed.
std::string Shape(const std::string& path)
{
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(path, ignored);
    std::string shape = std::to_string(static_cast<int>(status.type()));
    if (fs::is_symlink(status)) shape += "->" + fs::read_symlink(path, ignored).string();
    return shape;
}

class PrintToFile : public testing::TestWithParam<PrintRow> {
protected:
    void TearDown() override { quillon::ui::SetUnattendedPrintFile(L""); }
};

TEST_P(PrintToFile, IsWrittenAsEveryFileOrRefusedBeforeAnyWrite)
{
    const PrintRow& row = GetParam();
    TempFolder folder;
    if (!row.make(folder)) GTEST_SKIP() << "this system does not let the test make the path";
    const std::string path = folder.File("print.pdf");
    const bool existed = fs::exists(fs::symlink_status(path));
    const std::string before = Shape(path);
    quillon::ui::SetUnattendedPrintFile(Utf8ToWide(path));

    const quillon::ui::PrintResult result = quillon::ui::PrintDocument(nullptr, L"Title", L"<p>the pages</p>");

    EXPECT_EQ(result.printer, Utf8ToWide(path));
    if (existed) {
        EXPECT_EQ(Shape(path), before) << "the chosen path stays what it was";
    }
    for (const std::string& name : folder.Names()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
    if (row.refusal) {
        EXPECT_EQ(result.outcome, PrintOutcome::Failed);
        EXPECT_NE(WideToUtf8(result.reason).find(row.refusal), std::string::npos) << WideToUtf8(result.reason);
        return;
    }
    EXPECT_EQ(result.outcome, PrintOutcome::Printed) << WideToUtf8(result.reason);
    EXPECT_TRUE(FileText(folder.File(row.written)).starts_with("%PDF")) << row.written;
}

INSTANTIATE_TEST_SUITE_P(Printing, PrintToFile, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<PrintRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace printingtest
