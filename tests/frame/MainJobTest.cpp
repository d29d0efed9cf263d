// The main job and the quillon-frame program, run against a small DTM library of the tests:
// registration, creation through the class registry, the lifecycle, the dialogs answered from
// the command line, the project saved and reloaded, and the exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "frame/CommandLine.h"
#include "frame/ConsoleReport.h"
#include "frame/MainJob.h"
#include "frame/Project.h"
#include "platform/com/Bstr.h"
#include "platform/win32/Library.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/TestDtmServerApi.h"

namespace {
using frame::FrameOptions;
using frametest::TempFolder;
using frametest::FileText;
using namespace std::chrono_literals;

// Keeps the process's class registry variable as it was.
class RegistryVariable {
public:
    RegistryVariable()
    {
        // The value is copied into a string because the pointer from getenv may not survive a
        // later change of the environment. A variable that was not set leaves previous_ empty,
        // which is distinct from one set to an empty text.
        if (const char* value = std::getenv("QUILLON_CLASS_REGISTRY")) previous_ = value;
    }
    ~RegistryVariable()
    {
        // A null value removes the variable, so one that was unset before the test is unset again
        // after it.
        SetEnvironmentVariableW(L"QUILLON_CLASS_REGISTRY", previous_ ? Utf8ToWide(*previous_).c_str() : nullptr);
    }

private:
    std::optional<std::string> previous_;
};

// The fixture gives each test its own folder and a set of options with which a run succeeds; a
// test changes what it is about and calls Run(). The two output streams collect over several runs,
// so a test that judges a later run by itself clears them with str("") first.
class MainJob : public ::testing::Test {
protected:
    MainJob()
    {
        // This folder stays empty: it is what the row "an empty schema folder" points at. The
        // options below use the real schemas.
        std::filesystem::create_directory(folder.File("schemas"));
        options.registerLibraries = {TEST_DTM_PATH};
        // Registry and project lie in the test's own folder, so the tests share no registration
        // and no saved DTM with one another.
        options.registryFile = folder.File("classes.reg");
        options.progId = "QuillonFrame.TestDtm";
        options.projectFile = folder.File("plant.qfp");
        options.schemaFolder = std::string(FRAME_SCHEMAS) + "/FDT1.2.1";
        options.timeout = 5000ms;
    }
    // The typed text gets a new input stream at each call, so a second run in the same test reads
    // it from its start again.
    int Run()
    {
        std::istringstream in(typed);
        return frame::RunMainJob(options, out, errors, in);
    }
    // Reads the project back from disk, so a test sees what was really saved and not what the job
    // held in memory. The stored bytes come back as text; a project without QUILLON-1 gives "(no
    // entry)", which matches no expected value and shows up plainly in the failure message.
    std::string Stream()
    {
        const frame::Project project = frame::Project::LoadFrom(Utf8ToWide(options.projectFile));
        const frame::ProjectEntry* entry = project.Find(L"QUILLON-1");
        if (!entry) return "(no entry)";
        // An EXPECT, since the ASSERT macros return without a value and cannot stand in a method
        // that returns a string.
        EXPECT_EQ(entry->classId, CLSID_TestDtm);
        return std::string(entry->stream.begin(), entry->stream.end());
    }

