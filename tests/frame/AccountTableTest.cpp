// Each way a job ends accounts for itself from one record: which of the user's changes the device
// now holds, which the project keeps, which wait for a download and which are gone. Each row is a
// sequence of jobs on one project against the real Quillon DTM and the simulated device: a job's
// exit code, its account's lines (in the output after a success, in the error output after a
// failure), the compare lines (what the device holds beside what the DTM shows), and what the
// project holds afterwards (the next job's --list).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

constexpr int kAnyExit = -1;

struct AccountJob {
    std::string arguments;
    int exitCode;                          // kAnyExit: not checked
    std::vector<const char*> shown;        // in order, in the output
    std::vector<const char*> account;      // in order, in the output after a success, else the errors
    std::vector<const char*> absent = {};  // nowhere in the output or the errors
    bool projectUnchanged = false;         // the project file is byte for byte what it was before
    const char* environment = "";
};

struct AccountRow {
    const char* name;
    std::vector<AccountJob> jobs;  // one after the other on one project, the first on a new one
};

void PrintTo(const AccountRow& row, std::ostream* out) { *out << row.name; }

constexpr char kProject[] = "the project ";

const AccountRow kAccountRows[] = {
    // The device refuses the reading's command: no reading is shown as the DTM's, and the refused
    // step fails the day as it fails a listing.
    {"AReadingTheDtmDidNotReadIsNotShown",
     {{"--day --device-fault 1:6",
       1,
       {},
       {"the DTM could not read the gas reading from the device",
        "the job's account:", "the device now holds this job's download: tag = "},
       {"the DTM reads the gas reading as"}}}},
    // A listing the device refuses a read of lists what it could, then fails naming what it did
    // not get; the project stays as it was.
    {"AListingWithARefusedReadFailsAndLeavesTheProject",
     {{"--upload", 0, {"upload from the device finished"}, {}},
      {"--list --device-fault 12:16",
       1,
       {"parameters of QUILLON-1 at user level", "message (Message) = ", "(not read from the device)",
        "device methods of QUILLON-1"},
       {"the device did not give ", "(listed as not read from the device): "},
       {"\ndone\n"},
       true}}},
    // The device took the write (its answer said so) and refused only the read back: the job
    // fails, but does not call the value unwritten, and the project keeps it.
    {"AWriteWhoseReadBackWasRefusedIsKept",
     {{"--set gasTable=2 --device-fault 135:16",
       1,
       {"gasTable: the device holds 2", "(the device took the write; the DTM could not read it back)"},
       {"the device took the write of gasTable = 2: the device confirmed it; its read back was refused (command 135 "
        "answered with response code 16: Access restricted)",
        "keeps gasTable = 2"},
       {"could not write it", "(not changed)"}},
      {"--list", 0, {"gasTable (Gas table) = 2 (Gas table 2)"}, {}}}},
    // The device answers the write with a warning its command's table does not list: HART's class
    // of the code says the device carried the write out, and the DTM and the job say so; the
    // project keeps it.
    {"AWriteAnsweredWithAWarningItsTableLacksIsHeld",
     {{"--set gasTable=2 --device-fault 178:8",
       0,
       {"gasTable: the device holds 2, the DTM shows 2\n"},
       {"HART command 178, transaction 0 answered with response code 8: Warning",
        "the device now holds from this job's single writes: gasTable = 2", "keeps gasTable = 2"},
       {"(not changed)", "does not hold", "reported the write failed"}},
      {"--list", 0, {"gasTable (Gas table) = 2 (Gas table 2)"}, {}}}},
    // A later step fails: what the device confirmed before stays in the account and the project.
    {"AWriteBeforeAFailedMethodIsKept",
     {{"--set gasTable=2 --method AlarmAck --device-fault 185:16",
       1,
       {"gasTable written to the device on its own", "gasTable: the device holds 2, the DTM shows 2"},
       {"the device now holds from this job's single writes: gasTable = 2", "keeps gasTable = 2"}},
      {"--list", 0, {"gasTable (Gas table) = 2 (Gas table 2)"}, {}}}},
    {"AWriteBeforeAFailedDocumentationIsKept",
     {{"--set gasTable=2 --documentation 99",
       1,
       {"gasTable written to the device on its own"},
       {"the device now holds from this job's single writes: gasTable = 2", "keeps gasTable = 2"}},
      {"--list", 0, {"gasTable (Gas table) = 2 (Gas table 2)"}, {}}}},
    // A download the device stops at a later write: the values it confirmed stay on the device,
    // and the project keeps the DTM that wrote them; the value the download did not reach waits.
    {"ADownloadStoppedLaterKeepsWhatTheDeviceConfirmed",
     {{"--upload", 0, {"upload from the device finished"}, {}},
      {"--set descriptor=ABC --download --device-fault 17:7",
       1,
       {"set descriptor to ABC in the offline data set"},
       {"the device now holds from this job's failed download the values whose write it confirmed: tag = "
        "QUILLON1, date = 2024-03-01, descriptor = ABC",
        "keeps descriptor = ABC"}},
      {"--list", 0, {"descriptor (Descriptor) = ABC"}, {}}}},
    // Nothing reached the device: the value set offline is gone with the unsaved project.
    {"ADownloadRefusedAtItsFirstWriteKeepsNothing",
     {{"--upload", 0, {"upload from the device finished"}, {}},
      {"--set descriptor=ABC --download --device-fault 18:7",
       1,
       {},
       {"the device does not hold descriptor = ABC: the download sent it and the device refused it (command 18 "
        "answered with response code 7: In write protect mode)",
        "was not saved and keeps what it held before"},
       {"now holds"},
       true}}},
    // The device answers the download's first write with an error code that command does not
    // define: the DTM tells the controls of no answer for it, so the frame cannot take it for a
    // confirmation; the channel's record shows the device refused it, and the account says so.
    {"ADownloadAnsweredWithAnUndefinedCodeClaimsNothing",
     {{"--upload", 0, {"upload from the device finished"}, {}},
      {"--set descriptor=ABC --download --device-fault 18:65",
       1,
       {},
       {"which the command does not define",
        "the device does not hold descriptor = ABC: the download sent it and the device refused it (command 18 "
        "answered with response code 65: Response code the command does not define)"},
       {"offline data set only", "now holds", "did not confirm its write"},
       true}}},
    // A text is shown and compared as the DTM holds it: its own leading blanks stay.
    {"ATextsLeadingBlanksAreKept",
     {{"--set 'longTag=  lead and trail  '",
       0,
       {"longTag written to the device on its own",
        "longTag: the device holds   lead and trail, the DTM shows   "
        "lead and trail"},
       {"the device now holds from this job's single writes: longTag =   lead and trail"}}}},
    // A value that waited for a download, replaced by an upload, is named.
    {"AnUploadNamesTheWaitingValuesItReplaced",
     {{"--set descriptor=WAITING",
       0,
       {"descriptor waits in the offline data set for a download"},
       {"keeps descriptor = WAITING (waits for a download)"}},
      {"--upload",
       0,
       {"upload from the device finished"},
       {"the upload replaced values of the offline data set that the device did not hold: descriptor = WAITING "
        "(the device holds GAS DETECTOR)"}},
      {"--list", 0, {"descriptor (Descriptor) = GAS DETECTOR"}, {}, {"WAITING"}}}},
    // An observer reads, and changes nothing: not the device, not the project file.
    {"AnObserversUploadLeavesTheProjectFile",
     {{"--day", 0, {"project saved"}, {}},
      {"--upload --user-level observer",
       0,
       {"upload from the device finished"},
       {"the user level observer changes nothing: "},
       {"project saved"},
       true}}},
    // The device is where --address put it; the DTM looks where its own address says.
    {"ADtmThatLooksElsewhereSaysWhere",
     {{"--list --address 5",
       1,
       {},
       {"did not go online: it found no device it serves on the HART channel (the DTM looks at short address 0 (its "
        "parameter document's SlaveAddress), the simulated device is at 5)"},
       {"which --address changes"}}}},
    // A method that would outlive --job-timeout (the device stays busy in it) is cancelled while the
    // job's time leaves room for its end and the DTM's release: the job fails, its account says what
    // the device holds from it, and the project keeps the write the device confirmed.
    {"AJobCutShortByItsTimeOutSaysWhatTheDeviceHolds",
     {{"--upload", 0, {"upload from the device finished"}, {}},
      {"--job-timeout 8000 --set gasTable=2 --method AlarmAck --device-fault 185:32",
       1,
       {"gasTable written to the device on its own"},
       {"method AlarmAck did not do its work: it was cancelled",
        "the job's account:", "the device now holds from this job's single writes: gasTable = 2", "keeps gasTable = 2"},
       {"the job did not finish within"},
       false}}},
    // The window keeps the record it opened with: the next download still asks for the values
    // neither read from the device nor given by the user.
    {"TheWindowKeepsTheRecordOfKnownValues",
     {{"--set descriptor=ABC", 0, {"descriptor waits in the offline data set"}, {"keeps descriptor = ABC"}},
      {"--gui --screenshot shots", kAnyExit, {}, {}, {}, false, "QT_QPA_PLATFORM=offscreen "},
      {"--download",
       1,
       {"was never read from the device; the download would write the DTM's initial values:", "  tag = ???????? (Tag)",
        "-> Cancel"},
       {},
       {"  descriptor = ", "download to the device finished"}}}},
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void ExpectLinesInOrder(const std::string& text, const std::vector<const char*>& parts)
{
    std::size_t at = 0;
    for (const char* part : parts) {
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "in order: " << part << "\n" << text;
        at = found;
    }
}

class AccountTruths : public ::testing::TestWithParam<AccountRow> {};

TEST_P(AccountTruths, EachEndSaysWhatTheDeviceAndTheProjectHold)
{
    TempFolder folder;
    for (const AccountJob& job : GetParam().jobs) {
        SCOPED_TRACE(job.arguments);
        const std::string before = FileText(folder.File("quillon.qfp"));
        const Outcome run = Frame(folder, job.arguments, job.environment);
        if (job.exitCode != kAnyExit) {
            EXPECT_EQ(run.exitCode, job.exitCode) << run.errors << run.out;
        }
        frametest::ExpectInOrder(run, job.shown);
        ExpectLinesInOrder(run.exitCode == 0 ? run.out : run.errors, job.account);
        for (const char* part : job.absent)
            EXPECT_FALSE(Contains(run.out + run.errors, part)) << part << "\n" << run.out << run.errors;
        if (job.projectUnchanged) {
            EXPECT_EQ(FileText(folder.File("quillon.qfp")), before) << "the project file";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, AccountTruths, ::testing::ValuesIn(kAccountRows),
                         [](const ::testing::TestParamInfo<AccountRow>& row) { return std::string(row.param.name); });

}  // namespace
