// quillon-frame against a device fault, as a user runs it: the job fails with exit code 1 under
// the step that met the fault, with the DTM's own words for it and what the device now holds
// from the job, and the project file stays as it was unless the device confirmed part of the job.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

struct FrameFaultRow {
    const char* name;
    const char* before;               // the job that makes the project
    const char* arguments;
    const char* error;                // in the error output
    std::vector<const char*> unsaid;  // nowhere in the output
    // What the error output says the device now holds from the job; null: it says nothing of it.
    const char* held;
};

// What a refused transfer must not claim.
const std::vector<const char*> kTransferDone = {" succeeded", "from the device finished", "to the device finished",
                                                "went to the device with the download", "project saved"};

void PrintTo(const FrameFaultRow& row, std::ostream* out) { *out << row.name; }

const FrameFaultRow kRows[] = {
    // The device answers its identity command with a refusal: the DTM cannot tell what it is.
    {"AnUnidentifiedDeviceFailsTheListing",
     "",
     "--list --device-fault 0:16",
     "quillon-frame: waiting for the DTM to go online: the DTM did not confirm its device: The connected device "
     "could not be identified.",
     {"parameters of QUILLON-1", "not read from the device"},
     nullptr},
    {"AnUnidentifiedDeviceFailsTheMethod",
     "",
     "--method clear_config_chg_flag --device-fault 0:16",
     "quillon-frame: waiting for the DTM to go online: the DTM did not confirm its device: The connected device "
     "could not be identified.",
     {"method clear_config_chg_flag (", " completed"},
     nullptr},
    {"ADeviceOfAnotherTypeFailsTheMethod",
     "",
     "--method clear_config_chg_flag --device-type 4660",
     "quillon-frame: waiting for the DTM to go online: the DTM did not confirm its device: The connected device is "
     "of another type: expected 228, 161, 3; received 18, 52, 3.",
     {"method clear_config_chg_flag (", " completed"},
     nullptr},
    // The device refuses a transfer at the first parameter of the run or at a later one: the job
    // names the parameter and the device's reason.
    {"ARefusedUploadFailsAtTheFirstRead", "--upload", "--upload --device-fault 13:5",
     "upload of the data set: the DTM reports the upload failed: Error reading the parameter Tag from the device. "
     "HART command 13, transaction 0 answered with response code 5, which the command does not define.",
     kTransferDone, nullptr},
    {"ARefusedUploadFailsAtALaterRead", "--upload", "--upload --device-fault 12:16",
     "upload of the data set: the DTM reports the upload failed: Error reading the parameter Message from the "
     "device. HART command 12, transaction 0 answered with response code 16: Access restricted",
     kTransferDone, nullptr},
    // Nothing reached the device before the refusal: the job names no value as held.
    {"ARefusedDownloadFailsAtTheFirstWrite", "--upload", "--set descriptor=ABC --download --device-fault 18:7",
     "download of the data set: the DTM reports the download failed: Error writing the parameter Tag to the "
     "device. HART command 18, transaction 0 answered with response code 7: In write protect mode",
     kTransferDone, nullptr},
    // The tag command, which carries the descriptor and the date, went through before the refusal:
    // the job's account says what the device now holds, and the project keeps it (AccountTruths).
    {"ARefusedDownloadFailsAtALaterWrite",
     "--upload",
     "--set descriptor=ABC --download --device-fault 17:7",
     "download of the data set: the DTM reports the download failed: Error writing the parameter Message to the "
     "device. HART command 17, transaction 0 answered with response code 7: In write protect mode. The command "
     "carries Message. The download to the device failed.",
     {" succeeded", "from the device finished", "to the device finished", "went to the device with the download"},
     "the device now holds from this job's failed download the values whose write it confirmed: tag = QUILLON1, "
     "date = 2024-03-01, descriptor = ABC"},
};

class FrameFaults : public ::testing::TestWithParam<FrameFaultRow> {};

TEST_P(FrameFaults, TheJobFailsWithTheDtmsReasonAndLeavesTheProject)
{
    const FrameFaultRow& row = GetParam();
    TempFolder folder;
    const Outcome made = Frame(folder, row.before);
    ASSERT_EQ(made.exitCode, 0) << made.errors << made.out;
    const std::string before = FileText(folder.File("quillon.qfp"));
    const Outcome run = Frame(folder, row.arguments);
    EXPECT_EQ(run.exitCode, 1) << run.errors << run.out;
    EXPECT_NE(run.errors.find(row.error), std::string::npos) << row.error << "\n" << run.errors;
    for (const char* part : row.unsaid) EXPECT_EQ(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    if (row.held)
        EXPECT_NE(run.errors.find(row.held), std::string::npos) << row.held << "\n" << run.errors;
    else
        EXPECT_EQ(run.errors.find("now holds"), std::string::npos) << run.errors;
    // A project keeps what the device confirmed of a failed job: it changes only where the device did.
    if (!row.held) {
        EXPECT_EQ(FileText(folder.File("quillon.qfp")), before) << "the project file is left as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameFaults, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FrameFaultRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
