// A print to a file and a window's picture go through the one writer of whole files: a device
// node, a pipe or a folder chosen as the file is refused before anything is written (a pipe is
// never opened, which would hold the window), a link leads to its target, and "printed" or
// "written" means all of the bytes reached the file, within the file-size limit too.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/base/Utf8.h"
#include "platform/ui/Printing.h"
#include "platform/ui/UiLanguage.h"
#include "platform/ui/UserInterface.h"
#include "platform/win32/Win32.h"
#include "tests/frame/TempFolder.h"

namespace printingtest {
namespace {

namespace fs = std::filesystem;
using frametest::TempFolder;
using frametest::FileText;
using quillon::ui::PrintOutcome;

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
    // The limit lets the old file be, and stops the new bytes (see Limited).
    {"AFilePastTheFileSizeLimitIsLeft",
     [](const TempFolder& f) {
         std::ofstream(f.File("print.pdf")) << "an earlier print";
         return true;
     },
     "File too large", nullptr},
};

// The file-size limit holds for the process while the row's file is written; the process keeps
// the limit's signal from ending it, as the frame program does at its start (the writers leave the
// program's signals alone).
class Limited {
public:
    explicit Limited(bool on)
    {
        if (!on || ::getrlimit(RLIMIT_FSIZE, &before_) != 0) return;
        rlimit lower = before_;
        lower.rlim_cur = 200;
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        on_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~Limited()
    {
        if (on_) ::setrlimit(RLIMIT_FSIZE, &before_);
        if (signal_ != SIG_ERR) std::signal(SIGXFSZ, signal_);
    }
    Limited(const Limited&) = delete;
    Limited& operator=(const Limited&) = delete;

private:
    rlimit before_{};
    bool on_ = false;
    void (*signal_)(int) = SIG_ERR;
};

bool UnderLimit(const PrintRow& row) { return std::string(row.refusal ? row.refusal : "") == "File too large"; }

// What writes the file: the print of a document, or the picture of a window.
enum class Writer { Print, Picture };

// Writes the file; why it was not, empty when it was.
std::string Write(Writer writer, const std::string& path)
{
    if (writer == Writer::Print) {
        quillon::ui::SetUnattendedPrintFile(Utf8ToWide(path));
        const quillon::ui::PrintResult result = quillon::ui::PrintDocument(nullptr, L"Title", L"<p>the pages</p>");
        quillon::ui::SetUnattendedPrintFile(L"");
        EXPECT_EQ(result.printer, Utf8ToWide(path));
        EXPECT_EQ(result.outcome == PrintOutcome::Printed, result.reason.empty()) << WideToUtf8(result.reason);
        return result.outcome == PrintOutcome::Printed ? "" : WideToUtf8(result.reason);
    }
    const HWND window = CreateWindowExW(0, L"Static", L"the picture", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    std::string why;
    const bool written = quillon::ui::SaveWindowImage(window, path, why);
    DestroyWindow(window);
    EXPECT_EQ(written, why.empty()) << why;
    return why;
}

const char* Signature(Writer writer) { return writer == Writer::Print ? "%PDF" : "\x89PNG"; }

// What is at a path, links not followed.
std::string Shape(const std::string& path)
{
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(path, ignored);
    std::string shape = std::to_string(static_cast<int>(status.type()));
    if (fs::is_symlink(status)) shape += "->" + fs::read_symlink(path, ignored).string();
    return shape;
}

class UiFiles : public testing::TestWithParam<std::tuple<Writer, PrintRow>> {};

TEST_P(UiFiles, AreWrittenAsEveryFileOrRefusedBeforeAnyWrite)
{
    const auto& [writer, row] = GetParam();
    TempFolder folder;
    if (!row.make(folder)) GTEST_SKIP() << "this system does not let the test make the path";
    const std::string path = folder.File("print.pdf");
    const bool existed = fs::exists(fs::symlink_status(path));
    const std::string before = Shape(path);
    const std::string old = fs::is_regular_file(path) ? FileText(path) : "";

    std::string why;
    {
        const Limited limited(UnderLimit(row));
        why = Write(writer, path);
    }

    if (existed) {
        EXPECT_EQ(Shape(path), before) << "the chosen path stays what it was";
    }
    for (const std::string& name : folder.Names()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
    EXPECT_EQ(why.find(".tmp"), std::string::npos) << why;
    if (row.refusal) {
        EXPECT_NE(why.find(row.refusal), std::string::npos) << why;
        if (!old.empty()) {
            EXPECT_EQ(FileText(path), old);
        }
        return;
    }
    EXPECT_EQ(why, "");
    EXPECT_TRUE(FileText(folder.File(row.written)).starts_with(Signature(writer))) << row.written;
}

INSTANTIATE_TEST_SUITE_P(Ui, UiFiles,
                         testing::Combine(testing::Values(Writer::Print, Writer::Picture), testing::ValuesIn(kRows)),
                         [](const testing::TestParamInfo<std::tuple<Writer, PrintRow>>& info) {
                             return std::string(std::get<0>(info.param) == Writer::Print ? "Print_" : "Picture_") +
                                    std::get<1>(info.param).name;
                         });

// In German the layer's words name the causes it has words for and the writer's own words the
// rest: no refused path is taken for one that can be printed.
TEST(UiFilesInGerman, EveryRefusalNamesItsCause)
{
    struct Case {
        const char* name;
        std::string (*make)(const TempFolder&);
        const char* reason;
    };
    const Case cases[] = {
        {"a pipe",
         [](const TempFolder& f) {
             ::mkfifo(f.File("print.pdf").c_str(), 0644);
             return f.File("print.pdf");
         },
         "das ist eine Pipe"},
        {"a missing folder", [](const TempFolder& f) { return f.File("none/print.pdf"); }, "den Ordner"},
        {"a name too long", [](const TempFolder& f) { return f.File(std::string(300, 'p')); }, "its name is longer"},
        {"a path ending in a slash", [](const TempFolder& f) { return f.File("print.pdf") + "/"; },
         "it ends in \"/\""},
    };
    quillon::ui::SetUserInterfaceLanguage(1031);
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = c.make(folder);
        quillon::ui::SetUnattendedPrintFile(Utf8ToWide(path));
        const quillon::ui::PrintResult result = quillon::ui::PrintDocument(nullptr, L"Titel", L"<p>Seiten</p>");
        quillon::ui::SetUnattendedPrintFile(L"");
        EXPECT_NE(result.outcome, PrintOutcome::Printed) << c.name;
        EXPECT_NE(WideToUtf8(result.reason).find(c.reason), std::string::npos) << c.name << ": " << WideToUtf8(result.reason);
        EXPECT_TRUE(folder.Names().empty() || folder.Names() == std::vector<std::string>{"print.pdf"}) << c.name;
    }
    quillon::ui::SetUserInterfaceLanguage(1033);
}

// A print is made inside someone else's program: the program's signals stay as it set them.
TEST(UiFilesSignals, APrintLeavesTheProgramsFileSizeSignalAsItWas)
{
    const auto before = std::signal(SIGXFSZ, SIG_DFL);
    TempFolder folder;
    EXPECT_EQ(Write(Writer::Print, folder.File("print.pdf")), "");
    EXPECT_EQ(std::signal(SIGXFSZ, before), SIG_DFL);
}

}  // namespace
}  // namespace printingtest
