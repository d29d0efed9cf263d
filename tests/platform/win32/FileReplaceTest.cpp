// The one writer of whole files: the file replaced is the one the kernel names (linked folders,
// "..", relative links), a path no file may replace is refused before anything is written, the
// access and owner of the old file and the process's file mask are kept, and a write the system
// stops (the file-size limit) leaves the file as it was, with no temporary file and a reason that
// names no temporary file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/FileReplace.h"
#include "tests/frame/SystemRights.h"
#include "tests/frame/TempFolder.h"

namespace filereplacetest {
namespace {

namespace fs = std::filesystem;
using frametest::BecomeNobody;
using frametest::InChild;
using frametest::kNobody;
using frametest::TempFolder;
using frametest::Bytes;
using frametest::FileText;
using frametest::WriteFile;

bool NoTemporary(const TempFolder& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
        if (entry.path().filename().string().ends_with(".tmp")) return false;
    return true;
}

// Makes what the writer meets; gives the path it is handed (from the folder), or "" when this
// system does not let the test make it.
using Make = std::function<std::string(const TempFolder&)>;

struct PathRow {
    const char* name;
    Make make;
    const char* refusal;  // none: written; else the reason has it and nothing changes
    const char* written;  // the file that holds the bytes afterwards
};

void LinkedFolder(const TempFolder& f)
{
    fs::create_directories(f.File("real/sub"));
    fs::create_directory_symlink("real/sub", f.File("dirlink"));
}

const PathRow kPaths[] = {
    {"ALinkedFolderAndDotDotLeadWhereTheKernelGoes",
     [](const TempFolder& f) {
         LinkedFolder(f);
         WriteFile(f.File("doc.xml"), "beside the link");
         return f.File("dirlink/../doc.xml");
     },
     nullptr, "real/doc.xml"},
    {"ARelativeLinkInsideALinkedFolderIsReadFromItsOwnFolder",
     [](const TempFolder& f) {
         LinkedFolder(f);
         fs::create_symlink("../target", f.File("real/sub/inner"));
         WriteFile(f.File("target"), "beside the link");
         return f.File("dirlink/inner");
     },
     nullptr, "real/target"},
    {"ALinkWhoseTextHasDotDotAfterALinkedFolder",
     [](const TempFolder& f) {
         LinkedFolder(f);
         WriteFile(f.File("doc.xml"), "beside the link");
         fs::create_symlink("dirlink/../doc.xml", f.File("path"));
         return f.File("path");
     },
     nullptr, "real/doc.xml"},
    {"DotDotAfterAMissingFolderIsRefused",
     [](const TempFolder& f) {
         WriteFile(f.File("doc.xml"), "beside the missing folder");
         return f.File("missing/../doc.xml");
     },
     "there is no folder", nullptr},
    {"AFolderIsRefused",
     [](const TempFolder& f) {
         fs::create_directory(f.File("path"));
         return f.File("path");
     },
     "is a folder", nullptr},
    {"APathEndingInASlashIsAFolder",
     [](const TempFolder& f) {
         fs::create_directory(f.File("real"));
         return f.File("real/");
     },
     "is a folder", nullptr},
    // Never opened: an open of a pipe without a reader would hold the writer.
    {"APipeIsRefused",
     [](const TempFolder& f) { return ::mkfifo(f.File("path").c_str(), 0644) == 0 ? f.File("path") : ""; }, "is a pipe",
     nullptr},
    {"ADeviceNodeIsRefused",
     [](const TempFolder& f) {
         return ::mknod(f.File("path").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? f.File("path") : "";
     },
     "is a device", nullptr},
    {"ASocketIsRefused",
     [](const TempFolder& f) -> std::string {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = f.File("path");
         if (fd < 0 || path.size() >= sizeof address.sun_path) return "";
         path.copy(address.sun_path, path.size());
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound ? path : "";
     },
     "is a socket", nullptr},
    {"ALinkThroughALinkedFolderToAPipeIsRefused",
     [](const TempFolder& f) {
         LinkedFolder(f);
         fs::create_symlink("dirlink/../pipe", f.File("path"));
         return ::mkfifo(f.File("real/pipe").c_str(), 0644) == 0 ? f.File("path") : "";
     },
     "real/pipe, which is a pipe", nullptr},
    {"ALinkLoopIsRefused",
     [](const TempFolder& f) {
         fs::create_symlink("other", f.File("path"));
         fs::create_symlink("path", f.File("other"));
         return f.File("path");
     },
     "do not end at a file", nullptr},
    // A file no one may write keeps that mark, also for a user whom the system lets write anyway.
    {"AFileNoOneMayWriteIsRefused",
     [](const TempFolder& f) {
         WriteFile(f.File("path"), "kept");
         fs::permissions(f.File("path"), fs::perms::owner_read | fs::perms::group_read);
         return f.File("path");
     },
     "is read-only", nullptr},
};

class PathShapes : public testing::TestWithParam<PathRow> {};

TEST_P(PathShapes, ReplaceTheFileTheKernelNamesOrNothing)
{
    const PathRow& row = GetParam();
    TempFolder folder;
    const std::string path = row.make(folder);
    if (path.empty()) GTEST_SKIP() << "this system does not let the test make the path";
    const std::vector<std::string> before = folder.Shapes();

    const std::string why = ReplaceFileContents(path, Bytes("the new bytes"));

    EXPECT_TRUE(NoTemporary(folder));
    EXPECT_EQ(why.find(".tmp"), std::string::npos) << why;
    if (row.refusal) {
        EXPECT_NE(why.find(row.refusal), std::string::npos) << why;
        EXPECT_EQ(folder.Shapes(), before) << "nothing was written";
        return;
    }
    ASSERT_EQ(why, "");
    EXPECT_EQ(FileText(folder.File(row.written)), "the new bytes");
    // Whatever else was there (the decoy beside the link, the links themselves) is as it was.
    std::vector<std::string> after = folder.Shapes();
    std::erase_if(after,
                  [&](const std::string& line) { return line.starts_with(std::string(row.written) + " "); });
    std::vector<std::string> others = before;
    std::erase_if(others,
                  [&](const std::string& line) { return line.starts_with(std::string(row.written) + " "); });
    EXPECT_EQ(after, others);
}

INSTANTIATE_TEST_SUITE_P(FileReplace, PathShapes, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PathRow>& info) { return std::string(info.param.name); });

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

uid_t OwnerOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_uid : 0;
}

struct AccessRow {
    const char* name;
    mode_t mask;     // the process's file mask while it writes
    mode_t oldMode;  // 0: a new file
    mode_t expected;
};

const AccessRow kAccess[] = {
    {"ANewFileUnderMask077IsTheOwnersOnly", 077, 0, 0600},
    {"ANewFileUnderMask022IsReadableByAll", 022, 0, 0644},
    {"AnOldFileKeepsItsAccessWhateverTheMask", 077, 0640, 0640},
    {"AnOldFileOpenToAllStaysSo", 022, 0666, 0666},
};

class AccessRows : public testing::TestWithParam<AccessRow> {};

TEST_P(AccessRows, FollowTheMaskForNewFilesAndKeepTheOldFilesAccess)
{
    const AccessRow& row = GetParam();
    TempFolder folder;
    const std::string path = folder.File("file");
    if (row.oldMode) {
        WriteFile(path, "old");
        fs::permissions(path, static_cast<fs::perms>(row.oldMode));
    }
    // In a child: the mask is the whole process's.
    EXPECT_TRUE(InChild([&] {
        ::umask(row.mask);
        return ReplaceFileContents(path, Bytes("new")).empty();
    }));
    EXPECT_EQ(FileText(path), "new");
    EXPECT_EQ(ModeOf(path), row.expected);
}

INSTANTIATE_TEST_SUITE_P(FileReplace, AccessRows, testing::ValuesIn(kAccess),
                         [](const testing::TestParamInfo<AccessRow>& info) { return std::string(info.param.name); });

TEST(FileReplaceOwner, AnotherUsersFileKeepsItsOwnerWhenTheSystemLetsTheWriterGiveIt)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    TempFolder folder;
    const std::string path = folder.File("file");
    WriteFile(path, "old");
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(ReplaceFileContents(path, Bytes("new")), "");
    EXPECT_EQ(FileText(path), "new");
    EXPECT_EQ(OwnerOf(path), kNobody);
}

