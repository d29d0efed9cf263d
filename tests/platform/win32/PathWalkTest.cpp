// A path is resolved once, by descriptors: the link judged is the link followed, and the folder the
// walk ends at is the folder read, locked and written, however another user swaps its own folder and
// a link to root's private folder under one name meanwhile. The kernel's links to what a process
// has open are never followed; two paths are one file by device and inode, or by folder and name;
// a lock refusal says what sits in the lock's place; a stale note is told only when it is a note.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/FileLock.h"
#include "platform/win32/FileReplace.h"
#include "tests/frame/NameSwapper.h"
#include "tests/frame/SystemRights.h"
#include "tests/frame/TempFolder.h"

namespace pathwalktest {
namespace {

namespace fs = std::filesystem;
using frametest::Bytes;
using frametest::FileText;
using frametest::NameSwapper;
using frametest::TempFolder;
using frametest::WhyNoOtherUser;
using frametest::WriteFile;

// How often root writes, locks and reads through the swapped name: enough for the swap to meet each
// step of the walk, few enough to end soon.
constexpr int kTries = 1500;

// ---- The swap race --------------------------------------------------------------------------------

// The test's folder open to all, with `shared` (root's, sticky, all may write) and `private`
// (root's, 0700, holding a file "secret" only root may read).
std::string SharedAndPrivate(const TempFolder& folder)
{
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string shared = folder.File("shared");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    fs::create_directory(folder.File("private"));
    ::chmod(folder.File("private").c_str(), 0700);
    WriteFile(folder.File("private/secret"), "root's only");
    ::chmod(folder.File("private/secret").c_str(), 0600);
    return shared;
}

std::vector<std::string> PrivateNames(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.File("private"))) names.push_back(entry.path().filename());
    return names;
}

// The refusal of nobody's link in root's sticky folder: the link (on the way; the caller names the
// path's own), its owner and the rule. A file the writer judged and found swapped for another when
// it put its own in place (the link, or a file once a write took the link's place) is named so.
bool NamesTheLink(const std::string& why, const std::string& shared)
{
    if (why == "another file was put in its place while it was being written; nothing is written") return true;
    const bool onTheWay = why.starts_with("the way to it goes through ");
    return (!onTheWay || why.starts_with("the way to it goes through " + shared + "/d, ")) &&
           why.find("a symbolic link of user nobody (uid 65534) in " + shared +
                    ", a sticky folder that all may write; "
                    "such a link is followed only when it belongs to this user or to the folder's owner "
                    "(user root (uid 0))") != std::string::npos;
}

// One step of root's through the swapped name: why it was refused, empty when it went through.
struct RaceRow {
    const char* name;
    NameSwapper::Swapped swapped;
    std::function<std::string(const std::string& shared)> step;
};

const RaceRow kRace[] = {
    {"AWriteIntoTheFolder", NameSwapper::Swapped::Folder,
     [](const std::string& shared) { return ReplaceFileContents(shared + "/d/out.txt", Bytes("root's output")); }},
    {"AWriteOverTheFile", NameSwapper::Swapped::File,
     [](const std::string& shared) { return ReplaceFileContents(shared + "/d", Bytes("root's output")); }},
    {"ALockInTheFolder", NameSwapper::Swapped::Folder,
     [](const std::string& shared) {
         const FileTarget target = FindFileTarget(shared + "/d/p.qfp");
         if (std::string why = WhyNotReplaceable(target); !why.empty()) return why;
         FileLock lock;
         if (lock.Acquire(LockFileOf(target), "root's job", std::chrono::milliseconds(0)) != FileLock::Result::Taken)
             return "not locked: " + lock.Detail();
         return std::string();
     }},
    {"AReadInTheFolder", NameSwapper::Swapped::Folder,
     [](const std::string& shared) {
         const FileTarget target = FindFileTarget(shared + "/d/secret");
         if (std::string why = WhyNotReplaceable(target); !why.empty()) return why;
         std::string bytes;
         if (std::string why = ReadWholeFile(target, 1024, bytes); !why.empty()) return why;
         return bytes == "nobody's" ? std::string() : "read " + bytes;
     }},
};

