// Every message that names a path or carries a text of a file, a link or another user reaches the
// terminal escaped, run as a user runs quillon-frame: a folder's name or a link's target with an
// escape code and a bell shows as "\x1B[31m\x07" on the line of each message, and no output of the
// frame holds a control byte but the line break. Beside the table of messages, every option that
// takes a value is given such a path, so that a message added later cannot print it raw.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/gui/FrameTexts.h"
#include "platform/base/PrintableText.h"
#include "platform/base/Utf8.h"
#include "platform/ui/UiLanguage.h"
#include "platform/win32/FileLock.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"

namespace escapetest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Outcome;
using frametest::TempFolder;
using frametest::WriteFile;

// A name with an escape code that turns the terminal's text red and a bell, and how it is shown.
const std::string kOdd = "e\x1B[31m\a";
const std::string kShown = "e\\x1B[31m\\x07";

using Arguments = std::vector<std::string>;

// quillon-frame (or the probed frame) run from the folder with exactly these arguments, their
// bytes as given, in an English locale; the environment's settings ("NAME=value") added.
Outcome RunFrame(const TempFolder& folder, const Arguments& arguments, const Arguments& environment = {},
                 const std::string& program = QUILLON_FRAME_PATH)
{
    const std::string out = folder.File("out.txt");
    const std::string errors = folder.File("errors.txt");
    const pid_t child = ::fork();
    if (child == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errorsFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (outFd < 0 || errorsFd < 0 || in < 0 || ::chdir(folder.Path().c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(outFd, 1);
        ::dup2(errorsFd, 2);
        ::unsetenv("LANGUAGE");
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "C.UTF-8", 1);
        for (const std::string& setting : environment)
            ::setenv(setting.substr(0, setting.find('=')).c_str(), setting.substr(setting.find('=') + 1).c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(errors)};
}

// The job with the build's DTM library registered in the folder's registry and its project, the
// shipped time-outs; the arguments after them (a later --project or --registry is the one used).
Arguments Job(const Arguments& more)
{
    Arguments arguments{"--register", QUILLON_LIBRARY_PATH, "--registry", "classes.reg", "--project", "quillon.qfp"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The first control byte of the text (a byte below 0x20 other than the line break, or 0x7F) with
// the line it is on; empty when there is none.
std::string RawControl(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) {
            const std::size_t start = text.rfind('\n', i);
            const std::size_t begin = start == std::string::npos ? 0 : start + 1;
            return "byte " + std::to_string(c) +
                   " on the line: " + PrintableText(text.substr(begin, text.find('\n', i) - begin));
        }
    }
    return {};
}

std::string SaidWithItsExit(const Outcome& run)
{
    return "exit " + std::to_string(run.exitCode) + "\nout:\n" + run.out + "errors:\n" + run.errors;
}

// The lines of the output (both streams) that hold the words.
std::vector<std::string> LinesWith(const Outcome& run, const std::string& words)
{
    std::vector<std::string> lines;
    std::istringstream all(run.out + "\n" + run.errors);
    for (std::string line; std::getline(all, line);)
        if (line.find(words) != std::string::npos) lines.push_back(line);
    return lines;
}

// What every run shows: no control byte, and the message's line with the odd name escaped.
void ExpectEscaped(const Outcome& run, const std::string& words)
{
    EXPECT_EQ(RawControl(run.out), "") << SaidWithItsExit(run);
    EXPECT_EQ(RawControl(run.errors), "") << SaidWithItsExit(run);
    const std::vector<std::string> lines = LinesWith(run, words);
    ASSERT_FALSE(lines.empty()) << "no line says \"" << words << "\"\n" << SaidWithItsExit(run);
    bool shown = false;
    for (const std::string& line : lines) shown = shown || line.find(kShown) != std::string::npos;
    EXPECT_TRUE(shown) << "no line that says \"" << words << "\" shows " << kShown << "\n" << SaidWithItsExit(run);
}

// The odd folder in the test's folder, made; its path.
std::string OddFolder(const TempFolder& folder)
{
    fs::create_directory(folder.File(kOdd));
    return folder.File(kOdd);
}

void CopyLibrary(const std::string& to) { fs::copy_file(QUILLON_LIBRARY_PATH, to); }

struct MessageRow {
    const char* name;
    // Makes what the row needs in the folder; the arguments of its job.
    std::function<Arguments(const TempFolder&)> arrange;
    int exitCode;
    const char* words;  // the message's own words, on a line that shows the odd name escaped
    Arguments environment = {};
};

void PrintTo(const MessageRow& row, std::ostream* out) { *out << row.name; }

// A lock held for the rest of the process: each row has a folder of its own.
void HoldLock(const std::string& lockFile)
{
    static std::vector<std::unique_ptr<FileLock>> held;
    held.push_back(std::make_unique<FileLock>());
    ASSERT_EQ(held.back()->Acquire(lockFile, "holder " + kOdd, std::chrono::milliseconds(0)), FileLock::Result::Taken);
}

const MessageRow kMessages[] = {
    {"AProjectInAMissingFolder",
     [](const TempFolder&) {
         return Job({"--project", kOdd + "/p.qfp"});
     },
     1, "cannot create"},
    {"ALinkToAProjectInAMissingFolder",
     [](const TempFolder& f) {
         fs::create_symlink("gone" + kOdd + "/p.qfp", f.File("p.qfp"));
         // Another user's link where the test may make one.
         if (::geteuid() == 0) {
             EXPECT_EQ(::lchown(f.File("p.qfp").c_str(), 65534, 65534), 0);
         }
         return Job({"--project", "p.qfp"});
     },
     1, "cannot create"},
    {"AReadOnlyProject",
     [](const TempFolder& f) {
         WriteFile(OddFolder(f) + "/p.qfp", "");
         fs::permissions(f.File(kOdd + "/p.qfp"), fs::perms::owner_read);
         return Job({"--project", kOdd + "/p.qfp"});
     },
     1, "read-only"},
    {"AFileThatIsNoProject",
     [](const TempFolder& f) {
         WriteFile(OddFolder(f) + "/p.qfp", "not a project");
         return Job({"--project", kOdd + "/p.qfp"});
     },
     1, "not a project file"},
    {"AProjectAnotherJobHolds",
     [](const TempFolder& f) {
         HoldLock(OddFolder(f) + "/p.qfp.lock");
         return Job({"--project", kOdd + "/p.qfp", "--project-wait", "100"});
     },
     1, "is in use by"},
    {"AProjectWhoseLockIsAFolder",
     [](const TempFolder& f) {
         fs::create_directories(OddFolder(f) + "/p.qfp.lock");
         return Job({"--project", kOdd + "/p.qfp"});
     },
     1, "cannot lock"},
    {"ADocumentIntoAMissingFolder",
     [](const TempFolder&) {
         return Job({"--documentation", "2", "--output", kOdd + "/doc.xml"});
     },
     1, "cannot write"},
    {"ADocumentWritten",
     [](const TempFolder& f) {
         OddFolder(f);
         return Job({"--documentation", "2", "--output", kOdd + "/doc.xml"});
     },
     0, "written to"},
    // The test's registry holds no control library: each picture shows why its control did not open,
    // and the job fails naming them, after the pictures are written.
    {"PicturesWritten",
     [](const TempFolder&) {
         return Job({"--gui", "--screenshot", kOdd});
     },
     1,
     "wrote",
     {"QT_QPA_PLATFORM=offscreen"}},
    {"PicturesWrittenInGerman",
     [](const TempFolder&) {
         return Job({"--gui", "--screenshot", kOdd, "--language", "de"});
     },
     1,
     "wrote",
     {"QT_QPA_PLATFORM=offscreen"}},
    {"APictureFolderThatCannotBeMade",
     [](const TempFolder&) {
         return Job({"--gui", "--screenshot", kOdd + "/a/b"});
     },
     1,
     "cannot make the folder",
     {"QT_QPA_PLATFORM=offscreen"}},
    {"ARegistryAnotherJobHolds",
     [](const TempFolder& f) {
         HoldLock(OddFolder(f) + "/classes.reg.lock");
         return Job({"--registry", kOdd + "/classes.reg", "--project-wait", "100", "--until", "class"});
     },
     1, "is in use by"},
    {"ARegistryThatCannotBeRead",
     [](const TempFolder& f) {
         WriteFile(OddFolder(f) + "/classes.reg", "no registry\n");
         return Job({"--registry", kOdd + "/classes.reg", "--until", "class"});
     },
     1, "cannot be read at line"},
    {"ARegistryInAMissingFolder",
     [](const TempFolder&) {
         return Job({"--registry", kOdd + "/classes.reg", "--until", "class"});
     },
     1, "cannot create"},
    {"AClassTheRegistryLacks",
     [](const TempFolder& f) {
         OddFolder(f);
         return Arguments{"--registry", kOdd + "/classes.reg", "--project", "quillon.qfp", "--until", "class"};
     },
     1, "is not registered in the class registry"},
    {"AClassNameOfTheUser",
     [](const TempFolder&) {
         return Job({"--progid", "Quillon." + kOdd, "--until", "class"});
     },
     1, "is not registered in the class registry"},
    {"ALibraryGoneSinceTheRegistryNamedIt",
     [](const TempFolder& f) {
         CopyLibrary(OddFolder(f) + "/libQuillon.so");
         const Outcome registered =
             RunFrame(f, {"--register", kOdd + "/libQuillon.so", "--registry", "classes.reg", "--until", "class"});
         EXPECT_EQ(registered.exitCode, 0) << SaidWithItsExit(registered);
         fs::remove(f.File(kOdd + "/libQuillon.so"));
         return Arguments{"--registry", "classes.reg", "--project", "quillon.qfp", "--until", "class"};
     },
     1, "cannot load the library"},
    {"ALibraryToRegisterThatIsNotThere",
     [](const TempFolder&) {
         return Job({"--register", kOdd + "/libQuillon.so", "--until", "class"});
     },
     1, "cannot load the library"},
    {"ALibraryRegistered",
     [](const TempFolder& f) {
         CopyLibrary(OddFolder(f) + "/libQuillon.so");
         return Arguments{"--register", kOdd + "/libQuillon.so", "--registry", "classes.reg", "--until", "class"};
     },
     0, "the class registry finds Quillon.DTMCore in"},
    {"ASchemaFolderThatIsNotThere",
     [](const TempFolder&) {
         return Job({"--schemas", kOdd, "--until", "class"});
     },
     1, "no schema folder"},
    {"ASchemaFolderThatLacksSchemas",
     [](const TempFolder& f) {
         OddFolder(f);
         return Job({"--schemas", kOdd, "--until", "environment"});
     },
     1, "lacks"},
    {"AnArgumentOfNoOption", [](const TempFolder&) { return Job({kOdd}); }, 2, "unexpected argument"},
    {"AValueOfNoChoice",
     [](const TempFolder&) {
         return Job({"--language", kOdd});
     },
     2, "--language takes"},
};

class Messages : public ::testing::TestWithParam<MessageRow> {};

TEST_P(Messages, ShowTheOddNameEscapedAndNoControlByte)
{
    const MessageRow& row = GetParam();
    TempFolder folder;
    const Arguments arguments = row.arrange(folder);
    if (testing::Test::HasFatalFailure()) return;
    const Outcome run = RunFrame(folder, arguments, row.environment);
    EXPECT_EQ(run.exitCode, row.exitCode) << SaidWithItsExit(run);
    ExpectEscaped(run, row.words);
}

INSTANTIATE_TEST_SUITE_P(Frame, Messages, ::testing::ValuesIn(kMessages),
                         [](const ::testing::TestParamInfo<MessageRow>& info) { return std::string(info.param.name); });

// A job stopped by a second signal while it saves leaves the project's lock file, and its account
// names it: escaped, as every path.
TEST(StoppedJob, NamesTheLockFileItLeavesEscaped)
{
    TempFolder folder;
    OddFolder(folder);
    const std::string project = folder.File(kOdd + "/p.qfp");
    ASSERT_EQ(RunFrame(folder, Job({"--project", project, "--until", "project"})).exitCode, 0);
    const std::string hold = frametest::MakePipe(folder, "save");
    // The project named after the folder's own: the last --project is the job's.
    frametest::BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH,
                                   "--project '" + project + "'",
                                   "QUILLON_FRAME_TEST_HOLD_SAVE=" + hold);
    const int held = frametest::OpenWhenHeld(hold);
    ASSERT_GE(held, 0) << "the job never came to its save";
    job.Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    job.Signal(SIGINT);
    const int exitCode = job.Wait();
    ::close(held);
    const Outcome run{exitCode, job.Output(), ""};
    EXPECT_EQ(exitCode, 1) << SaidWithItsExit(run);
    ExpectEscaped(run, "the project's lock file");
}

// The window's words and the window layer's own, in English and in German, show a path placed in
// them escaped: the printout's file and a folder the print dialog did not find.
TEST(WindowTexts, ShowAPathEscapedInEitherLanguage)
{
    const std::wstring path = L"/tmp/e\x1B[31m\a/p.pdf";
    const std::wstring shown = L"/tmp/e\\x1B[31m\\x07/p.pdf";
    for (const char* language : {"en", "de"}) {
        const std::wstring printed = frame::FrameTexts(language)(frame::FrameText::Printed, {L"Offline", path});
        EXPECT_NE(printed.find(shown), std::wstring::npos) << language;
        quillon::ui::SetUserInterfaceLanguage(std::string(language) == "de" ? 1031 : 1033);
        const std::wstring missing = quillon::ui::TextOf(quillon::ui::LayerText::FolderMissing, path);
        EXPECT_NE(missing.find(shown), std::wstring::npos) << language;
        for (const std::wstring& text : {printed, missing}) EXPECT_EQ(RawControl(WideToUtf8(text)), "") << language;
    }
    quillon::ui::SetUserInterfaceLanguage(1033);
}

// The options that take a value, as the frame's help lists them ("  --name VALUE").
std::vector<std::string> OptionsWithValues()
{
    const TempFolder folder;
    const Outcome help = RunFrame(folder, {"--help"});
    std::vector<std::string> options;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        const std::size_t end = line.find(' ', 4);
        if (end == std::string::npos || end + 1 >= line.size() || line[end + 1] == ' ') continue;
        const std::string option = line.substr(2, end - 2);
        if (std::find(options.begin(), options.end(), option) == options.end()) options.push_back(option);
    }
    return options;
}