// As a user without rights: what the system refuses that user is refused, whatever the file's
// owner bits say; what the system allows is written.
struct UserRow {
    const char* name;
    mode_t mode;          // of root's file, in a folder open to all
    const char* refusal;  // none: written
};

const UserRow kUsers[] = {
    {"AnotherOwnersFileReadableByAllIsRefused", 0644, "may not be written by this user"},
    {"AnotherOwnersFileWritableByAllIsWritten", 0666, nullptr},
};

class UnprivilegedUser : public testing::TestWithParam<UserRow> {};

TEST_P(UnprivilegedUser, MayWriteOnlyWhatTheSystemLetsIt)
{
    const UserRow& row = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "the test drops root's rights to be another user; it runs without them";
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string path = folder.File("file");
    WriteFile(path, "root's");
    fs::permissions(path, static_cast<fs::perms>(row.mode));
    std::string why = "the child did not run";
    // The reason travels back through a file the child writes where it may.
    const std::string answer = folder.File("answer");
    EXPECT_TRUE(InChild([&] {
        if (!BecomeNobody()) return false;
        WriteFile(answer, ReplaceFileContents(path, Bytes("nobody's")));
        return true;
    }));
    why = FileText(answer);
    EXPECT_TRUE(NoTemporary(folder));
    if (row.refusal) {
        EXPECT_NE(why.find(row.refusal), std::string::npos) << why;
        EXPECT_EQ(FileText(path), "root's");
        EXPECT_EQ(OwnerOf(path), 0u);
        return;
    }
    EXPECT_EQ(why, "");
    EXPECT_EQ(FileText(path), "nobody's");
    EXPECT_EQ(ModeOf(path), row.mode);
}

