// What the writer of whole files asks before it writes anything: a link is followed only where the
// kernel's protection of links would follow it, whatever the system's setting (a link another user
// put in a sticky folder open to all is not), and a file whose save could not be put in place
// (another user's file in a sticky folder, a file or folder marked immutable or append-only, a name
// too long, a folder the user may not search) is refused with the path's cause; every name the
// file system takes is written. A lock file another user left keeps no one out who may write the
// file it guards, and its note is named as stale.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/FileLock.h"
#include "platform/win32/FileReplace.h"
#include "tests/frame/SystemRights.h"
#include "tests/frame/TempFolder.h"

namespace fileprotectiontest {
namespace {

namespace fs = std::filesystem;
using frametest::ChildAnswer;
using frametest::kNobody;
using frametest::Mark;
using frametest::SetMark;
using frametest::TempFolder;
using frametest::Bytes;
using frametest::FileText;
using frametest::WriteFile;
using frametest::WhyNoOtherUser;

// A user who is neither the writer (root) nor the shared folder's owner (nobody).
constexpr uid_t kAnother = 65533;

// Every path under the folder with its kind, owner and, for a file, what it holds.
std::vector<std::string> Contents(const TempFolder& folder)
{
    std::vector<std::string> all;
    for (const auto& entry :
         fs::recursive_directory_iterator(folder.Path(), fs::directory_options::skip_permission_denied)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string shape = entry.path().string().substr(folder.Path().size()) + " " + std::to_string(info.st_mode) +
                            " " + std::to_string(info.st_uid);
        if (S_ISREG(info.st_mode)) shape += ":" + FileText(entry.path());
        all.push_back(shape);
    }
    std::sort(all.begin(), all.end());
    return all;
}

// A folder of the given access that nobody owns; the test's own folder is opened to all.
std::string SharedFolder(const TempFolder& folder, const std::string& name, mode_t mode, uid_t owner = kNobody)
{
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string path = folder.File(name);
    fs::create_directory(path);
    EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
}

// ---- Links in sticky folders ------------------------------------------------------------------

enum class Owner { Writer, FolderOwner, Another };

struct LinkRow {
    const char* name;
    mode_t folderMode;
    Owner owner;  // of the link
    bool followed;
};

const LinkRow kLinks[] = {
    {"TheWritersOwnInAStickyFolderOpenToAll", 01777, Owner::Writer, true},
    {"TheFolderOwnersInAStickyFolderOpenToAll", 01777, Owner::FolderOwner, true},
    {"AnotherUsersInAStickyFolderOpenToAll", 01777, Owner::Another, false},
    {"TheWritersOwnInAFolderOpenToAll", 0777, Owner::Writer, true},
    {"TheFolderOwnersInAFolderOpenToAll", 0777, Owner::FolderOwner, true},
    {"AnotherUsersInAFolderOpenToAll", 0777, Owner::Another, true},
    // Sticky, but only its owner and group may write it: no stranger could have put a link there.
    {"AnotherUsersInAStickyFolderOnlyItsGroupMayWrite", 01775, Owner::Another, true},
};

class StickyFolderLinks : public testing::TestWithParam<LinkRow> {};

TEST_P(StickyFolderLinks, AreFollowedOnlyWhereTheKernelsProtectionFollowsThem)
{
    const LinkRow& row = GetParam();
    if (const std::string why = WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string shared = SharedFolder(folder, "shared", row.folderMode);
    WriteFile(folder.File("target"), "root's own");
    const std::string link = shared + "/doc.xml";
    fs::create_symlink("../target", link);
    const uid_t owner = row.owner == Owner::Writer ? ::geteuid() : row.owner == Owner::FolderOwner ? kNobody : kAnother;
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    const std::vector<std::string> before = Contents(folder);

    const std::string why = ReplaceFileContents(link, Bytes("the new bytes"));

    EXPECT_TRUE(fs::is_symlink(link)) << "the link itself stays";
    if (row.followed) {
        EXPECT_EQ(why, "");
        EXPECT_EQ(FileText(folder.File("target")), "the new bytes");
        return;
    }
    EXPECT_NE(why.find("symbolic link of uid " + std::to_string(kAnother) + " in " + shared + ", a sticky folder"),
              std::string::npos)
        << why;
    EXPECT_EQ(Contents(folder), before) << "nothing was written, the target least of all";
}

INSTANTIATE_TEST_SUITE_P(FileProtection, StickyFolderLinks, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkRow>& info) { return std::string(info.param.name); });

// ---- Links to folders on the way ---------------------------------------------------------------

// A link in the sticky folder to a folder only root may enter, holding a file only root may write:
// the path goes through the link (straight, through a link of the writer's, after it and back by
// "..", or names the folder itself).
struct FolderLinkRow {
    const char* name;
    Owner owner;  // of the link shared/d
    const char* path;
    bool followed;
};

const FolderLinkRow kFolderLinks[] = {
    {"TheWritersOwn", Owner::Writer, "shared/d/important.conf", true},
    {"TheFolderOwners", Owner::FolderOwner, "shared/d/important.conf", true},
    {"AnotherUsers", Owner::Another, "shared/d/important.conf", false},
    {"AnotherUsersReachedThroughTheWritersLink", Owner::Another, "via/important.conf", false},
    {"AnotherUsersLeftByDotDot", Owner::Another, "shared/d/../private/important.conf", false},
    {"AnotherUsersAsTheFolderNamed", Owner::Another, "shared/d/", false},
};

class StickyFolderLinksOnTheWay : public testing::TestWithParam<FolderLinkRow> {};

TEST_P(StickyFolderLinksOnTheWay, AreFollowedOnlyWhereTheKernelsProtectionFollowsThem)
{
    const FolderLinkRow& row = GetParam();
    if (const std::string why = WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string shared = SharedFolder(folder, "shared", 01777);
    fs::create_directory(folder.File("private"));
    ::chmod(folder.File("private").c_str(), 0700);
    WriteFile(folder.File("private/important.conf"), "root's only");
    ::chmod(folder.File("private/important.conf").c_str(), 0600);
    fs::create_directory_symlink("../private", shared + "/d");
    const uid_t owner = row.owner == Owner::Writer ? ::geteuid() : row.owner == Owner::FolderOwner ? kNobody : kAnother;
    ASSERT_EQ(::lchown((shared + "/d").c_str(), owner, owner), 0);
    fs::create_directory_symlink("shared/d", folder.File("via"));
    const std::string path = folder.File(row.path);
    const std::vector<std::string> before = Contents(folder);

    const std::string asked = WhyNotReplaceable(FindFileTarget(path));
    const std::string why = std::string(row.path).ends_with("/") ? asked : ReplaceFileContents(path, Bytes("new"));

    if (row.followed) {
        EXPECT_EQ(why, "");
        EXPECT_EQ(FileText(folder.File("private/important.conf")), "new");
        return;
    }
    EXPECT_EQ(asked, why);
    EXPECT_EQ(why, "the way to it goes through " + shared + "/d, a symbolic link of uid " + std::to_string(kAnother) +
                       " in " + shared +
                       ", a sticky folder that all may write; such a link is followed only when it belongs to this "
                       "user or to the folder's owner (user nobody (uid 65534))");
    EXPECT_EQ(Contents(folder), before) << "nothing was written, the root-only file least of all";
}

INSTANTIATE_TEST_SUITE_P(FileProtection, StickyFolderLinksOnTheWay, testing::ValuesIn(kFolderLinks),
                         [](const testing::TestParamInfo<FolderLinkRow>& info) {
                             return std::string(info.param.name);
                         });

// ---- What a save needs ------------------------------------------------------------------------

// Makes what the writer meets and gives the path it is handed; a reason instead when this system
// does not let the test make it (a file system without marks), starting with "skip: ".
using Make = std::function<std::string(const TempFolder&)>;

struct SaveRow {
    const char* name;
    bool asNobody;  // else root writes
    Make make;
    // None: written; else the reason has it ("{}" stands for the test's folder) and nothing changes.
    const char* refusal;
};

std::string Marked(const std::string& path, Mark mark)
{
    const std::string why = SetMark(path, mark, true);
    return why.empty() ? "" : "skip: " + why;
}

std::string Named(std::size_t length) { return std::string(length, 'n'); }

const SaveRow kSaves[] = {
    {"AnotherUsersFileInAStickyFolder", true,
     [](const TempFolder& f) {
         const std::string shared = SharedFolder(f, "shared", 01777, 0);
         WriteFile(shared + "/p.qfp", "root's");
         fs::permissions(shared + "/p.qfp", static_cast<fs::perms>(0666));
         return shared + "/p.qfp";
     },
     "it belongs to user root (uid 0) in {}/shared, a sticky folder: only the file's owner or the folder's owner "
     "may replace it"},
    {"TheUsersOwnFileInAStickyFolder", true,
     [](const TempFolder& f) {
         const std::string shared = SharedFolder(f, "shared", 01777, 0);
         WriteFile(shared + "/p.qfp", "nobody's");
         EXPECT_EQ(::chown((shared + "/p.qfp").c_str(), kNobody, kNobody), 0);
         return shared + "/p.qfp";
     },
     nullptr},
    {"AnImmutableFile", false,
     [](const TempFolder& f) {
         WriteFile(f.File("p.qfp"), "kept");
         const std::string why = Marked(f.File("p.qfp"), Mark::Immutable);
         return why.empty() ? f.File("p.qfp") : why;
     },
     "it is immutable: no one may change or replace it"},
    {"AnAppendOnlyFile", false,
     [](const TempFolder& f) {
         WriteFile(f.File("p.qfp"), "kept");
         const std::string why = Marked(f.File("p.qfp"), Mark::AppendOnly);
         return why.empty() ? f.File("p.qfp") : why;
     },
     "it is append-only: it may grow, but no one may replace it"},
    {"AFileInAnAppendOnlyFolder", false,
     [](const TempFolder& f) {
         fs::create_directory(f.File("log"));
         WriteFile(f.File("log/p.qfp"), "kept");
         const std::string why = Marked(f.File("log"), Mark::AppendOnly);
         return why.empty() ? f.File("log/p.qfp") : why;
     },
     "the folder {}/log is append-only: no file in it may be replaced"},
    {"ANewFileInAnImmutableFolder", false,
     [](const TempFolder& f) {
         fs::create_directory(f.File("fixed"));
         const std::string why = Marked(f.File("fixed"), Mark::Immutable);
         return why.empty() ? f.File("fixed/p.qfp") : why;
     },
     "the folder {}/fixed is immutable: no file in it may be made or replaced"},
    {"AFolderTheUserMayNotSearch", true,
     [](const TempFolder& f) {
         SharedFolder(f, "closed", 0700, 0);
         return f.File("closed/p.qfp");
     },
     "this user may not search the folder {}/closed (Permission denied)"},
    {"AFolderBehindOneTheUserMayNotSearch", true,
     [](const TempFolder& f) {
         SharedFolder(f, "closed", 0700, 0);
         fs::create_directory(f.File("closed/inner"));
         return f.File("closed/inner/p.qfp");
     },
     "this user may not search the way to the folder {}/closed/inner (Permission denied)"},
    {"AFileOnTheWayToTheFolder", false,
     [](const TempFolder& f) {
         WriteFile(f.File("doc"), "kept");
         return f.File("doc/p.qfp");
     },
     "there is a file, not a folder, at {}/doc or on the way to it (Not a directory)"},
    {"AMissingNameEndingInASlash", false, [](const TempFolder& f) { return f.File("t/"); },
     "it ends in \"/\", which names a folder, not a file"},
    {"AFileNamedWithASlashAtItsEnd", false,
     [](const TempFolder& f) {
         WriteFile(f.File("doc"), "kept");
         return f.File("doc/");
     },
     "it ends in \"/\", which names a folder, not a file"},
    {"ANameOf255Bytes", false, [](const TempFolder& f) { return f.File(Named(255)); }, nullptr},
    {"AnOldFileNamedWith255Bytes", false,
     [](const TempFolder& f) {
         WriteFile(f.File(Named(255)), "old");
         return f.File(Named(255));
     },
     nullptr},
    {"ANameOf256Bytes", false, [](const TempFolder& f) { return f.File(Named(256)); },
     "its name is longer than the file system of {} takes (File name too long)"},
};

// The marks go before the folder does: no one, root neither, may remove a marked file.
void Unmark(const TempFolder& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        if (entry.is_symlink()) continue;
        SetMark(entry.path(), Mark::Immutable, false);
        SetMark(entry.path(), Mark::AppendOnly, false);
    }
}

class SaveNeeds : public testing::TestWithParam<SaveRow> {};

TEST_P(SaveNeeds, AreAskedBeforeAnythingIsWritten)
{
    const SaveRow& row = GetParam();
    if (const std::string why = WhyNoOtherUser(); row.asNobody && !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string path = row.make(folder);
    if (path.starts_with("skip: ")) {
        Unmark(folder);
        GTEST_SKIP() << path.substr(6);
    }
    const std::vector<std::string> before = Contents(folder);

    // Asked alone, and then by the writer itself: the same answer, and nothing written.
    const std::string asked = ChildAnswer(row.asNobody, [&] { return WhyNotReplaceable(FindFileTarget(path)); });
    const std::string why = ChildAnswer(row.asNobody, [&] { return ReplaceFileContents(path, Bytes("new")); });
    const std::vector<std::string> after = Contents(folder);
    Unmark(folder);

    EXPECT_EQ(asked, why);
    for (const std::string& entry : after) EXPECT_EQ(entry.find(".tmp"), std::string::npos) << entry;
    if (!row.refusal) {
        EXPECT_EQ(why, "");
        EXPECT_EQ(FileText(path), "new");
        return;
    }
    std::string refusal = row.refusal;
    if (const std::size_t at = refusal.find("{}"); at != std::string::npos) refusal.replace(at, 2, folder.Path());
    EXPECT_EQ(why, refusal);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(FileProtection, SaveNeeds, testing::ValuesIn(kSaves),
                         [](const testing::TestParamInfo<SaveRow>& info) { return std::string(info.param.name); });

// ---- Lock files -------------------------------------------------------------------------------

// The number of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

struct StaleRow {
    const char* name;
    mode_t folderMode;
    bool replaced;  // the other user may remove root's file: the lock file becomes its own
};

const StaleRow kStale[] = {
    {"InAFolderTheUserMayWrite", 0777, true},
    // The sticky rule keeps root's file where it is: it is locked as it is, read only.
    {"InAStickyFolder", 01777, false},
};

class AnotherUsersStaleLock : public testing::TestWithParam<StaleRow> {};

// A root job killed while it held the lock left its file (0644, root's, with its note). The next
// job, another user's, takes the lock over and hears whose it was; a third that finds the lock
// taken hears the holder, or that the note it finds is stale.
TEST_P(AnotherUsersStaleLock, IsTakenOverAndNamedAsStale)
{
    const StaleRow& row = GetParam();
    if (const std::string why = WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string shared = SharedFolder(folder, "shared", row.folderMode, 0);
    const std::string lockFile = shared + "/p.qfp.lock";
    const pid_t ended = EndedProcess();
    WriteFile(lockFile,
              "quillon-frame process " + std::to_string(ended) + " (tag ROOT)\npid " + std::to_string(ended) + "\n");
    ::chmod(lockFile.c_str(), 0644);

    int taken[2];
    int done[2];
    ASSERT_EQ(::pipe(taken), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!frametest::BecomeNobody()) ::_exit(1);
        FileLock lock;
        const bool ok = lock.Acquire(lockFile, "nobody's job", std::chrono::milliseconds(0)) == FileLock::Result::Taken;
        const std::string said = ok ? lock.Stale() : "(not taken: " + lock.Detail() + ")";
        [[maybe_unused]] const ssize_t told = ::write(taken[1], said.data(), said.size());
        ::close(taken[1]);
        char go = 0;
        [[maybe_unused]] const ssize_t heard = ::read(done[0], &go, 1);
        lock.Release();
        ::_exit(ok ? 0 : 1);
    }
    ::close(taken[1]);
    std::string stale(256, '\0');
    stale.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(taken[0], stale.data(), stale.size()))));
    FileLock third;
    const FileLock::Result result = third.Acquire(lockFile, "a third job", std::chrono::milliseconds(0));
    const std::string owner = std::to_string(fs::exists(lockFile) ? [&] {
        struct stat info {};
        ::stat(lockFile.c_str(), &info);
        return info.st_uid;
    }() : 0u);
    [[maybe_unused]] const ssize_t released = ::write(done[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << stale;
    EXPECT_EQ(stale, "quillon-frame process " + std::to_string(ended) + " (tag ROOT)");
    EXPECT_EQ(result, FileLock::Result::Busy);
    if (row.replaced) {
        EXPECT_EQ(third.Detail(), "nobody's job");
        EXPECT_EQ(owner, std::to_string(kNobody)) << "the lock file is the holder's own";
        EXPECT_FALSE(fs::exists(lockFile)) << "and goes with its holder";
        return;
    }
    EXPECT_EQ(third.Detail(), "another job (the lock file still names quillon-frame process " + std::to_string(ended) +
                                  " (tag ROOT), which has ended: that note is stale)");
    EXPECT_EQ(owner, "0");
}

INSTANTIATE_TEST_SUITE_P(FileProtection, AnotherUsersStaleLock, testing::ValuesIn(kStale),
                         [](const testing::TestParamInfo<StaleRow>& info) { return std::string(info.param.name); });

// A root job killed while it held the lock under the file mask 077: its lock file is readable to
// all all the same, so another user who may write the project takes the lock over and hears whose
// it was, in an open folder and in a sticky one.
class LockUnderATightFileMask : public testing::TestWithParam<StaleRow> {};

TEST_P(LockUnderATightFileMask, IsTakenOverByAnotherUser)
{
    const StaleRow& row = GetParam();
    if (const std::string why = WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string lockFile = SharedFolder(folder, "shared", row.folderMode, 0) + "/p.qfp.lock";
    const bool left = frametest::InChild([&] {
        ::umask(077);
        auto* killed = new FileLock;  // never let go: the child ends as a killed job does
        return killed->Acquire(lockFile, "root's job", std::chrono::milliseconds(0)) == FileLock::Result::Taken;
    });
    ASSERT_TRUE(left);
    struct stat info {};
    ASSERT_EQ(::stat(lockFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    const std::string taken = ChildAnswer(true, [&] {
        FileLock lock;
        if (lock.Acquire(lockFile, "nobody's job", std::chrono::milliseconds(0)) != FileLock::Result::Taken)
            return "not taken: " + lock.Detail();
        return "taken over from " + lock.Stale();
    });
    EXPECT_EQ(taken, "taken over from root's job");
}

INSTANTIATE_TEST_SUITE_P(FileProtection, LockUnderATightFileMask, testing::ValuesIn(kStale),
                         [](const testing::TestParamInfo<StaleRow>& info) { return std::string(info.param.name); });

// A lock file another user may not open (one an older version left under a tight file mask) keeps
// the job out; the job names its owner and what to do.
TEST(FileProtectionLocks, ALockFileTheUserCannotOpenIsNamedWithItsOwner)
{
    if (const std::string why = WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string lockFile = SharedFolder(folder, "shared", 01777, 0) + "/p.qfp.lock";
    WriteFile(lockFile, "root's job\n");
    ::chmod(lockFile.c_str(), 0600);
    const std::string said = ChildAnswer(true, [&] {
        FileLock lock;
        if (lock.Acquire(lockFile, "nobody's job", std::chrono::milliseconds(0)) != FileLock::Result::Failed)
            return std::string("(not refused)");
        return lock.Detail();
    });
    EXPECT_EQ(said,
              "it belongs to user root (uid 0) and this user may not read it (Permission denied); once no job of "
              "that user uses the file it guards, that user (or one who may remove files from its folder) removes "
              "it, or makes it readable to all");
}

// What a lock file holds is read within a small bound and shown with its control characters
// escaped: the note of a job that holds the lock, of one that ended, and a file of any size.
struct NoteRow {
    const char* name;
    bool held;  // a job holds the lock; else the note's job has ended
    std::function<void(int fd)> plant;
    const char* shown;  // the busy job's detail, or the stale note the taker hears
};

std::string Pid(bool alive) { return std::to_string(alive ? ::getpid() : EndedProcess()); }

void Plant(int fd, const std::string& text)
{
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), ssize_t(text.size()));
}

const NoteRow kNotes[] = {
    {"EscapesOfAHolder", true, [](int fd) { Plant(fd, "job \x1b]0;owned\x07\x1b[2J\rdone\npid " + Pid(true) + "\n"); },
     "job \\x1B]0;owned\\x07\\x1B[2J\\rdone"},
    {"EscapesOfAJobThatEnded", false,
     [](int fd) {
         Plant(fd,
               "job \x1b[2J\xc2\x9b"
               "1m\npid " +
                   Pid(false) + "\n");
     },
     "job \\x1B[2J\\u009B1m"},
    {"AHugeSparseNote", true,
     [](int fd) {
         Plant(fd, std::string(10000, 'x'));
         ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
     },
     nullptr},
};

class LockNotes : public testing::TestWithParam<NoteRow> {};

TEST_P(LockNotes, AreReadWithinBoundsAndShownEscaped)
{
    const NoteRow& row = GetParam();
    TempFolder folder;
    const std::string lockFile = folder.File("p.qfp.lock");
    FileLock holder;
    if (row.held) {
        ASSERT_EQ(holder.Acquire(lockFile, "the holder", std::chrono::milliseconds(0)), FileLock::Result::Taken);
    }
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    row.plant(fd);
    ::close(fd);

    FileLock job;
    const FileLock::Result result = job.Acquire(lockFile, "a job", std::chrono::milliseconds(0));
    const std::string shown = row.held ? job.Detail() : job.Stale();

    EXPECT_EQ(result, row.held ? FileLock::Result::Busy : FileLock::Result::Taken);
    EXPECT_EQ(shown, row.shown ? std::string(row.shown) : std::string(4096, 'x'));
}

INSTANTIATE_TEST_SUITE_P(FileProtection, LockNotes, testing::ValuesIn(kNotes),
                         [](const testing::TestParamInfo<NoteRow>& info) { return std::string(info.param.name); });

// A job stopped while it waits for a lock another job holds stops waiting at once, whatever its
// wait: the waiting note and the stop come together here.
TEST(FileProtectionLocks, AWaitEndsWhenTheJobIsStopped)
{
    TempFolder folder;
    const std::string lockFile = folder.File("p.qfp.lock");
    FileLock holder;
    ASSERT_EQ(holder.Acquire(lockFile, "the holder", std::chrono::milliseconds(0)), FileLock::Result::Taken);
    std::atomic<bool> stopped{false};
    FileLock job;
    const FileLock::Result result = job.Acquire(
        lockFile, "a job", std::chrono::hours(1), [&](const std::string&) { stopped = true; },
        [&] { return stopped.load(); });
    EXPECT_EQ(result, FileLock::Result::Stopped);
    EXPECT_EQ(job.Detail(), "the holder");
    EXPECT_FALSE(job.Held());
}

TEST(FileProtectionLocks, ALockFileIsNeverALinkAndItsNameFitsTheFileSystem)
{
    TempFolder folder;
    WriteFile(folder.File("decoy"), "kept");
    fs::create_symlink("decoy", folder.File("p.qfp.lock"));
    FileLock lock;
    EXPECT_EQ(lock.Acquire(folder.File("p.qfp.lock"), "a job", std::chrono::milliseconds(0)), FileLock::Result::Failed);
    EXPECT_NE(lock.Detail().find("symbolic link"), std::string::npos) << lock.Detail();
    EXPECT_EQ(FileText(folder.File("decoy")), "kept");

    // "<name>.lock" while it fits, a short name of the file's own beyond.
    const auto lockOf = [](const std::string& path) { return LockFileOf(FindFileTarget(path)).path; };
    EXPECT_EQ(lockOf(folder.File(Named(250))), folder.File(Named(250)) + ".lock");
    const std::string beside = lockOf(folder.File(Named(251)));
    EXPECT_EQ(fs::path(beside).parent_path(), folder.Path());
    EXPECT_EQ(beside, lockOf(folder.File(Named(251)))) << "the same for every job";
    EXPECT_NE(beside, lockOf(folder.File(Named(252))));
    EXPECT_EQ(lock.Acquire(beside, "a job", std::chrono::milliseconds(0)), FileLock::Result::Taken);
}

}  // namespace
}  // namespace fileprotectiontest
