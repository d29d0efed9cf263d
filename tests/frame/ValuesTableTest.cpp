// What quillon-frame reports of a --set is what the device and the project hold, after the job and
// in the next one, against the real Quillon DTM and the simulated device: a data set never read
// from the device (with and without the DTM's tag set), a polling address, a value the online
// control's single write takes, and a text beyond ASCII. And an observer changes nothing. The
// simulated device keeps nothing between jobs: a next job finds the device as the job left it only
// where its options set it up so (--address), and otherwise shows its own values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

struct Step {
    std::string arguments;
    int exitCode;
    std::vector<const char*> shown;        // in order, in the output
    std::vector<const char*> absent = {};  // nowhere in the output or the errors
    const char* error = nullptr;           // in the error output
};

struct ValueRow {
    const char* name;
    std::vector<Step> jobs;  // one after the other on one project, the first on a new one
};

void PrintTo(const ValueRow& row, std::ostream* out) { *out << row.name; }

constexpr char kNeverRead[] =
    "the data set of QUILLON-1 was never read from the device; the download would write the DTM's initial values:";

const ValueRow kValueRows[] = {
    // The DTM's own tag is no value of the data set: the download would still write the DTM's
    // initial values over all of the device's.
    {"ANeverReadDataSetWithTheDtmsTagIsAskedFor",
     {{"--set tag=TI-300 --download",
       1,
       {"changed tag to TI-300", kNeverRead, "  tag = ???????? (Tag)", "  date = 2013-01-01 (Date)",
        "  descriptor = ????????", "  message = ????????", "-> Cancel"},
       {"download to the device finished"},
       "the download was not made and the device keeps its values"}}},
    // A value the user gave is written unasked, in the next job too; the others are asked for
    // until the device holds them.
    {"ANeverReadDataSetAsksOnlyForTheValuesNotGiven",
     {{"--set descriptor=HELLO",
       0,
       {"set descriptor to HELLO in the offline data set", "descriptor waits in the offline data set for a download",
        "project saved"},
       {"went to the device", "the device holds"}},
      {"--download",
       1,
       {"opened the project's DTM QUILLON-1", kNeverRead, "  tag = ???????? (Tag)", "  date = 2013-01-01 (Date)",
        "  message = ????????", "-> Cancel"},
       {"  descriptor = ", "download to the device finished"},
       "the download was not made"},
      {"--download --answer buttonOk --list",
       0,
       {kNeverRead, "-> Ok", "download to the device finished",
        "descriptor (Descriptor) = HELLO; --set: goes to the device with the download", "project saved"}},
      {"--download --list",
       0,
       {"download to the device finished", "descriptor (Descriptor) = HELLO; --set:", "project saved"},
       {"never read", "dialog from"}}}},
    // The address reaches the device in the job that sets it; the DTM follows it, and the next
    // job finds the device there.
    {"APollingAddressReachesTheDeviceWithoutADownload",
     {{"--set polling_address=5",
       0,
       {"set polling_address to 5 in the offline data set",
        "polling_address written to the device on its own (the online control's single write)",
        "the DTM's own address (its parameter document's SlaveAddress) follows the device: 0 to 5",
        "polling_address: the device holds 5, the DTM shows 5", "project saved"}},
      {"--list --address 5",
       0,
       {"'QUILLON GAS DETECTOR' at short address 5",
        "polling_address (Polling address) = 5 (5); --set: written to the device by the online control's single "
        "write"}}}},
    // The write and the read back in the job that sets it; the next job's new device holds its own.
    {"ASingleWriteValueReachesTheDeviceWithoutADownload",
     {{"--set gasTable=2 --list",
       0,
       {"set gasTable to 2 in the offline data set", "gasTable written to the device on its own",
        "gasTable: the device holds 2, the DTM shows 2",
        "gasTable (Gas table) = 2 (Gas table 2); --set: written to the device", "project saved"},
       {"waits in the offline data set"}},
      {"--list", 0, {"gasTable (Gas table) = 2 (Gas table 2) (the device: 1 (Gas table 1))"}}}},
    // The device keeps Latin-1; the frame reads it back as the DTM does.
    {"ATextBeyondAsciiReachesTheDeviceAsGiven",
     {{"--set 'longTag=Kesselhaus S\u00FCd'",
       0,
       {"longTag written to the device on its own",
        "longTag: the device holds Kesselhaus S\u00FCd, the DTM shows Kesselhaus S\u00FCd", "project saved"}},
      {"--list", 0, {"longTag (Long tag) = Kesselhaus S\u00FCd"}}}},
    // The DTM's controls let an observer change nothing: the job is refused before the DTM goes
    // online, so the device is never reached, and no project is made.
    {"AnObserverDownloadsNothing",
     {{"--download --user-level observer",
       1,
       {},
       {"is online", "download to the device finished"},
       "quillon-frame: checking what the user level observer may do: --download refused: the user level observer "
       "may not write the data set to the device (--user-level names another)\n"}}},
    {"AnObserverRunsNoMethod",
     {{"--method clear_config_chg_flag --user-level observer",
       1,
       {},
       {"is online", "page 1"},
       "quillon-frame: checking what the user level observer may do: --method clear_config_chg_flag refused: the "
       "user level observer may run no device method (the DTM's online control locks its method buttons) "
       "(--user-level names another)\n"}}},
    {"AnObserverSetsNoTag",
     {{"--set tag=TI-300 --user-level observer",
       1,
       {},
       {"is online", "changed tag"},
       "quillon-frame: checking what the user level observer may do: --set refused, nothing changed: tag: the user "
       "level observer may change no parameter in the DTM's views (--user-level names another)\n"}}},
};

bool ValidUtf8(const std::string& text) { return WideToUtf8(Utf8ToWide(text)) == text; }

class ValueTruths : public ::testing::TestWithParam<ValueRow> {};

TEST_P(ValueTruths, TheDeviceAndTheProjectHoldWhatTheFrameSays)
{
    TempFolder folder;
    for (const Step& job : GetParam().jobs) {
        SCOPED_TRACE(job.arguments);
        const Outcome run = Frame(folder, job.arguments);
        EXPECT_EQ(run.exitCode, job.exitCode) << run.errors << run.out;
        frametest::ExpectInOrder(run, job.shown);
        for (const char* part : job.absent)
            EXPECT_EQ((run.out + run.errors).find(part), std::string::npos) << part << "\n" << run.out << run.errors;
        if (job.error) {
            EXPECT_NE(run.errors.find(job.error), std::string::npos) << job.error << "\n" << run.errors;
        }
        EXPECT_TRUE(ValidUtf8(run.out) && ValidUtf8(run.errors)) << run.out << run.errors;
        if (job.exitCode != 0 && &job == &GetParam().jobs.front()) {
            EXPECT_FALSE(std::filesystem::exists(folder.File("quillon.qfp"))) << "a failed first job makes no project";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, ValueTruths, ::testing::ValuesIn(kValueRows),
                         [](const ::testing::TestParamInfo<ValueRow>& row) { return std::string(row.param.name); });

}  // namespace