class SwappedFolder : public testing::TestWithParam<RaceRow> {};

TEST_P(SwappedFolder, NeverLeadsRootIntoItsPrivateFolderAndEveryRefusalNamesTheLink)
{
    const RaceRow& row = GetParam();
    if (const std::string why = WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string shared = SharedAndPrivate(folder);
    NameSwapper swapper(shared, row.swapped,
                        row.swapped == NameSwapper::Swapped::Folder ? "../private" : "../private/secret");
    ASSERT_TRUE(swapper.Ready());

    int refused = 0;
    std::vector<std::string> unnamed;
    for (int i = 0; i < kTries; ++i) {
        const std::string why = row.step(shared);
        if (why.empty()) continue;
        ++refused;
        if (!NamesTheLink(why, shared) && unnamed.size() < 5) unnamed.push_back(why);
    }
    EXPECT_TRUE(swapper.Stop()) << "the other user swapped the two names throughout";

    EXPECT_EQ(PrivateNames(folder), std::vector<std::string>{"secret"}) << "nothing landed in the private folder";
    EXPECT_EQ(FileText(folder.File("private/secret")), "root's only");
    EXPECT_TRUE(unnamed.empty()) << "every refusal names the link, its owner and the rule; not: " << unnamed.front();
    RecordProperty("refused", refused);
}

INSTANTIATE_TEST_SUITE_P(PathWalk, SwappedFolder, testing::ValuesIn(kRace),
                         [](const testing::TestParamInfo<RaceRow>& info) { return std::string(info.param.name); });

// ---- The kernel's links to what a process has open ----------------------------------------------

// Each way to the process's own open file: none is written through, and the file keeps its bytes.
TEST(PathWalk, NoFileIsWrittenThroughTheProcesssOwnDescriptorFolders)
{
    TempFolder folder;
    WriteFile(folder.File("open.txt"), "held open");
    const int fd = ::open(folder.File("open.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string n = std::to_string(fd);
    const std::vector<std::string> paths = {"/proc/self/fd/" + n, "/dev/fd/" + n, "/proc/thread-self/fd/" + n,
                                            "/proc/" + std::to_string(::getpid()) + "/fd/" + n,
                                            "/proc/self/cwd/" + folder.File("open.txt")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string why = ReplaceFileContents(path, Bytes("replaced"));
        EXPECT_NE(why.find("a link the kernel keeps to what a process has open"), std::string::npos) << why;
        EXPECT_EQ(FileText(folder.File("open.txt")), "held open");
    }
    ::close(fd);
    // /proc's own links lead where they name, as any link does.
    EXPECT_EQ(FindFileTarget("/proc/self/status").path, "/proc/" + std::to_string(::getpid()) + "/status");
}

// ---- One file by any name ------------------------------------------------------------------------

// A second mount of a folder names its files, there or not yet there, as the first does.
TEST(PathWalk, ASecondMountOfAFolderNamesTheSameFiles)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
    TempFolder folder;
    fs::create_directory(folder.File("d"));
    fs::create_directory(folder.File("d2"));
    if (::mount(folder.File("d").c_str(), folder.File("d2").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "this system lets the test make no bind mount: " << std::strerror(errno);
    WriteFile(folder.File("d/there"), "x");
    EXPECT_TRUE(SameFile(FindFileTarget(folder.File("d/there")), FindFileTarget(folder.File("d2/there"))));
    EXPECT_TRUE(SameFile(FindFileTarget(folder.File("d/missing")), FindFileTarget(folder.File("d2/missing"))));
    EXPECT_FALSE(SameFile(FindFileTarget(folder.File("d/there")), FindFileTarget(folder.File("d2/missing"))));
    EXPECT_FALSE(SameFile(FindFileTarget(folder.File("d/missing")), FindFileTarget(folder.File("d/missing2"))));
    ::umount2(folder.File("d2").c_str(), MNT_DETACH);
}

// ".." after a link is the parent of the folder the link leads to, as the kernel takes it.
TEST(PathWalk, DotDotAfterALinkIsTheParentOfTheFolderReached)
{
    TempFolder folder;
    fs::create_directories(folder.File("a/b"));
    fs::create_directory_symlink("a/b", folder.File("lnk"));
    const FileTarget target = FindFileTarget(folder.File("lnk/../file"));
    EXPECT_EQ(target.path, folder.File("a/file"));
    EXPECT_EQ(ReplaceFileContents(target, Bytes("here")), "");
    EXPECT_EQ(FileText(folder.File("a/file")), "here");
    EXPECT_FALSE(fs::exists(folder.File("file")));
}

// ---- Locks ---------------------------------------------------------------------------------------

// What sits in the lock's place is said in words: a socket, a folder, a pipe.
struct LockPlaceRow {
    const char* name;
    std::function<void(const std::string& lockFile)> make;
    const char* said;
};

const LockPlaceRow kLockPlaces[] = {
    {"ASocket",
     [](const std::string& lockFile) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", lockFile.c_str());
         EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(s);
     },
     "the lock's place holds a socket, not a lock file"},
    {"AFolder", [](const std::string& lockFile) { fs::create_directory(lockFile); },
     "the lock's place holds a folder, not a lock file"},
    {"APipe", [](const std::string& lockFile) { ::mkfifo(lockFile.c_str(), 0644); },
     "the lock's place holds a pipe, not a lock file"},
};

class LockPlace : public testing::TestWithParam<LockPlaceRow> {};

TEST_P(LockPlace, IsSaidForWhatItHolds)
{
    const LockPlaceRow& row = GetParam();
    TempFolder folder;
    const std::string lockFile = folder.File("p.qfp.lock");
    row.make(lockFile);
    FileLock lock;
    EXPECT_EQ(lock.Acquire(LockFileOf(FindFileTarget(folder.File("p.qfp"))), "a job", std::chrono::milliseconds(0)),
              FileLock::Result::Failed);
    EXPECT_NE(lock.Detail().find(row.said), std::string::npos) << lock.Detail();
    EXPECT_EQ(lock.Detail().find("No such device"), std::string::npos) << lock.Detail();
}

INSTANTIATE_TEST_SUITE_P(PathWalk, LockPlace, testing::ValuesIn(kLockPlaces),
                         [](const testing::TestParamInfo<LockPlaceRow>& info) { return std::string(info.param.name); });

// A lock taken over from a holder that ended tells its note; a file of any other form in the lock's
// place tells nothing of a holder, however it reads.
struct StaleRow {
    const char* name;
    const char* text;   // in the lock's place, of a process that has ended ({} its number)
    const char* stale;  // what the taken lock says of it
};

const StaleRow kStale[] = {
    {"AHoldersNote", "quillon-frame process {} (tag A)\npid {}\n", "quillon-frame process {} (tag A)"},
    {"AHoldersNoteWithAnEscapeCode", "job \x1b]0;x\a\npid {}\n", "job \\x1B]0;x\\x07"},
    {"AProject", "QFP1\x02\x01 some DTM data\npid {}\nmore\n", ""},
    {"ARegistry", "[HKEY_CLASSES_ROOT\\CLSID]\n\"InprocServer32\"=\"/lib/x.so\"\n", ""},
    {"ALineWithoutItsProcess", "someone's line\n", ""},
};

class StaleNote : public testing::TestWithParam<StaleRow> {};

TEST_P(StaleNote, IsToldOnlyWhenTheLocksPlaceHoldsANote)
{
    const StaleRow& row = GetParam();
    TempFolder folder;
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string number = std::to_string(ended);
    std::string text = row.text;
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, number);
    WriteFile(folder.File("p.qfp.lock"), text);
    FileLock lock;
    ASSERT_EQ(lock.Acquire(folder.File("p.qfp.lock"), "a job", std::chrono::milliseconds(0)), FileLock::Result::Taken)
        << lock.Detail();
    std::string stale = row.stale;
    for (std::size_t at; (at = stale.find("{}")) != std::string::npos;) stale.replace(at, 2, number);
    EXPECT_EQ(lock.Stale(), stale);
}

INSTANTIATE_TEST_SUITE_P(PathWalk, StaleNote, testing::ValuesIn(kStale),
                         [](const testing::TestParamInfo<StaleRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pathwalktest
