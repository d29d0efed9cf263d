// quillon-frame's --set of a value whose HART command carries others, against the real Quillon DTM
// and the simulated device: what the device holds afterwards (the day's read-back), what the saved
// project keeps (--list) and what the next job finds. The simulated device keeps nothing between
// jobs: the next job starts it as the day left it (--address).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

struct WriteRow {
    const char* name;
    const char* change;
    std::vector<const char*> shown;  // in order, in the day's output
    const char* listed;              // in --list of the saved project
    const char* nextJob;             // the next job's options
    std::vector<const char*> nextShown;
};

void PrintTo(const WriteRow& row, std::ostream* out) { *out << row.name; }

const WriteRow kWriteRows[] = {
    // The range values go with the device's unit and lower range, which the DTM reads first: the
    // device keeps its unit (%LEL), where the unread ones (%, 0) made it refuse the write.
    {"RangeValueWithTheDevicesUnit",
     "upperRange_value=50",
     {"set upperRange_value to 50.000 in the offline data set",
      "upperRange_value written to the device on its own (the online control's single write)",
      "the device after the day's transfers:", "gas reading", "%LEL (the simulator's own)",
      "upperRange_value: the device holds 50 %LEL, the DTM shows 50.000 %LEL"},
     "upperRange_value (Upper range value) = 50.000",
     "--day",
     {"'QUILLON GAS DETECTOR' at short address 0", "upload from the device finished"}},
    // The device moves to address 3 and the DTM's own address follows: the project keeps 3, and
    // the next job, with the device at 3, goes online with it.
    {"PollingAddressFollowedByTheNextJob",
     "polling_address=3",
     {"set polling_address to 3 in the offline data set",
      "polling_address written to the device on its own (the online control's single write)",
      "the DTM's own address (its parameter document's SlaveAddress) follows the device: 0 to 3",
      "the device after the day's transfers:", "'QUILLON GAS DETECTOR' at short address 3",
      "polling_address: the device holds 3, the DTM shows 3"},
     "polling_address (Polling address) = 3",
     "--day --address 3",
     {"'QUILLON GAS DETECTOR' at short address 3", "upload from the device finished",
      "SlaveAddress slaveAddress=\"3\""}},
};

class DeviceWrites : public ::testing::TestWithParam<WriteRow> {};

TEST_P(DeviceWrites, ReachTheDeviceWithItsOwnValuesAndTheProjectKeepsThem)
{
    const WriteRow& row = GetParam();
    TempFolder folder;
    const Outcome first = Frame(folder, "--day");
    ASSERT_EQ(first.exitCode, 0) << first.errors << first.out;

    const Outcome day = Frame(folder, "--day --set " + std::string(row.change));
    EXPECT_EQ(day.exitCode, 0) << day.errors << day.out;
    std::size_t at = 0;
    for (const char* part : row.shown) {
        const std::size_t found = day.out.find(part, at);
        ASSERT_NE(found, std::string::npos) << "in order: " << part << "\n" << day.out;
        at = found;
    }
    EXPECT_EQ(day.out.find("error from QUILLON-1"), std::string::npos) << day.out;

    // Listed where the next job finds the device: a DTM that finds none lists nothing.
    const Outcome list = Frame(folder, "--list" + std::string(row.nextJob).substr(std::string("--day").size()));
    ASSERT_EQ(list.exitCode, 0) << list.errors << list.out;
    EXPECT_NE(list.out.find(std::string("  ") + row.listed), std::string::npos) << list.out;

    const Outcome next = Frame(folder, row.nextJob);
    EXPECT_EQ(next.exitCode, 0) << next.errors << next.out;
    at = 0;
    for (const char* part : row.nextShown) {
        const std::size_t found = next.out.find(part, at);
        ASSERT_NE(found, std::string::npos) << "in order: " << part << "\n" << next.out;
        at = found;
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, DeviceWrites, ::testing::ValuesIn(kWriteRows),
                         [](const ::testing::TestParamInfo<WriteRow>& row) { return std::string(row.param.name); });

// The range values written job after job, each on its own and read back: every write the device
// took is confirmed, none called refused (one in five or so once was, the device and the DTM both
// holding the value). Twenty writes: a fault of one in twenty shows in most runs.
TEST(FrameRangeWrites, EachIsConfirmedJobAfterJob)
{
    TempFolder folder;
    const Outcome first = Frame(folder, "--day");
    ASSERT_EQ(first.exitCode, 0) << first.errors << first.out;
    for (int job = 0; job < 20; ++job) {
        const std::string name = job % 2 ? "lowerRange_value" : "upperRange_value";
        const Outcome set = Frame(folder, "--set " + name + (job % 2 ? "=3" : "=40"));
        EXPECT_EQ(set.exitCode, 0) << "job " << job << "\n" << set.errors << set.out;
        EXPECT_NE(set.out.find(name + " written to the device on its own"), std::string::npos) << "job " << job << "\n"
                                                                                               << set.out;
    }
}

}  // namespace
