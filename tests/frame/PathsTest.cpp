// A path names the file its bytes name, run as a user runs quillon-frame: a path whose bytes are no
// UTF-8 is refused with its option and reason before anything is read, locked or sent (the file
// they would decode to is held, outside the folder, a pipe); a valid name beyond ASCII works; the
// job's own files are never its output, by any spelling; the window's account names no project the
// window never opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/win32/FileLock.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"

namespace pathstest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::InFolder;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;
using frametest::WriteFile;

// Every file under the folder but the job's own output (and the registry, where asked), with what it holds.
std::vector<std::string> Files(const TempFolder& folder, bool withRegistry = true)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        const std::string name = entry.path().string().substr(folder.Path().size() + 1);
        if (name == "out.txt" || name == "errors.txt" || (!withRegistry && name == "classes.reg")) continue;
        std::string shape = name + " " + std::to_string(static_cast<int>(entry.symlink_status().type()));
        if (entry.is_regular_file() && !entry.is_symlink()) shape += ":" + FileText(entry.path());
        files.push_back(shape);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A line in the error output shows a path's bytes as the frame shows them: escaped.
TEST(PrintableText, WritesEveryByteOfNoCharacterAndEveryControlCharacterAsACode)
{
    EXPECT_EQ(PrintableText("caf\xC3\xA9.qfp"), "caf\xC3\xA9.qfp");
    EXPECT_EQ(PrintableText("real.qfp\xC0\x80"), "real.qfp\\xC0\\x80");
    EXPECT_EQ(PrintableText("a\x1B]0;title\ab"), "a\\x1B]0;title\\x07b");
    EXPECT_EQ(PrintableText("x\xE2\x82"), "x\\xE2\\x82");
    // The character U+009B and the lone byte 0x9B print apart.
    EXPECT_EQ(PrintableText("\xC2\x9Bz"), "\\u009Bz");
    EXPECT_EQ(PrintableText("\x9Bz"), "\\x9Bz");
    // A control that turns the text's direction, and a backslash that no escape can be read as.
    EXPECT_EQ(PrintableText("a\xE2\x80\xAE" "b"), "a\\u202Eb");
    EXPECT_EQ(PrintableText("d\\x1B"), "d\\\\x1B");
}

// ---- Bytes that are no UTF-8 -------------------------------------------------------------------

// Makes what the row meets and gives its options (each in single quotes, the bytes as they are).
using Make = std::function<std::string(const TempFolder&)>;

struct NotTextRow {
    const char* name;
    Make make;
    const char* refusal;  // in the error output
};

const NotTextRow kNotText[] = {
    // The lock of the name the bytes would decode to is held: no wait, nothing replaced.
    {"AnOverlongNulAfterAHeldProjectsName",
     [](const TempFolder& f) {
         EXPECT_EQ(Frame(f, "--project real.qfp").exitCode, 0);
         return std::string("--upload '--project=real.qfp\xC0\x80'");
     },
     "--project real.qfp\\xC0\\x80: byte 9 (0xC0) starts no character of UTF-8"},
    // "../" in overlong forms leads out of the folder d.
    {"AnOverlongDotDotSlashOutOfItsFolder",
     [](const TempFolder& f) {
         fs::create_directory(f.File("d"));
         EXPECT_EQ(Frame(f, "--project victim.qfp").exitCode, 0);
         return std::string("--upload '--project=d/\xC0\xAE\xC0\xAE\xC0\xAFvictim.qfp'");
     },
     "--project d/\\xC0\\xAE\\xC0\\xAE\\xC0\\xAFvictim.qfp: byte 3 (0xC0)"},
    {"AByteOfNoCharacter", [](const TempFolder&) { return std::string("--upload '--project=p\xFF.qfp'"); },
     "--project p\\xFF.qfp: byte 2 (0xFF) starts no character of UTF-8"},
    {"ALatin1Name", [](const TempFolder&) { return std::string("--upload '--project=caf\xE9.qfp'"); },
     "--project caf\\xE9.qfp: byte 4 (0xE9)"},
    // The pipe the bytes would decode to passed the check before the device; the write then failed.
    {"AnOverlongNulAfterAPipe",
     [](const TempFolder& f) {
         ::mkfifo(f.File("o.xml").c_str(), 0644);
         return std::string("--upload --documentation 3 '--output=o.xml\xC0\x80'");
     },
     "--output o.xml\\xC0\\x80: byte 6 (0xC0)"},
    {"ASurrogateInTheRegistry",
     [](const TempFolder&) { return std::string("--upload '--registry=r\xED\xA0\x80.reg'"); },
     "--registry r\\xED\\xA0\\x80.reg: byte 2 (0xED)"},
    {"ACodePointBeyondUnicodeInALibrary",
     [](const TempFolder&) { return std::string("--upload '--register=lib\xF4\x90\x80\x80.so'"); },
     "--register lib\\xF4\\x90\\x80\\x80.so: byte 4 (0xF4)"},
    {"ACharacterCutShortInTheSchemas", [](const TempFolder&) { return std::string("--upload '--schemas=s\xE2\x82'"); },
     "--schemas s\\xE2\\x82: byte 2 (0xE2)"},
    {"AnOverlongFormInTheScreenshotFolder",
     [](const TempFolder&) { return std::string("--gui '--screenshot=shots\xC0\xAF'"); },
     "--screenshot shots\\xC0\\xAF: byte 6 (0xC0)"},
};

