// What a job does with the options it is given, against the real DTM and the simulated device: the
// window applies what describes the device and refuses the job's steps, --until refuses the steps
// it stops before, a fault is given once per command and one the device never met is said, a
// method the frame cuts off says why, and a failed transfer's bar stays where the failure met it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

struct JobRow {
    const char* name;
    const char* arguments;
    int exitCode;
    std::vector<const char*> shown;        // in order, in the output
    const char* error;                     // in the error output; null: none expected
    std::vector<const char*> unsaid = {};  // nowhere in the output or the error output
    const char* environment = "";
    // Whether the project file is as a first --upload left it (the job saved nothing).
    bool projectKept = true;
};

void PrintTo(const JobRow& row, std::ostream* out) { *out << row.name; }

// The window's pictures, headless, with the DTM's online control registered.
#define WINDOW                                                                                                    \
    "--gui --register " QUILLON_ONLINE_PATH " --register " QUILLON_OFFLINE_PATH " --register " QUILLON_ABOUT_PATH \
    " --screenshot shots "
#define OFFSCREEN "QT_QPA_PLATFORM=offscreen "

const JobRow kJobRows[] = {
    // The window's device refuses command 0, with which the DTM reads the device's identity: the
    // online control cannot confirm the device and says so, where it said "Connected" before.
    {"TheWindowsDeviceRefusesWhatTheFaultNames",
     WINDOW "--device-fault 0:5",
     0,
     {"the simulated device: it refuses every request of command 0 with response code 5 (--device-fault)",
      "dialog from QUILLON-1: Device identity", "The connected device could not be identified.",
      "function-3.png: Online parameterization is open. The control's status bar: Stand by", "project saved"},
     nullptr,
     {"Connected", "The values were read from the device", "had no effect"},
     OFFSCREEN,
     false},

    {"TheWindowRefusesAJobStep",
     "--gui --set descriptor=X --upload",
     2,
     {},
     "--gui opens the frame's window and runs no job step: it does not run --set and --upload",
     {"project"}},

    {"UntilConfigRefusesAChange",
     "--until config --set descriptor=X",
     2,
     {},
     "--set needs the DTM online, which --until config stops before (--until communication goes online)",
     {"created a"}},

    {"UntilCreateRefusesAMethod",
     "--until create --method AlarmAck",
     2,
     {},
     "--method needs the DTM online, which --until create stops before"},

    // The value would wait for a download in a project the stage never saves: refused before
    // anything is set, the device and the project as they were.
    {"UntilCommunicationRefusesAValueThatWouldWait",
     "--until communication --set descriptor=W",
     1,
     {},
     "--set descriptor would wait in the offline data set for a download, and --until communication stops before "
     "the project that keeps it is saved: nothing changed (add --download, or leave --until out)",
     {"waits in the offline data set", "set descriptor to W"}},

    {"UntilCommunicationTakesAValueItDownloads",
     "--until communication --set descriptor=W --download --answer buttonOk",
     0,
     {"set descriptor to W in the offline data set", "descriptor went to the device with the download",
      "stopped as asked"},
     nullptr},

    {"TwoFaultsForOneCommandAreRefused",
     "--upload --device-fault 13:5 --device-fault 13:8",
     2,
     {},
     "--device-fault gives command 13 twice (13:5 and 13:8): the device refuses a command with one response code",
     {"refuses every request"}},

    {"AFaultTheDeviceNeverMetIsSaid",
     "--upload --device-fault 42:6",
     0,
     {"it refuses every request of command 42 with response code 6 (--device-fault)", "upload from the device finished",
      "--device-fault 42:6 had no effect: the device received no command 42", "done"},
     nullptr,
     {},
     "",
     false},

    // The DTM reads tag, descriptor and date with command 13 late in the upload: the bar stays
    // where the refusal met it, and the job fails naming it.
    {"AFailedUploadsBarStaysWhereTheFailureMetIt",
     "--upload --device-fault 13:5",
     1,
     {"% Upload from the device", "OnUploadFinished upload-QUILLON-1 failed"},
     "the DTM reports the upload failed",
     {"100% Upload from the device", "had no effect"}},

    // The method waits out a busy device on its own, longer than the time-out: the frame cuts it
    // off saying so.
    {"AMethodCutOffWhileTheDeviceIsBusySaysSo",
     "--method AlarmAck --device-fault 185:32 --timeout 2000",
     1,
     {"method AlarmAck (",
      "method AlarmAck neither showed a page nor ended within the time-out (--timeout 2000 ms) while the device "
      "answered busy (",
      "a longer --timeout gives it that time); the frame cancelled it", "OnPreparedToRelease QUILLON-1"},
     "method AlarmAck did not do its work: it was cancelled"},

    // Under a time-out longer than the job's time the method is cancelled while the job's time
    // leaves room for its end and the DTM's release; the job fails saying so, the DTM released.
    {"AMethodStillRunningAsTheJobsTimeEndsIsCancelledAndTheDtmReleased",
     "--method AlarmAck --device-fault 185:32 --timeout 20000 --job-timeout 24000",
     1,
     {"method AlarmAck was still running when the job's time (--job-timeout 24000 ms) was nearly out; the frame "
      "cancelled it",
      "OnPreparedToRelease QUILLON-1"},
     // The cancel or the closed channel ends the method first: its busy device's next try is turned
     // away once the job's time has stopped the job, and either way it did not do its work.
     "method AlarmAck (IMethodInteraction): method AlarmAck did not do its work: it ",
     {"did not finish within", "cannot be closed"}},
};

class JobOptions : public ::testing::TestWithParam<JobRow> {};

TEST_P(JobOptions, SaysWhatItDoesWithTheOptions)
{
    const JobRow& row = GetParam();
    TempFolder folder;
    const Outcome first = Frame(folder, "--upload");
    ASSERT_EQ(first.exitCode, 0) << first.errors << first.out;
    const std::string before = FileText(folder.File("quillon.qfp"));

    const Outcome run = Frame(folder, row.arguments, row.environment);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.errors << run.out;
    frametest::ExpectInOrder(run, row.shown);
    if (row.error) {
        EXPECT_NE(run.errors.find(row.error), std::string::npos) << row.error << "\n" << run.errors;
    } else {
        EXPECT_EQ(run.errors.find("quillon-frame:"), std::string::npos) << run.errors;
    }
    for (const char* part : row.unsaid)
        EXPECT_EQ((run.out + run.errors).find(part), std::string::npos) << part << "\n" << run.out << run.errors;
    if (row.projectKept) {
        EXPECT_EQ(FileText(folder.File("quillon.qfp")), before) << "the project stays as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, JobOptions, ::testing::ValuesIn(kJobRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
