// quillon-frame's libraries as a user's tools see them, run as a user runs it: under a plain
// `gdb -batch -ex run` each job runs to its end, a breakpoint in the DTM library is hit and its
// backtrace names the DTM's functions and source lines, and gdb's list of libraries names the DTM
// library by its real path however --register names it; a library that finds its helper beside it
// through its run path ($ORIGIN) is registered, and one that cannot load says why; a library named
// in the form of the writer's temporaries is refused before it is loaded, and one a registry names
// already is kept by the save's sweep.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/FileReplace.h"
#include "tests/frame/FrameRun.h"

namespace loadertest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Frame;
using frametest::InFolder;
using frametest::Outcome;
using frametest::TempFolder;

using frametest::Said;

// Why gdb cannot be used here; empty when it can.
std::string WhyNoDebugger()
{
    return std::system("command -v gdb >/dev/null 2>&1") == 0 ? std::string()
                                                              : "gdb is not installed (scripts/setup.sh installs it)";
}

// A job run under `gdb -q -batch` with its commands (each an -ex, "run" among them), bounded: a
// debugger that hangs is ended after four minutes, and the row fails.
Outcome UnderGdb(const TempFolder& folder, const std::string& commands, const std::string& arguments,
                 const std::string& environment = "", const std::string& library = QUILLON_LIBRARY_PATH)
{
    // LeakSanitizer cannot look at a process a debugger traces, and would end the job with an error
    // in the sanitizer build; elsewhere the setting is read by nothing.
    const std::string noLeakCheck = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
    return Frame(folder, arguments,
                 noLeakCheck + environment + "timeout -s KILL 240 gdb -q -batch " + commands + " --args ", library);
}

// ---- Jobs under the debugger ------------------------------------------------------------------

struct GdbRow {
    const char* name;
    const char* arguments;
    const char* environment;
    const char* end;  // gdb's line for the job's end
};

const GdbRow kJobs[] = {
    {"Upload", "--upload", "", " exited normally]"},
    {"List", "--list", "", " exited normally]"},
    {"Window", "--gui --screenshot shots", "QT_QPA_PLATFORM=offscreen ", "[Inferior 1 (process "},
};

class UnderTheDebugger : public testing::TestWithParam<GdbRow> {};

// The job runs to its end as it does without the debugger, and gdb reads every library's symbols.
TEST_P(UnderTheDebugger, AJobRunsToItsEnd)
{
    const GdbRow& row = GetParam();
    if (const std::string why = WhyNoDebugger(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0) << "the project the job opens";

    const Outcome run = UnderGdb(folder, "-ex run", row.arguments, row.environment);

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find(row.end), std::string::npos) << Said(run);
    EXPECT_NE(run.out.find(" exited "), std::string::npos) << Said(run);
    EXPECT_EQ((run.out + run.errors).find("Could not load shared library symbols"), std::string::npos) << Said(run);
    EXPECT_EQ((run.out + run.errors).find("/proc/self/fd"), std::string::npos) << Said(run);
}

INSTANTIATE_TEST_SUITE_P(Frame, UnderTheDebugger, testing::ValuesIn(kJobs),
                         [](const testing::TestParamInfo<GdbRow>& info) { return std::string(info.param.name); });

// ---- The DTM library by its real path ---------------------------------------------------------

struct NameRow {
    const char* name;
    const char* library;  // as --register names it ("{}" the test's folder, "[L]" the DTM library)
};

const NameRow kNames[] = {
    {"ItsPath", "[L]"},
    {"ALinkToIt", "{}/dtm.so"},
    {"ALinkedFolder", "{}/dtm/libQuillon.so"},
};

class DtmLibraryInGdb : public testing::TestWithParam<NameRow> {};