class NotText : public testing::TestWithParam<NotTextRow> {};

TEST_P(NotText, IsRefusedWithItsOptionBeforeAnythingIsReadLockedOrSent)
{
    const NotTextRow& row = GetParam();
    TempFolder folder;
    const std::string options = row.make(folder);
    // A lock on the name the bytes would decode to: a job that took the path for that name would wait.
    FileLock held;
    ASSERT_EQ(held.Acquire(folder.File("real.qfp.lock"), "quillon-frame process 99 (tag HOLDER)",
                           std::chrono::milliseconds(0)),
              FileLock::Result::Taken);
    const std::vector<std::string> before = Files(folder);

    const Outcome run = Frame(folder, "--project-wait 60000 " + options);

    EXPECT_EQ(run.exitCode, 2) << run.out << run.errors;
    EXPECT_NE(run.errors.find(row.refusal), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("so the file used would not be the one the path names"), std::string::npos) << run.errors;
    EXPECT_EQ(run.out, "") << "nothing was read, locked or sent";
    EXPECT_EQ(Files(folder), before) << "nothing was written";
}

INSTANTIATE_TEST_SUITE_P(Frame, NotText, testing::ValuesIn(kNotText),
                         [](const testing::TestParamInfo<NotTextRow>& info) { return std::string(info.param.name); });

