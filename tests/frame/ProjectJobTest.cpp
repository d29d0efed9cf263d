// quillon-frame as a user runs it on files they care about: the project and the class registry
// met on disk (kept, damaged, foreign, linked, shared by jobs at once), each case one row.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/Project.h"
#include "frame/ProjectFile.h"
#include "platform/com/Bstr.h"
#include "platform/win32/FileLock.h"
#include "platform/win32/FileReplace.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/TestDtmServerApi.h"

namespace {
using frametest::TempFolder;
using frametest::FileText;
using frametest::WriteFile;
namespace fs = std::filesystem;

// A project of one DTM, "FIRST", as an earlier job left it.
std::string ProjectBytes()
{
    frame::Project project;
    project.Put({L"FIRST", CLSID_TestDtm, {'n', 'e', 'w', '|', 'b', 'u', 't', 't', 'o', 'n', 'Y', 'e', 's'}});
    const frame::ByteVector bytes = project.Serialize();
    return std::string(bytes.begin(), bytes.end());
}

// What is at a path: its kind and, for a file, its bytes (links are not followed).
std::string Shape(const std::string& path)
{
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(path, ignored);
    std::string shape = std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::regular) shape += ":" + FileText(path);
    if (status.type() == fs::file_type::symlink) shape += "->" + fs::read_symlink(path, ignored).string();
    return shape;
}

std::vector<std::wstring> StoredTags(const std::string& project)
{
    std::vector<std::wstring> tags;
    const frame::Project read = frame::Project::LoadFrom(Utf8ToWide(project));
    for (const frame::ProjectEntry& entry : read.Entries())
        tags.push_back(entry.tag);
    return tags;
}

struct Job {
    int exitCode = -1;
    std::string errors;
};

// Runs one job per tag, all at once, on the project (from the folder, so relative paths are the
// folder's); the jobs use the tests' DTM library, registered anew by each.
std::vector<Job> RunJobs(const TempFolder& folder, const std::string& project, const std::vector<std::string>& tags,
                         const std::string& options = "")
{
    std::string script = "cd " + folder.Path() + " && { ";
    for (const std::string& tag : tags) {
        script += "( " + std::string(QUILLON_FRAME_PATH) + " --register " + TEST_DTM_PATH +
                  " --registry classes.reg --progid QuillonFrame.TestDtm --answer buttonYes --job-timeout 60000"
                  " --project " + project + " --tag " + tag + " " + options + " >out-" + tag + ".txt 2>errors-" + tag +
                  ".txt </dev/null; echo $? >exit-" + tag + ".txt ) & ";
    }
    script += "wait; }";
    std::system(script.c_str());
    std::vector<Job> jobs;
    for (const std::string& tag : tags) {
        const std::string code = FileText(folder.File("exit-" + tag + ".txt"));
        jobs.push_back({code.empty() ? -1 : std::stoi(code), FileText(folder.File("errors-" + tag + ".txt"))});
    }
    return jobs;
}

// Makes what the jobs meet in the folder; gives the --project argument.
using Prepare = std::function<std::string(const TempFolder&)>;

std::string Damaged(const TempFolder& folder, const std::function<void(std::string&)>& damage)
{
    std::string bytes = ProjectBytes();
    damage(bytes);
    WriteFile(folder.File("plant.qfp"), bytes);
    return "plant.qfp";
}

struct ProjectCase {
    const char* name;
    Prepare prepare;
    std::vector<std::string> tags;  // one job per tag, all at once
    const char* refusal;            // none: every job succeeds; else a refused job's message has it
    bool eitherOutcome;             // each job stores its DTM or is refused
    std::vector<std::wstring> stored;  // the tags the project holds at the end (at a link's target)
    const char* options = "";          // more options for every job
};