// Every option that takes a value given a path through the odd folder, one missing and one there
// (a folder, a file that is no project, registry or library), the project and the registry also
// in the window: no
// message the frame reaches on the way prints a control byte. A message added later that prints
// a path raw fails here even where the table above does not name it.
TEST(EveryOption, GivenAnOddPathPrintsNoControlByte)
{
    const std::vector<std::string> options = OptionsWithValues();
    ASSERT_GE(options.size(), 10u) << "the help lists the options that take a value";
    for (const std::string& path : {kOdd + "/missing/x", kOdd + "/folder", kOdd + "/file"}) {
        for (const std::string& option : options) {
            // The window opens the project and the registry with messages of its own.
            const bool inWindowToo = option == "--project" || option == "--registry";
            for (const bool window : std::vector<bool>{false, true}) {
                if (window && !inWindowToo) continue;
                TempFolder folder;
                fs::create_directories(folder.File(kOdd + "/folder"));
                WriteFile(folder.File(kOdd + "/file"), "line one\n\x1B[31m\a line two\n");
                Arguments more{option, path};
                if (option == "--output") more = {"--documentation", "2", "--output", path};
                // The window runs no job step: it goes with no --until.
                if (window || option == "--screenshot")
                    more.insert(more.end(), {"--gui"});
                else
                    more.insert(more.end(), {"--until", "config"});
                const Outcome run = RunFrame(folder, Job(more), {"QT_QPA_PLATFORM=offscreen"});
                EXPECT_NE(run.exitCode, -1) << option << " " << PrintableText(path) << "\n" << SaidWithItsExit(run);
                EXPECT_EQ(RawControl(run.out), "") << option << " " << PrintableText(path) << "\n" << SaidWithItsExit(run);
                EXPECT_EQ(RawControl(run.errors), "") << option << " " << PrintableText(path) << "\n" << SaidWithItsExit(run);
            }
        }
    }
}

}  // namespace
}  // namespace escapetest
