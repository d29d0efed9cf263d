// The files quillon-frame writes, run as a user runs it: each of --output, --registry and
// --project follows a link to its target and replaces that as a file, and refuses, before writing
// anything, what no file may replace; a printout of the device's values holds only values the
// device gave; a damaged DTM in a project is said to be damaged.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"

namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;
using frametest::WriteFile;

// What each option writes, and the job that writes it.
struct Writer {
    const char* name;
    const char* job;  // before the option with the path
    const char* option;
};

const Writer kWriters[] = {
    {"Output", "--until config --documentation 2", "--output"},
    {"Registry", "--until class", "--registry"},
    {"Project", "", "--project"},
};

// A file each writer may replace: an empty registry is one, any text is an output, a project is
// one a first job saved.
std::string Replaceable(const Writer& writer)
{
    if (std::string(writer.option) != "--project") return "";
    static const std::string project = [] {
        TempFolder seed;
        const Outcome saved = Frame(seed, "--until project");
        EXPECT_EQ(saved.exitCode, 0) << saved.errors;
        return FileText(seed.File("quillon.qfp"));
    }();
    return project;
}

// The path the job is given ("target" is where a link leads); true when the row can be made here.
using Make = std::function<bool(const TempFolder&, const std::string& content)>;

struct PathKind {
    const char* name;
    Make make;
    const char* refusal;  // none: written; else the job fails with this and writes nothing
    const char* written;  // the file that holds the bytes afterwards, when written
    const char* given = "path";   // the path the job is given
    const char* decoy = nullptr;  // a file a reading of the path by its text would replace
};

constexpr char kDecoy[] = "beside the link";

// "dirlink" leads to real/sub: its ".." is real, not the folder that holds the link.
void LinkedFolder(const TempFolder& f)
{
    fs::create_directories(f.File("real/sub"));
    fs::create_directory_symlink("real/sub", f.File("dirlink"));
}