const ProjectCase kCases[] = {
    {"TwoRunsWithDifferentTagsKeepBoth",
     [](const TempFolder& f) {
         const Job first = RunJobs(f, "plant.qfp", {"ONE"}).front();
         EXPECT_EQ(first.exitCode, 0) << first.errors;
         return std::string("plant.qfp");
     },
     {"TWO"}, nullptr, false, {L"ONE", L"TWO"}},
    {"Truncated", [](const TempFolder& f) { return Damaged(f, [](std::string& b) { b.resize(b.size() - 7); }); },
     {"SECOND"}, "damaged or truncated", false, {}},
    {"FlippedByte", [](const TempFolder& f) { return Damaged(f, [](std::string& b) { b[20] ^= 0x10; }); },
     {"SECOND"}, "damaged", false, {}},
    {"Empty", [](const TempFolder& f) { return Damaged(f, [](std::string& b) { b.clear(); }); }, {"SECOND"},
     "the file is empty", false, {}},
    {"RandomBytes",
     [](const TempFolder& f) {
         return Damaged(f, [](std::string& b) {
             for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 151 + 7) % 256);
         });
     },
     {"SECOND"}, "not a project file", false, {}},
    {"TextFile", [](const TempFolder& f) { return Damaged(f, [](std::string& b) { b = "shopping list\nmilk\n"; }); },
     {"SECOND"}, "not a project file", false, {}},
    {"ReadOnlyFile",
     [](const TempFolder& f) {
         Damaged(f, [](std::string&) {});
         fs::permissions(f.File("plant.qfp"), fs::perms::owner_read | fs::perms::group_read);
         return std::string("plant.qfp");
     },
     {"SECOND"}, "read-only", false, {}},
    {"Directory",
     [](const TempFolder& f) {
         fs::create_directory(f.File("plant.qfp"));
         return std::string("plant.qfp");
     },
     {"SECOND"}, "is a folder", false, {}},
    {"DeviceNode",
     [](const TempFolder& f) {
         // A node of its own where the system lets the test make one; the system's null device
         // otherwise, which a job of a user without those rights could not replace anyway.
         if (::mknod(f.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return f.File("null");
         return std::string("/dev/null");
     },
     {"SECOND"}, "is a device", false, {}},
    {"SymbolicLinkToAProject",
     [](const TempFolder& f) {
         fs::create_directory(f.File("store"));
         WriteFile(f.File("store/real.qfp"), ProjectBytes());
         fs::create_symlink("store/real.qfp", f.File("plant.qfp"));
         return std::string("plant.qfp");
     },
     {"SECOND"}, nullptr, false, {L"FIRST", L"SECOND"}},
    {"TemporariesOfAKilledSaveAreRemoved",
     [](const TempFolder& f) {
         WriteFile(f.File(ShortNameOf("plant.qfp") + "-0123456789abcdef.tmp"), "half a proj");
         // Names no writer of this frame makes: the user's own.
         WriteFile(f.File("plant.qfp.{0B8F2D6A-1C3E-4F5A-9B7D-2E4F6A8C0D1E}.tmp"), "someone else's");
         WriteFile(f.File("plant.qfp.notes.tmp"), "someone else's");
         return Damaged(f, [](std::string&) {});
     },
     {"SECOND"}, nullptr, false, {L"FIRST", L"SECOND"}},
    {"TwoJobsAtOnce", [](const TempFolder&) { return "plant.qfp"; }, {"LEFT", "RIGHT"}, "is in use by quillon-frame process",
     true, {}},
    {"FourJobsAtOnce", [](const TempFolder& f) { return Damaged(f, [](std::string&) {}); }, {"A1", "A2", "A3", "A4"},
     "is in use by quillon-frame process", true, {L"FIRST"}},
    {"AProjectAnotherJobHolds",
     [](const TempFolder& f) {
         // Held by the test for as long as the process lives; each row has a folder of its own.
         static FileLock held;
         EXPECT_EQ(held.Acquire(f.File("plant.qfp.lock"), "quillon-frame process 99 (tag HOLDER)",
                                std::chrono::milliseconds(1000)),
                   FileLock::Result::Taken);
         return Damaged(f, [](std::string&) {});
     },
     {"SECOND"}, "plant.qfp is in use by quillon-frame process 99 (tag HOLDER); gave up after waiting 200 ms", false,
     {}, "--project-wait 200"},
    {"BrokenClassRegistry",
     [](const TempFolder& f) {
         WriteFile(f.File("classes.reg"), "[CLSID\\{1}]\n@=another class\nthis line is not a registry line\n");
         return Damaged(f, [](std::string&) {});
     },
     {"SECOND"}, "classes.reg cannot be read at line 3: the line is neither [key] nor name=value", false, {}},
};

void PrintTo(const ProjectCase& c, std::ostream* out) { *out << c.name; }

class ProjectJob : public ::testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectJob, KeepsRefusesOrSharesTheFilesItMeets)
{
    const ProjectCase& c = GetParam();
    TempFolder folder;
    const std::string project = c.prepare(folder);
    const std::string target = fs::path(project).is_absolute() ? project : folder.File(project);
    // Each job registers the DTM library: a registry that was not there yet may appear.
    const auto shapes = [&] {
        const std::string registry = folder.File("classes.reg");
        return Shape(target) + "|" + Shape(frame::ResolvedFile(target)) + "|" + (fs::exists(registry) ? Shape(registry) : "");
    };
    const bool hadRegistry = fs::exists(folder.File("classes.reg"));
    const std::string before = shapes();
    const fs::file_type kind = fs::symlink_status(target).type();

    const std::vector<Job> jobs = RunJobs(folder, project, c.tags, c.options);

    std::vector<std::wstring> expected = c.stored;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(c.tags[i]);
        if (c.refusal && (!c.eitherOutcome || jobs[i].exitCode != 0)) {
            EXPECT_EQ(jobs[i].exitCode, 1) << jobs[i].errors;
            EXPECT_NE(jobs[i].errors.find(c.refusal), std::string::npos) << jobs[i].errors;
        } else {
            EXPECT_EQ(jobs[i].exitCode, 0) << jobs[i].errors;
            if (c.eitherOutcome) expected.push_back(Utf8ToWide(c.tags[i]));
        }
    }
    if (c.refusal && !c.eitherOutcome) {
        const std::string after = shapes();
        EXPECT_EQ(hadRegistry ? after : after.substr(0, after.rfind('|')), hadRegistry ? before : before.substr(0, before.rfind('|')))
            << "what the job refused stays as it was";
        return;
    }
    if (kind != fs::file_type::not_found) {
        EXPECT_EQ(fs::symlink_status(target).type(), kind) << "a link stays a link";
    }
    std::vector<std::wstring> stored = StoredTags(frame::ResolvedFile(target));
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    for (const std::string& name : folder.Names()) {
        EXPECT_FALSE(IsTemporaryName(name)) << name << " was left behind";
    }
    for (const char* name : {"plant.qfp.notes.tmp", "plant.qfp.{0B8F2D6A-1C3E-4F5A-9B7D-2E4F6A8C0D1E}.tmp"}) {
        if (fs::exists(folder.File(name))) {
            EXPECT_EQ(FileText(folder.File(name)), "someone else's");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ProjectJob, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProjectCase>& row) { return std::string(row.param.name); });

}  // namespace