// However --register names the DTM library, a breakpoint in it is hit, the backtrace names the
// DTM's functions with their source lines, and gdb's list names the library by its real path.
TEST_P(DtmLibraryInGdb, IsNamedByItsRealPathAndItsSourceLines)
{
    if (const std::string why = WhyNoDebugger(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const fs::path library = QUILLON_LIBRARY_PATH;
    fs::create_symlink(library, folder.File("dtm.so"));
    fs::create_symlink(library.parent_path(), folder.File("dtm"));
    std::string named = InFolder(GetParam().library, folder);
    if (named == "[L]") named = library.string();
    const std::string real = fs::canonical(library).string();

    const Outcome run = UnderGdb(folder,
                                 "-ex 'set breakpoint pending on' -ex 'break CDTMBase::Initialize' "
                                 "-ex 'set confirm off' -ex 'set pagination off' -ex 'run' -ex 'bt' "
                                 "-ex 'info sharedlibrary' -ex 'kill' -ex 'quit'",
                                 "--upload", "", named);

    EXPECT_NE(run.out.find("Breakpoint 1, CDTMBase::Initialize ("), std::string::npos) << Said(run);
    EXPECT_NE(run.out.find(" in CDTMCoreImpl::Initialize ("), std::string::npos) << "its caller\n" << Said(run);
    EXPECT_NE(run.out.find("dtm/device/DTMCoreImpl.cpp:"), std::string::npos) << "its source line\n" << Said(run);
    EXPECT_NE(run.out.find(" " + real + "\n"), std::string::npos) << "gdb's list names " << real << "\n" << Said(run);
    EXPECT_EQ((run.out + run.errors).find("/proc/self/fd"), std::string::npos) << Said(run);
    EXPECT_EQ((run.out + run.errors).find("Could not load shared library symbols"), std::string::npos) << Said(run);
}

INSTANTIATE_TEST_SUITE_P(Frame, DtmLibraryInGdb, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

// ---- A helper beside the library --------------------------------------------------------------

// A library shipped with its helper beside it is registered; without the helper the job says which
// library it needs and where it was looked for.
TEST(LibraryWithAHelper, IsRegisteredAndWithoutItTheJobSaysWhy)
{
    TempFolder folder;
    fs::create_directory(folder.File("L"));
    fs::copy_file(ORIGIN_LIBRARY_PATH, folder.File("L/libmain.so"));
    fs::copy_file(ORIGIN_DEPENDENCY_PATH, folder.File("L/libquillon_origin_dependency.so"));

    const Outcome registered = Frame(folder, "--register " + folder.File("L/libmain.so") + " --upload");
    EXPECT_EQ(registered.exitCode, 0) << Said(registered);
    EXPECT_NE(registered.out.find("registered the DTM library " + folder.File("L/libmain.so")), std::string::npos)
        << Said(registered);

    fs::remove(folder.File("L/libquillon_origin_dependency.so"));
    const Outcome refused = Frame(folder, "--register " + folder.File("L/libmain.so") + " --upload");
    EXPECT_EQ(refused.exitCode, 1) << Said(refused);
    EXPECT_NE(refused.errors.find("cannot load the library " + folder.File("L/libmain.so") +
                                  ": it needs the library libquillon_origin_dependency.so, which is neither beside "
                                  "it where its run path looks ($ORIGIN) nor where the system keeps its libraries"),
              std::string::npos)
        << Said(refused);
}

// ---- The temporaries' form --------------------------------------------------------------------

// The writer's temporary of the file `file` in the folder.
std::string TemporaryOf(const TempFolder& folder, const std::string& file)
{
    return folder.File(ShortNameOf(file) + "-0123456789abcdef.tmp");
}

struct FormRow {
    const char* name;
    const char* besideFile;  // the file whose temporary's form the library's name has
    bool throughLink;        // --register names a link to it
};

const FormRow kForms[] = {
    {"TheRegistrysForm", "classes.reg", false},
    {"TheProjectsForm", "quillon.qfp", false},
    {"ALinkToTheRegistrysForm", "classes.reg", true},
};

class LibraryInATemporarysForm : public testing::TestWithParam<FormRow> {};

// Refused before it is loaded, with the reason; the file stays, and the next job runs.
TEST_P(LibraryInATemporarysForm, IsRefusedUpFrontAndStays)
{
    const FormRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string library = TemporaryOf(folder, row.besideFile);
    fs::copy_file(QUILLON_LIBRARY_PATH, library);
    if (row.throughLink) fs::create_symlink(library, folder.File("dtm.so"));
    const std::string named = row.throughLink ? folder.File("dtm.so") : library;

    const Outcome run = Frame(folder, "--register " + named + " --upload");

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    const std::string subject = row.throughLink ? "it leads to " + library + ", whose name" : "its name";
    EXPECT_NE(run.errors.find("cannot load the library " + named + ": " + subject +
                              " has the form of the temporary files the frame writes beside a file it saves"),
              std::string::npos)
        << Said(run);
    EXPECT_TRUE(fs::exists(library));
    EXPECT_EQ(FileText(folder.File("classes.reg")).find(library), std::string::npos) << "nothing registered";
    EXPECT_EQ(Frame(folder, "--upload").exitCode, 0);
    EXPECT_TRUE(fs::exists(library));
}

INSTANTIATE_TEST_SUITE_P(Frame, LibraryInATemporarysForm, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormRow>& info) { return std::string(info.param.name); });

// A library a registry names already, in the form of the registry's or the project's temporaries,
// is no killed save's leftover: the saves of the registry and the project keep it.
TEST(LibraryRegisteredBefore, IsKeptByTheSavesSweeps)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string besideRegistry = TemporaryOf(folder, "classes.reg");
    const std::string besideProject = TemporaryOf(folder, "quillon.qfp");
    fs::copy_file(QUILLON_LIBRARY_PATH, besideRegistry);
    fs::copy_file(QUILLON_LIBRARY_PATH, besideProject);
    std::string registry = FileText(folder.File("classes.reg"));
    registry += "[CLSID\\\\{0B8F2D6A-1C3E-4F5A-9B7D-2E4F6A8C0D1E}\\\\InprocServer32]\n@=" + besideRegistry +
                "\n[CLSID\\\\{0B8F2D6A-1C3E-4F5A-9B7D-2E4F6A8C0D1F}\\\\InprocServer32]\n@=" + besideProject + "\n";
    frametest::WriteFile(folder.File("classes.reg"), registry);

    // Each job registers the DTM library again, and saves the project.
    const Outcome run = Frame(folder, "--upload");

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("upload from the device finished"), std::string::npos) << Said(run);
    EXPECT_TRUE(fs::exists(besideRegistry));
    EXPECT_TRUE(fs::exists(besideProject));
}

}  // namespace
}  // namespace loadertest