// A folder on the way whose name is no UTF-8, reached through a link with a name that is: the
// project is refused before its lock and before the device, and nothing is written anywhere.
TEST(PathBytes, AFolderOnTheWayWhoseNameIsNoTextIsRefusedBeforeTheDevice)
{
    TempFolder folder;
    fs::create_directory(folder.File("latin\xE9"));
    fs::create_directory_symlink("latin\xE9", folder.File("link"));
    const std::vector<std::string> before = Files(folder, false);

    const Outcome run = Frame(folder, "--upload --device-fault 0:16 --project link/p.qfp");

    EXPECT_EQ(run.exitCode, 1) << run.out << run.errors;
    EXPECT_NE(run.errors.find("the project " + folder.Path() + "/latin\\xE9/p.qfp: byte " +
                              std::to_string(folder.Path().size() + 7) + " (0xE9) starts no character of UTF-8"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("--device-fault 0:16 had no effect: the device received no command 0"), std::string::npos)
        << run.errors;
    EXPECT_EQ(Files(folder, false), before) << "no project, no lock";
}

// A name beyond ASCII that is UTF-8 is the file it names, saved and found again.
TEST(PathBytes, AValidNameBeyondAsciiIsTheFileItNames)
{
    TempFolder folder;
    const std::string name =
        "Kesselhaus S\xC3\xBC"
        "d \xE2\x82\xAC.qfp";
    const Outcome saved = Frame(folder, "--set descriptor=GB '--project=" + name + "'");
    ASSERT_EQ(saved.exitCode, 0) << saved.errors;
    EXPECT_NE(saved.out.find("project saved: " + folder.File(name) + " (1 DTM)"), std::string::npos) << saved.out;
    EXPECT_TRUE(fs::is_regular_file(folder.File(name)));

    const Outcome listed = Frame(folder, "--list '--project=" + name + "'");
    ASSERT_EQ(listed.exitCode, 0) << listed.errors;
    EXPECT_NE(listed.out.find("project: " + folder.File(name) + " (1 DTM: QUILLON-1)"), std::string::npos)
        << "found, not (new)\n"
        << listed.out;
    EXPECT_NE(listed.out.find("descriptor (Descriptor) = GB"), std::string::npos) << listed.out;
}

// ---- The job's own files are never its output ---------------------------------------------------

struct OwnRow {
    const char* name;
    Make make;          // gives the path --output names
    const char* owned;  // what the refusal names; "{}" stands for the test's folder
};

const OwnRow kOwn[] = {
    {"TheProjectByALink",
     [](const TempFolder& f) {
         fs::create_symlink("quillon.qfp", f.File("printout.xml"));
         return std::string("printout.xml");
     },
     "it is the job's project {}/quillon.qfp"},
    {"TheProjectByDotDot",
     [](const TempFolder& f) {
         fs::create_directory(f.File("sub"));
         return std::string("sub/../quillon.qfp");
     },
     "it is the job's project {}/quillon.qfp"},
    {"TheProjectByASecondHardLink",
     [](const TempFolder& f) {
         fs::create_hard_link(f.File("quillon.qfp"), f.File("printout.xml"));
         return std::string("printout.xml");
     },
     "it is the job's project {}/quillon.qfp"},
    {"TheRegistryByALinkedFolder",
     [](const TempFolder& f) {
         fs::create_directory_symlink(".", f.File("here"));
         return std::string("here/classes.reg");
     },
     "it is the job's class registry {}/classes.reg"},
    {"TheRegistryByDotDot",
     [](const TempFolder& f) {
         fs::create_directory(f.File("sub"));
         return f.File("sub/../classes.reg");
     },
     "it is the job's class registry {}/classes.reg"},
    // The project's lock is there while the job holds it; the registry's only while it changes it.
    {"TheProjectsLockFile", [](const TempFolder&) { return std::string("quillon.qfp.lock"); },
     "it is the lock file of the job's project {}/quillon.qfp.lock"},
    {"TheRegistrysLockFileByALink",
     [](const TempFolder& f) {
         fs::create_symlink("classes.reg.lock", f.File("printout.xml"));
         return std::string("printout.xml");
     },
     "it is the lock file of the job's class registry {}/classes.reg.lock"},
};

class OwnFile : public testing::TestWithParam<OwnRow> {};

// The documentation is refused at the device (--device-fault 15:6) as the job would fail before
// its save: the project and the registry stay whole, and the device received nothing.
TEST_P(OwnFile, IsRefusedAsOutputBeforeTheDeviceNamingTheFile)
{
    const OwnRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--set descriptor=GB").exitCode, 0);
    const std::string output = row.make(folder);
    const std::string project = FileText(folder.File("quillon.qfp"));
    const std::string registry = FileText(folder.File("classes.reg"));

    const Outcome run =
        Frame(folder, "--upload --device-fault 0:16 --device-fault 15:6 --documentation 3 --output " + output);

    EXPECT_EQ(run.exitCode, 1) << run.out << run.errors;
    EXPECT_NE(run.errors.find("--output " + output + " cannot be written: " + InFolder(row.owned, folder) +
                              ", which the job holds while it runs"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("--device-fault 0:16 had no effect: the device received no command 0"), std::string::npos)
        << run.errors;
    EXPECT_EQ(FileText(folder.File("quillon.qfp")), project);
    EXPECT_EQ(FileText(folder.File("classes.reg")), registry);
    EXPECT_FALSE(fs::exists(folder.File("quillon.qfp.lock"))) << "the lock went with the job";
    const Outcome listed = Frame(folder, "--list");
    EXPECT_EQ(listed.exitCode, 0) << listed.errors;
    EXPECT_NE(listed.out.find("descriptor (Descriptor) = GB"), std::string::npos) << listed.out;
}

INSTANTIATE_TEST_SUITE_P(Frame, OwnFile, testing::ValuesIn(kOwn),
                         [](const testing::TestParamInfo<OwnRow>& info) { return std::string(info.param.name); });

// ---- The class registry's place -----------------------------------------------------------------

// Without HOME, a user the system's user database names no home for has no registry of their own:
// the job asks for --registry and makes nothing in a folder all may write.
TEST(RegistryPlace, AUserWithoutAHomeIsAskedForTheRegistry)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can become a user the system does not know";
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string command = "cd " + folder.Path() +
                                " && env -u HOME -u XDG_CONFIG_HOME -u QUILLON_CLASS_REGISTRY LANG=C.UTF-8 " +
                                QUILLON_FRAME_PATH + " --until class >" + folder.File("out.txt") + " 2>" +
                                folder.File("errors.txt") + " </dev/null";
    const pid_t child = ::fork();
    if (child == 0) {
        // A user number no user database of a test machine names.
        if (::setgid(54321) == 0 && ::setuid(54321) == 0)
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string errors = FileText(folder.File("errors.txt"));
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    EXPECT_NE(errors.find("the class registry has no place of the user's own: neither QUILLON_CLASS_REGISTRY, "
                          "XDG_CONFIG_HOME nor HOME is set, and the system's user database names no home folder "
                          "for this user (--registry FILE names one)"),
              std::string::npos)
        << errors;
    EXPECT_EQ(FileText(folder.File("out.txt")), "") << "nothing was registered, read or sent";
}

// ---- The window's account ------------------------------------------------------------------------

// A held class registry stops the window before it opens its project: what the window says of its
// job names no project, as the main job's account says.
TEST(WindowAccount, NamesNoProjectTheWindowNeverOpened)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--set descriptor=GB").exitCode, 0);
    const std::string project = FileText(folder.File("quillon.qfp"));
    FileLock held;
    ASSERT_EQ(held.Acquire(folder.File("classes.reg.lock"), "quillon-frame process 99 (tag HOLDER)",
                           std::chrono::milliseconds(0)),
              FileLock::Result::Taken);

    frametest::BackgroundFrame window(folder, QUILLON_FRAME_PATH, "--gui --project-wait 60000",
                                      "QT_QPA_PLATFORM=offscreen");
    bool waiting = false;
    for (int i = 0; i < 600 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        waiting = FileText(folder.File("out.txt")).find("the class registry is in use by") != std::string::npos;
    }
    ASSERT_TRUE(waiting) << FileText(folder.File("out.txt"));
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(), 1);
    const std::string& out = window.Output();

    EXPECT_NE(out.find("the job opened no project"), std::string::npos) << out;
    EXPECT_EQ(out.find("quillon.qfp"), std::string::npos) << "no project is named\n" << out;
    EXPECT_EQ(FileText(folder.File("quillon.qfp")), project);
}

}  // namespace
}  // namespace pathstest