INSTANTIATE_TEST_SUITE_P(FileReplace, UnprivilegedUser, testing::ValuesIn(kUsers),
                         [](const testing::TestParamInfo<UserRow>& info) { return std::string(info.param.name); });

TEST(FileReplaceUser, ANewFileInAFolderTheUserMayNotWriteNamesThePathNotTheTemporary)
{
    if (::geteuid() != 0) GTEST_SKIP() << "the test drops root's rights to be another user; it runs without them";
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    fs::create_directory(folder.File("closed"));
    fs::permissions(folder.File("closed"), static_cast<fs::perms>(0755));
    const std::string answer = folder.File("answer");
    EXPECT_TRUE(InChild([&] {
        if (!BecomeNobody()) return false;
        WriteFile(answer, ReplaceFileContents(folder.File("closed/file"), Bytes("nobody's")));
        return true;
    }));
    const std::string why = FileText(answer);
    EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
    EXPECT_EQ(why.find(".tmp"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(folder.File("closed/file")));
}

// The file-size limit stops the write; the process lives on to say so, and the file is as it was.
class FileSizeLimit : public testing::TestWithParam<bool> {};

TEST_P(FileSizeLimit, FailsTheWriteWithItsReasonAndLeavesNoTemporary)
{
    const bool existed = GetParam();
    TempFolder folder;
    const std::string path = folder.File("file");
    if (existed) WriteFile(path, "old");
    const std::string answer = folder.File("answer");
    EXPECT_TRUE(InChild([&] {
        // As the frame program does at its start: the writer leaves the program's signals alone.
        IgnoreFileSizeSignal();
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        WriteFile(answer, ReplaceFileContents(path, Bytes(std::string(1000, 'x'))));
        return true;
    })) << "the child lived on";
    const std::string why = FileText(answer);
    EXPECT_NE(why.find("File too large"), std::string::npos) << why;
    EXPECT_EQ(why.find(".tmp"), std::string::npos) << why;
    EXPECT_EQ(fs::exists(path), existed);
    if (existed) {
        EXPECT_EQ(FileText(path), "old");
    }
    EXPECT_TRUE(NoTemporary(folder));
}

INSTANTIATE_TEST_SUITE_P(FileReplace, FileSizeLimit, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "AnOldFile" : "ANewFile");
});

// The writer serves libraries in other programs too (a DTM's registry, a printout): what the
// file-size limit's signal does is the program's to say, never the writer's.
TEST(FileReplaceSignals, TheWriterLeavesTheProgramsFileSizeSignalAsItWas)
{
    TempFolder folder;
    EXPECT_TRUE(InChild([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        if (!ReplaceFileContents(folder.File("file"), Bytes("new")).empty()) return false;
        struct sigaction after {};
        return ::sigaction(SIGXFSZ, nullptr, &after) == 0 && after.sa_handler == SIG_DFL;
    }));
}

// The caller's record and the put in place are one step: a caller that declines leaves the file.
TEST(FileReplaceStep, ACallerThatDeclinesThePutInPlaceLeavesTheFileAndNoTemporary)
{
    TempFolder folder;
    const std::string path = folder.File("file");
    WriteFile(path, "old");
    EXPECT_EQ(ReplaceFileContents(path, Bytes("new"), [](const PutInPlace&) { return std::string("stopped"); }),
              "stopped");
    EXPECT_EQ(FileText(path), "old");
    EXPECT_TRUE(NoTemporary(folder));
    bool recorded = false;
    EXPECT_EQ(ReplaceFileContents(path, Bytes("new"),
                                  [&](const PutInPlace& put) {
                                      std::string why = put();
                                      recorded = why.empty();
                                      return why;
                                  }),
              "");
    EXPECT_TRUE(recorded);
    EXPECT_EQ(FileText(path), "new");
    EXPECT_TRUE(NoTemporary(folder));
}

}  // namespace
}  // namespace filereplacetest