ino_t Inode(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

const PathKind kPathKinds[] = {
    {"AFileIsReplaced", [](const TempFolder& f, const std::string& c) { return WriteFile(f.File("path"), c), true; },
     nullptr, "path"},
    {"AMissingFileIsMade", [](const TempFolder&, const std::string&) { return true; }, nullptr, "path"},
    {"ALinksTargetIsReplaced",
     [](const TempFolder& f, const std::string& c) {
         fs::create_directory(f.File("store"));
         WriteFile(f.File("store/target"), c);
         fs::create_symlink("store/target", f.File("path"));
         return true;
     },
     nullptr, "store/target"},
    {"ADanglingLinksTargetIsMade",
     [](const TempFolder& f, const std::string&) {
         fs::create_symlink("target", f.File("path"));
         return true;
     },
     nullptr, "target"},
    {"AFolderIsRefused", [](const TempFolder& f, const std::string&) { return fs::create_directory(f.File("path")); },
     "is a folder", nullptr},
    {"APipeIsRefused",
     [](const TempFolder& f, const std::string&) { return ::mkfifo(f.File("path").c_str(), 0644) == 0; }, "is a pipe",
     nullptr},
    // A node of the test's own: the system's devices are never the test's to risk.
    {"ADeviceIsRefused",
     [](const TempFolder& f, const std::string&) {
         return ::mknod(f.File("path").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
     },
     "is a device", nullptr},
    {"ALinkToAPipeIsRefused",
     [](const TempFolder& f, const std::string&) {
         fs::create_symlink("pipe", f.File("path"));
         return ::mkfifo(f.File("pipe").c_str(), 0644) == 0;
     },
     "which is a pipe", nullptr},
    {"AReadOnlyFileIsRefused",
     [](const TempFolder& f, const std::string& c) {
         WriteFile(f.File("path"), c);
         fs::permissions(f.File("path"), fs::perms::owner_read | fs::perms::group_read);
         return true;
     },
     "read-only", nullptr},
    {"ALinkedFolderWithDotDotLeadsWhereTheKernelGoes",
     [](const TempFolder& f, const std::string&) {
         LinkedFolder(f);
         WriteFile(f.File("path"), kDecoy);
         return true;
     },
     nullptr, "real/path", "dirlink/../path", "path"},
    {"ARelativeLinkInsideALinkedFolderIsReadFromItsFolder",
     [](const TempFolder& f, const std::string&) {
         LinkedFolder(f);
         fs::create_symlink("../target", f.File("real/sub/inner"));
         WriteFile(f.File("target"), kDecoy);
         return true;
     },
     nullptr, "real/target", "dirlink/inner", "target"},
};

// What the path is: its kind, and for a link where it leads.
std::string Shape(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    std::string shape = std::to_string(static_cast<int>(status.type()));
    if (fs::is_symlink(status)) shape += "->" + fs::read_symlink(path, error).string();
    return shape;
}

class PathKinds : public testing::TestWithParam<std::tuple<Writer, PathKind>> {};

TEST_P(PathKinds, AreWrittenAsAFileOrRefusedBeforeAnyWrite)
{
    const auto& [writer, kind] = GetParam();
    TempFolder folder;
    const std::string content = Replaceable(writer);
    if (!kind.make(folder, content)) GTEST_SKIP() << "this system does not let the test make the path";
    const std::string before = Shape(folder.File("path"));
    const bool existed = fs::exists(fs::symlink_status(folder.File("path")));
    const ino_t replaced = kind.written ? Inode(folder.File(kind.written)) : 0;
    // Held open so that its inode number cannot come back for a file the job writes later (the
    // registry is written more than once).
    std::ifstream original;
    if (kind.written) original.open(folder.File(kind.written));

    const Outcome job = Frame(folder, std::string(writer.job) + " " + writer.option + " " + kind.given);
    if (kind.decoy) {
        EXPECT_EQ(FileText(folder.File(kind.decoy)), kDecoy) << "only the file the kernel names is replaced";
    }

    if (existed) {
        EXPECT_EQ(Shape(folder.File("path")), before) << "the path itself stays what it was";
    }
    if (kind.refusal) {
        EXPECT_EQ(job.exitCode, 1) << job.out << job.errors;
        EXPECT_NE(job.errors.find(kind.refusal), std::string::npos) << job.errors;
        EXPECT_EQ(folder.Names(), [&] {
            TempFolder fresh;
            kind.make(fresh, content);
            std::vector<std::string> names = fresh.Names();
            // What the job itself keeps beside the path is the job's, not a write to the path.
            for (const std::string& own : folder.Names())
                if (own == "classes.reg" || own == "classes.reg.lock" || own == "out.txt" || own == "errors.txt")
                    names.push_back(own);
            std::sort(names.begin(), names.end());
            return names;
        }()) << "no file was written beside the path";
        return;
    }
    EXPECT_EQ(job.exitCode, 0) << job.out << job.errors;
    const std::string target = folder.File(kind.written);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << target;
    EXPECT_NE(Inode(target), replaced) << "the file is replaced whole, not written into";
    EXPECT_FALSE(FileText(target).empty());
}

std::string RowName(const testing::TestParamInfo<std::tuple<Writer, PathKind>>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Frame, PathKinds, testing::Combine(testing::ValuesIn(kWriters), testing::ValuesIn(kPathKinds)),
                         RowName);

// ThreadSanitizer's runtime fails before main in a program started under a file-size limit this
// small, so a build under it cannot run the jobs below; every other build does.
bool SanitizerCannotStartUnderAFileLimit()
{
#if defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// A write the system refuses part way, as a full disk does, fails the job and leaves the file as
// it was, with no temporary file beside it.
TEST(FullDisk, AWriteThatFailsFailsTheJob)
{
    if (SanitizerCannotStartUnderAFileLimit()) GTEST_SKIP() << "ThreadSanitizer cannot start under the limit";
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--until class").exitCode, 0);
    const std::string registry = FileText(folder.File("classes.reg"));
    const std::vector<std::string> names = folder.Names();
    // Files of at most 512 bytes: the registry, rewritten as the library is registered, is larger.
    const Outcome job =
        Frame(folder, "--until class", "sh -c 'trap \"\" XFSZ; ulimit -f 1; exec \"$0\" \"$@\"' ");
    EXPECT_EQ(job.exitCode, 1) << job.out << job.errors;
    EXPECT_NE(job.errors.find("cannot write the class registry"), std::string::npos) << job.errors;
    EXPECT_NE(job.errors.find("File too large"), std::string::npos) << job.errors;
    EXPECT_EQ(FileText(folder.File("classes.reg")), registry);
    EXPECT_EQ(folder.Names(), names);
}

// The file-size limit stops each file the frame writes: the job fails with the reason and its
// account, the file is as it was and no temporary file is left. The frame itself keeps the signal
// the limit sends from ending it.
struct LimitRow {
    const char* name;
    const char* job;  // before the option with the path
    const char* option;
    // The limit in blocks of 512 bytes: the class registry, which every job writes again, stays
    // under it, the file does not.
    const char* blocks;
};

const LimitRow kLimits[] = {
    {"Output", "--documentation 3", "--output", "8"},
    {"Registry", "--until class", "--registry", "1"},
    // A project's job changes a value, so that its account has something to say.
    {"Project", "--set descriptor=GB", "--project", "6"},
};

class FileSizeLimit : public testing::TestWithParam<LimitRow> {};

TEST_P(FileSizeLimit, FailsTheJobWithTheReasonAndLeavesTheFile)
{
    if (SanitizerCannotStartUnderAFileLimit()) GTEST_SKIP() << "ThreadSanitizer cannot start under the limit";
    const LimitRow& row = GetParam();
    TempFolder folder;
    const bool project = std::string(row.option) == "--project";
    const std::string job = std::string(row.job) + " " + row.option + " path";
    ASSERT_EQ(Frame(folder, job).exitCode, 0);
    const std::string before = FileText(folder.File("path"));
    const std::vector<std::string> names = folder.Names();
    const Outcome limited =
        Frame(folder, job, "sh -c 'ulimit -f " + std::string(row.blocks) + "; exec \"$0\" \"$@\"' ");
    EXPECT_EQ(limited.exitCode, 1) << limited.out << limited.errors;
    // The user's file is named with the reason, never the temporary file.
    EXPECT_NE(limited.errors.find("path: File too large"), std::string::npos) << limited.errors;
    EXPECT_EQ(limited.errors.find(".tmp"), std::string::npos) << limited.errors;
    if (project) {
        EXPECT_NE(limited.errors.find("the job's account:"), std::string::npos) << limited.errors;
        EXPECT_NE(limited.errors.find("was not saved and keeps what it held before"), std::string::npos)
            << limited.errors;
    }
    EXPECT_EQ(FileText(folder.File("path")), before);
    EXPECT_EQ(folder.Names(), names);
}

INSTANTIATE_TEST_SUITE_P(Frame, FileSizeLimit, testing::ValuesIn(kLimits),
                         [](const testing::TestParamInfo<LimitRow>& info) { return std::string(info.param.name); });

// Every option's file in a missing folder is refused alike: no folder is made for it.
class MissingFolder : public testing::TestWithParam<Writer> {};

TEST_P(MissingFolder, IsRefusedAndNotMade)
{
    const Writer& writer = GetParam();
    TempFolder folder;
    const Outcome job = Frame(folder, std::string(writer.job) + " " + writer.option + " missing/path");
    EXPECT_EQ(job.exitCode, 1) << job.out << job.errors;
    EXPECT_NE(job.errors.find(folder.File("missing")), std::string::npos) << job.errors;
    EXPECT_FALSE(fs::exists(folder.File("missing")));
}

INSTANTIATE_TEST_SUITE_P(Frame, MissingFolder, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

// A registry path that leads to a file that is no registry is refused, and nothing, not even the
// registry's lock, is written beside that file.
TEST(RegistryLink, ToAFileThatIsNoRegistryLeavesNothingBesideIt)
{
    TempFolder folder;
    fs::create_directory(folder.File("store"));
    WriteFile(folder.File("store/notes.txt"), "shopping list\nmilk\n");
    fs::create_symlink("store/notes.txt", folder.File("path"));
    const Outcome job = Frame(folder, "--until class --registry path");
    EXPECT_EQ(job.exitCode, 1) << job.out << job.errors;
    EXPECT_NE(job.errors.find("cannot be read at line 1"), std::string::npos) << job.errors;
    EXPECT_EQ(FileText(folder.File("store/notes.txt")), "shopping list\nmilk\n");
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(folder.File("store"))) beside.push_back(entry.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"notes.txt"});
}

// A new file gets the access the user's file mask leaves, as any file the user makes.
class FileMask : public testing::TestWithParam<Writer> {};

TEST_P(FileMask, GivesANewFileWhatTheMaskLeaves)
{
    const Writer& writer = GetParam();
    TempFolder folder;
    const Outcome job = Frame(folder, std::string(writer.job) + " " + writer.option + " path",
                              "sh -c 'umask 077; exec \"$0\" \"$@\"' ");
    ASSERT_EQ(job.exitCode, 0) << job.errors;
    EXPECT_EQ(fs::status(folder.File("path")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

INSTANTIATE_TEST_SUITE_P(Frame, FileMask, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

// ---- A printout of the device's values -------------------------------------------------------

struct Printout {
    const char* name;
    const char* fault;
    std::vector<const char*> notRead;  // printed as not read, and named by the failed job
    std::vector<const char*> read;     // printed with the device's value
};

// The variables of the printout by name: the display text and whether it is marked as not read.
struct Printed {
    std::string display;
    bool notRead = false;
};

Printed Variable(const std::string& document, const std::string& name)
{
    const std::regex variable("<DocumentVariable fdt:name=\"" + name +
                              "\" fdt:display=\"([^\"]*)\"( fdt:statusFlag=\"invalid\")?");
    std::smatch match;
    if (!std::regex_search(document, match, variable)) return {"(missing)", false};
    return {match[1].str(), match[2].matched};
}

class Printouts : public testing::TestWithParam<Printout> {};

TEST_P(Printouts, HoldOnlyValuesTheDeviceGave)
{
    const Printout& row = GetParam();
    TempFolder folder;
    const Outcome job = Frame(folder, std::string("--documentation 3 --output printout.xml ") + row.fault);
    const std::string document = FileText(folder.File("printout.xml"));
    ASSERT_FALSE(document.empty()) << "the printout is written with its marks\n" << job.errors;
    EXPECT_EQ(job.exitCode, row.notRead.empty() ? 0 : 1) << job.errors;
    for (const char* name : row.notRead) {
        const Printed printed = Variable(document, name);
        EXPECT_TRUE(printed.notRead) << name << " = " << printed.display;
        EXPECT_EQ(printed.display.find_first_of("0123456789"), std::string::npos) << name << " = " << printed.display;
        EXPECT_NE(job.errors.find(std::string("not read from the device, and printed as not read: ")), std::string::npos) << job.errors;
        EXPECT_NE(job.errors.find(name), std::string::npos) << name << "\n" << job.errors;
    }
    for (const char* name : row.read) {
        const Printed printed = Variable(document, name);
        EXPECT_FALSE(printed.notRead) << name;
        EXPECT_NE(printed.display, "(missing)") << name;
    }
}

const Printout kPrintouts[] = {
    {"AllRead", "", {}, {"Alarm 1 set point", "Tag", "Upper trim point"}},
    // The device holds 20, 40 and 60 %LEL: no default of 0.00 is printed as its set points.
    {"AlarmSetPointsRefused",
     "--device-fault 131:16",
     {"Alarm 1 set point", "Alarm 2 set point", "Alarm 3 set point"},
     {"Tag", "Upper trim point"}},
    // The reading ends at the first refusal: what it did not reach is not printed as read either.
    {"TagRefused",
     "--device-fault 13:16",
     {"Tag", "Descriptor", "Upper trim point", "Alarm 1 set point"},
     {"Device ID"}},
};

INSTANTIATE_TEST_SUITE_P(Frame, Printouts, testing::ValuesIn(kPrintouts),
                         [](const testing::TestParamInfo<Printout>& info) { return std::string(info.param.name); });

// ---- A damaged DTM in a project --------------------------------------------------------------

// The project's first DTM stream cut to `keep` bytes, the project's checksum made right again: a
// stream the DTM itself must find damaged.
std::string CutStream(std::string project, std::size_t keep)
{
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(project[at + i]);
        return v;
    };
    const auto put = [](std::string& bytes, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    std::size_t at = 8 + 4 + 4;
    at += 4 + u32(at) + 16;  // the tag, the class id
    const std::uint32_t size = u32(at);
    project.erase(at + 4 + keep, size - keep);
    put(project, at, static_cast<std::uint32_t>(keep));
    return frametest::WithProjectChecksum(project);
}

TEST(DamagedProject, ADtmStreamCutShortIsSaidToBeDamaged)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--until project").exitCode, 0);
    const std::string whole = FileText(folder.File("quillon.qfp"));
    for (const std::size_t keep : {std::size_t{0}, std::size_t{10}, std::size_t{2000}}) {
        const std::string damaged = CutStream(whole, keep);
        WriteFile(folder.File("quillon.qfp"), damaged);
        const Outcome job = Frame(folder, "--until project");
        EXPECT_EQ(job.exitCode, 1) << keep;
        EXPECT_NE(job.errors.find("The stored data of the DTM is damaged or incomplete"), std::string::npos)
            << keep << "\n"
            << job.errors;
        EXPECT_EQ(job.errors.find("Caught standard C++ exception"), std::string::npos) << keep << "\n" << job.errors;
        EXPECT_EQ(FileText(folder.File("quillon.qfp")), damaged) << "the project keeps what it held";
    }
}

// ---- The main job's script -----------------------------------------------------------------

// scripts/run-main.sh against a stand-in frame that keeps the options it was given.
class MainJobScript : public testing::Test {
protected:
    MainJobScript()
    {
        fs::create_directories(folder.File("build/frame"));
        const std::string frame = folder.File("build/frame/quillon-frame");
        WriteFile(frame,
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s ' \"$a\"; done >\"" + folder.File("given") + "\"\n");
        fs::permissions(frame, fs::perms::owner_all);
        WriteFile(folder.File("build/libQuillon.so"), "");
    }
    // The options the frame got after the registry, project and library the script adds.
    std::string Given(const std::string& options)
    {
        const std::string command = "bash " + std::string(QUILLON_SOURCE_DIR) + "/scripts/run-main.sh " +
                                    folder.File("build") + " " + options + " >/dev/null 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << options;
        const std::string given = FileText(folder.File("given"));
        const std::string library = "--register " + folder.File("build/libQuillon.so") + " ";
        const std::size_t after = given.find(library);
        return after == std::string::npos ? given : given.substr(after + library.size());
    }

    TempFolder folder;
};

TEST_F(MainJobScript, RunsTheDayWithoutOptionsAndExactlyTheOptionsGiven)
{
    struct Row {
        const char* options;
        const char* given;
    };
    for (const Row& row : {Row{"", "--day "}, Row{"--list", "--list "}, Row{"--until config", "--until config "},
                           Row{"--user-level observer --list", "--user-level observer --list "},
                           Row{"--day --set tag=TI-101", "--day --set tag=TI-101 "}})
        EXPECT_EQ(Given(row.options), row.given) << row.options;
}

TEST(SetupScriptOptions, SanitizeWithoutAKindIsAUsageError)
{
    TempFolder folder;
    const std::string command = "bash " + std::string(QUILLON_SOURCE_DIR) + "/scripts/setup.sh --sanitize >" +
                                folder.File("out.txt") + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    const std::string out = FileText(folder.File("out.txt"));
    EXPECT_NE(out.find("--sanitize takes address or thread"), std::string::npos) << out;
    EXPECT_EQ(out.find("unbound variable"), std::string::npos) << out;
}

}  // namespace