    // Declared first, so it is constructed before the other members and destroyed after them: the
    // variable is put back last.
    RegistryVariable keep;
    TempFolder folder;
    FrameOptions options;
    std::string typed;
    std::ostringstream out, errors;
};

TEST_F(MainJob, RunsTheDtmThroughItsLifeAndKeepsItInTheProject)
{
    ASSERT_EQ(Run(), 0) << errors.str();
    const std::string shown = out.str();
    // Each part is looked for in the whole output, so this loop proves that the parts were shown,
    // not the order they came in.
    for (const char* part : {"registered the DTM library", "'QUILLON GAS DETECTOR' at short address 0",
                             "expanded device type E4A1, device id 3A7C21", "gas reading", "created a QuillonFrame.TestDtm DTM as QUILLON-1",
                             "DTM: Test DTM 1 by Frame tests", "device type: Test device 1 by Frame tests",
                             "functions:", "dialog from QUILLON-1: Test DTM", "Go on?", "DTM saved",
                             "project saved", "DTM reloaded from the project", "done"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << " in\n" << shown;
    EXPECT_EQ(errors.str(), "");
    // The test DTM's data is a trail: "new" from its creation, then "|" and the button for the
    // question it asked. With no answer given, the button is buttonNo.
    EXPECT_EQ(Stream(), "new|buttonNo") << "the question got its default button";
    EXPECT_TRUE(std::filesystem::exists(options.registryFile));
}

TEST_F(MainJob, ASecondRunOpensTheProjectsDtmFromItsStoredData)
{
    ASSERT_EQ(Run(), 0) << errors.str();
    // Only the second run's output may count below, as the first one did print "created a".
    out.str("");
    // An answer other than the default makes the second run's entry in the trail differ from the
    // first's.
    options.dialogAnswers = {"buttonYes"};
    ASSERT_EQ(Run(), 0) << errors.str();
    EXPECT_NE(out.str().find("opened the project's DTM QUILLON-1 (QuillonFrame.TestDtm"), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("created a"), std::string::npos) << out.str();
    EXPECT_EQ(Stream(), "new|buttonNo|buttonYes") << "the stored DTM goes on where it was";
}

struct AnswerCase {
    const char* what;
    std::vector<std::string> answers;
    bool ask;
    const char* typed;
    const char* kept;
};

// The question offers Yes and No, with No as its default. Typing 1 picks Yes, the first button. In
// the third row the scripted buttonNo settles the one question, so the typed 1 does not count; in
// the last, buttonCancel is not on offer and the default stands.
const AnswerCase kAnswers[] = {
    {"scripted by option", {"buttonYes"}, false, "", "new|buttonYes"},
    {"asked on the terminal", {}, true, "1\n", "new|buttonYes"},
    {"script first, then the terminal", {"buttonNo"}, true, "1\n", "new|buttonNo"},
    {"a button the dialog does not show", {"buttonCancel"}, false, "", "new|buttonNo"},
};

TEST_F(MainJob, DialogsAreAnsweredFromTheCommandLine)
{
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.what);
        // Left in place, the file would make the second row go on from the first row's DTM and end
        // with "new|buttonYes|buttonYes".
        std::filesystem::remove(options.projectFile);  // each case's DTM is a new one
        options.dialogAnswers = c.answers;
        options.askDialogs = c.ask;
        typed = c.typed;
        ASSERT_EQ(Run(), 0) << errors.str();
        EXPECT_EQ(Stream(), c.kept);
    }
}

// One stage to stop at, with the texts expected for it; release is what follows "stopped as asked;
// " in the output.
struct StageCase {
    frame::JobStage until;
    const char* lastShown;  // what the job shows last before it stops
    const char* release;
};

// Whether the DTM can be released hangs on its state and not on how far the job came: it cannot be
// after Create (NewCreated), can after Environment, cannot after DeviceType (Running), and can
// again after Config.
const StageCase kStages[] = {
    {frame::JobStage::Class, "the class registry finds QuillonFrame.TestDtm in /", "no DTM was created"},
    {frame::JobStage::Create, "created a QuillonFrame.TestDtm DTM", "a DTM in state NewCreated cannot be released"},
    {frame::JobStage::Environment, "DTM information:", "the DTM is released"},
    {frame::JobStage::DeviceType, "DTM information:", "a DTM in state Running cannot be released"},
    {frame::JobStage::Config, "functions:", "the DTM is released"},
    {frame::JobStage::Communication, "OnPreparedToReleaseCommunication", "the DTM is released"},
};

TEST_F(MainJob, TheDaySaysWhatADtmWithoutTheInterfacesCannotDo)
{
    // The three options ask for work that needs optional interfaces. A missing interface costs a
    // line in the output and not the job, which still reaches "done" and exit code 0.
    options.day = options.upload = options.download = true;
    options.timeout = 500ms;  // the test DTM does not go online
    ASSERT_EQ(Run(), 0) << errors.str() << out.str();
    const std::string shown = out.str();
    for (const char* part : {"the DTM offers no IDtmDocumentation: no documentation",
                             "the DTM offers no IDtmOnlineParameter: no upload or download",
                             "the DTM offers no IDtmParameter: no parameter document",
                             "the device after the day's transfers:", "'QUILLON GAS DETECTOR'", "done"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << " in\n" << shown;
}

TEST_F(MainJob, TheJobStopsWhereItIsAsked)
{
    for (const StageCase& c : kStages) {
        out.str("");
        options.until = c.until;
        ASSERT_EQ(Run(), 0) << errors.str();
        const std::string shown = out.str();
        EXPECT_NE(shown.find(c.lastShown), std::string::npos) << shown;
        EXPECT_NE(shown.find("stopped as asked; " + std::string(c.release)), std::string::npos) << shown;
        EXPECT_EQ(shown.find("project saved"), std::string::npos) << shown;
        // As no row leaves a project behind, each row starts with a new DTM and the loop has no
        // file to remove.
        EXPECT_FALSE(std::filesystem::exists(options.projectFile));
    }
}

// An option without effect is no failure: the notices go to the normal output and the exit code
// stays 0.
TEST_F(MainJob, OptionsWithNothingToActOnAreSaid)
{
    options.wireTime = true;
    options.noAnswerTimeout = std::chrono::milliseconds(300);
    options.dialogAnswers = {"buttonYes", "buttonNo", "buttonOk"};
    ASSERT_EQ(Run(), 0) << errors.str();
    const std::string shown = out.str();
    for (const char* said : {"--wire-time had no effect: the HART channel carried no transaction",
                             "--no-answer-timeout had no effect", "1 --answer button left unused: no dialog asked for it"})
        EXPECT_NE(shown.find(said), std::string::npos) << said << " in\n" << shown;
}

// A question the user answers is shown whole: on a line of its own below the DTM's open
// progress bar, and under --quiet too once --ask asks it there.
TEST_F(MainJob, TheQuestionAskedIsShownWhole)
{
    // The test DTM is loaded into this process, so the variable reaches it through the process's
    // environment. Both exit codes are kept and judged after unsetenv, so that no check can leave
    // the variable set for later tests.
    setenv("QUILLON_FRAME_TEST_DTM_ASKS_DURING_PROGRESS", "1", 1);
    options.terminal = true;
    const int onTerminal = Run();
    const std::string terminal = out.str();
    out.str("");
    // Without the old project the quiet run creates a new DTM, and the "new|buttonYes" checked at
    // the end is that run's alone.
    std::filesystem::remove(options.projectFile);
    options.quiet = true;
    options.askDialogs = true;
    typed = "1\n";
    const int quiet = Run();
    unsetenv("QUILLON_FRAME_TEST_DTM_ASKS_DURING_PROGRESS");
    EXPECT_EQ(onTerminal, 0) << errors.str();
    // The escape sequence clears the rest of the bar's line. The line break after it is the point
    // of the check: without it the dialog's text would run on behind the bar.
    EXPECT_NE(terminal.find(frame::ProgressBar(40) + " Configuring\x1b[K\ndialog from QUILLON-1: Test DTM"),
              std::string::npos)
        << terminal;
    EXPECT_EQ(quiet, 0) << errors.str();
    for (const char* part : {"dialog from QUILLON-1: Test DTM", "Go on?", "[1] Yes", "-> Yes"})
        EXPECT_NE(out.str().find(part), std::string::npos) << part << " in\n" << out.str();
    EXPECT_EQ(out.str().find("project saved"), std::string::npos) << "quiet shows only what it asks";
    EXPECT_EQ(Stream(), "new|buttonYes");
}

// The DTM asks its question here too, but without askDialogs it gets its default button and
// nothing of it is printed.
TEST_F(MainJob, QuietRunsPrintOnlyErrors)
{
    options.quiet = true;
    ASSERT_EQ(Run(), 0) << errors.str();
    EXPECT_EQ(out.str(), "");
}

// One way to make the job fail: change spoils the options, with the test's folder at hand for
// paths, and message is a part of the error expected.
struct FailureCase {
    const char* what;
    std::function<void(FrameOptions&, const TempFolder&)> change;
    const char* message;
};

const FailureCase kFailures[] = {
    {"an unknown class", [](FrameOptions& o, const TempFolder&) { o.progId = "Nobody.DTM"; },
     "finding the DTM class: the DTM class Nobody.DTM is not registered"},
    {"a library that is not there",
     [](FrameOptions& o, const TempFolder& f) { o.registerLibraries = {f.File("libMissing.so")}; },
     "cannot load the library"},
    {"a project in a missing folder",
     [](FrameOptions& o, const TempFolder& f) { o.projectFile = f.File("missing/plant.qfp"); },
     "missing does not exist"},
    {"a missing schema folder", [](FrameOptions& o, const TempFolder& f) { o.schemaFolder = f.File("nowhere"); },
     "schema folder: no schema folder"},
    {"an empty schema folder", [](FrameOptions& o, const TempFolder& f) { o.schemaFolder = f.File("schemas"); },
     "lacks DTMAuditTrailSchema.xml, DTMDeviceListSchema.xml"},
    {"a schema folder without one schema",
     [](FrameOptions& o, const TempFolder& f) {
         // Copying a folder without options creates the target and takes the files directly in it,
         // not its subfolders. With one schema then removed, the error must name just that one.
         std::filesystem::copy(o.schemaFolder, f.File("partial"));
         std::filesystem::remove(f.File("partial/FDTUserInformationSchema.xml"));
         o.schemaFolder = f.File("partial");
     },
     "partial/ lacks FDTUserInformationSchema.xml"},
};

TEST_F(MainJob, FailuresEndWithExitCodeOneAndName)
{
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.what);
        // The options are restored at the end of each round, so one row's damage does not reach
        // the next. The checks between are EXPECTs, which let the round run on to that point even
        // when they fail.
        FrameOptions keepOptions = options;
        c.change(options, folder);
        // Cleared so that a message left by an earlier row cannot satisfy this one.
        errors.str("");
        EXPECT_EQ(Run(), 1);
        EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
        options = keepOptions;
    }
}

TEST_F(MainJob, ADamagedProjectIsNotOverwrittenByAFailedRun)
{
    ASSERT_EQ(Run(), 0) << errors.str();
    const std::string saved = Stream();
    // The second run fails while it looks for the class, with a good project already on disk.
    // Stream() then checks the entry's class id as well as its data.
    options.progId = "Nobody.DTM";
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Stream(), saved) << "the previous project stays";
}

TEST_F(MainJob, ADataSetTheDtmAsksToSaveWhileItIsReleasedReachesTheProject)
{
    setenv("QUILLON_FRAME_TEST_DTM_SAVES_ON_RELEASE", "1", 1);
    const int exitCode = Run();
    unsetenv("QUILLON_FRAME_TEST_DTM_SAVES_ON_RELEASE");
    EXPECT_EQ(exitCode, 0) << errors.str();
    const std::string saved = Stream();
    // The DTM adds "|released" only when it is being released, so finding it in the file shows
    // that data arriving that late is still saved.
    EXPECT_NE(saved.find("|released"), std::string::npos) << saved;
}

TEST_F(MainJob, ADialogAfterAFailedStepIsStillAnswered)
{
    // The DTM is left unreleased after its configuration failed; its question arrives while the
    // frame closes its channel.
    setenv("QUILLON_FRAME_TEST_DTM_ASKS_LATE", "1", 1);
    // Yes is not the default, so "-> Yes" in the output proves that the scripted answer was used,
    // even after the failure.
    options.dialogAnswers = {"buttonYes"};
    const int exitCode = Run();
    unsetenv("QUILLON_FRAME_TEST_DTM_ASKS_LATE");
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(errors.str().find("IDtm::Config: IDtm::Config failed"), std::string::npos) << errors.str();
    EXPECT_NE(out.str().find("dialog from QUILLON-1: Test DTM"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("-> Yes"), std::string::npos) << out.str();
}

// The program itself, as the main job runs it.
// Runs the program with the arguments (and the environment settings, "NAME=value ...").
int Program(const std::string& arguments, const TempFolder& folder, const std::string& environment = "")
{
    // The settings stand before the program's path, where the shell applies them to that one
    // command and leaves the test's own environment alone. Each call overwrites out.txt and
    // errors.txt, so they must be read before the next call. With /dev/null as input, a read meets
    // the end at once instead of waiting.
    const std::string command = environment + " " + QUILLON_FRAME_PATH + " " + arguments + " >" + folder.File("out.txt") +
                                " 2>" + folder.File("errors.txt") + " </dev/null";
    const int status = std::system(command.c_str());
    // system() returns a wait status and not the exit code itself: on Linux, exit code 2 arrives
    // as 512. A program ended by a signal gives -1, which no test expects, so a crash cannot pass
    // for a failure with code 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(MainJob, TheProgramsExitCodes)
{
    const std::string run = "--register " + std::string(TEST_DTM_PATH) + " --registry " + folder.File("p.reg") +
                            " --progid QuillonFrame.TestDtm --project " + folder.File("p.qfp") +
                            " --answer buttonYes";  // the schemas beside the program
    EXPECT_EQ(Program("--help", folder), 0);
    EXPECT_NE(FileText(folder.File("out.txt")).find("Usage: quillon-frame"), std::string::npos);
    // A wrong command line ends with 2, which sets it apart from a job that failed, with 1.
    EXPECT_EQ(Program("--frobnicate", folder), 2);
    EXPECT_NE(FileText(folder.File("errors.txt")).find("unknown option --frobnicate"), std::string::npos);
    EXPECT_EQ(Program(run, folder), 0) << FileText(folder.File("errors.txt"));
    EXPECT_NE(FileText(folder.File("out.txt")).find("schemas/FDT1.2.1/"), std::string::npos);
    // The same project is used again, now with the other schema set; the folder named in the
    // output shows which set was chosen.
    EXPECT_EQ(Program(run + " --fdt 1.2", folder), 0) << FileText(folder.File("errors.txt"));
    EXPECT_NE(FileText(folder.File("out.txt")).find("schemas/FDT1.2/"), std::string::npos);
    // The arguments now hold --progid twice, and the error shows that the later one counts.
    EXPECT_EQ(Program(run + " --progid Nobody.DTM", folder), 1);
    EXPECT_NE(FileText(folder.File("errors.txt")).find("is not registered"), std::string::npos);
}

TEST_F(MainJob, AStuckDtmDoesNotHangTheProgram)
{
    // The watchdog ends the job with the DTM stuck, or (1 ms) before the device is on the channel.
    for (const std::string timeout : {"300", "1"}) {
        SCOPED_TRACE("--job-timeout " + timeout);
        const std::string run = "--register " + std::string(TEST_DTM_PATH) + " --registry " + folder.File("p.reg") +
                                " --progid QuillonFrame.TestDtm --project " + folder.File("p.qfp") +
                                " --job-timeout " + timeout + " --device-fault 200:5";
        // Exit code 1 also shows that the program ended by itself, since a kill by a signal would
        // give -1.
        EXPECT_EQ(Program(run, folder, "QUILLON_FRAME_TEST_DTM_HANGS=1"), 1);
        const std::string errors = FileText(folder.File("errors.txt"));
        EXPECT_NE(errors.find("the job did not finish within " + timeout + " ms"), std::string::npos) << errors;
        // A fault the device never met is said whatever ends the job, the watchdog too.
        EXPECT_NE(errors.find("--device-fault 200:5 had no effect: the device received no command 200"),
                  std::string::npos)
            << errors;
    }
}

// A job that asked for no change and changed nothing has nothing of its own to account for when the
// watchdog ends it: no heading with nothing under it (the lock file it leaves is said, where it is).
TEST_F(MainJob, AStuckJobThatAskedForNothingSaysNoEmptyAccount)
{
    const std::string run = "--register " + std::string(TEST_DTM_PATH) + " --registry " + folder.File("p.reg") +
                            " --progid QuillonFrame.TestDtm --project " + folder.File("p.qfp") + " --job-timeout 300";
    EXPECT_EQ(Program(run, folder, "QUILLON_FRAME_TEST_DTM_HANGS=1"), 1);
    const std::string errors = FileText(folder.File("errors.txt"));
    EXPECT_NE(errors.find("the job did not finish within 300 ms"), std::string::npos) << errors;
    const std::string heading = "the job's account:\n";
    // The heading may be absent. Where it stands, an indented entry must follow: the next two
    // characters are spaces. If the text ends right after the heading, compare() finds less than
    // two characters, returns nonzero, and the check fails as it should.
    if (const std::size_t at = errors.find(heading); at != std::string::npos) {
        EXPECT_EQ(errors.compare(at + heading.size(), 2, "  "), 0) << errors;
    }
}

}  // namespace
