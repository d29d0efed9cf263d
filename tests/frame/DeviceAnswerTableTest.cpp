// quillon-frame against a device that refuses or warns, as a user runs it: a refused command is
// told once, naming the command and the values it carries; those values are shown as not read
// and every value a command the device answered brought is read. A warning comes with the
// command carried out: the DTM takes its data, says a miscellaneous warning, and a write holds
// what the device holds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

struct AnswerRow {
    const char* name;
    const char* before;  // the job that makes the project; none: the row's job makes it
    const char* arguments;
    int exitCode;
    // The one error the DTM reports for the refused command (its "error from" line); none: no
    // error at all.
    const char* refusal;
    std::vector<const char*> shown;   // in the output
    std::vector<const char*> unsaid;  // nowhere in the output
};

void PrintTo(const AnswerRow& row, std::ostream* out) { *out << row.name; }

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

const AnswerRow kRefusals[] = {
    // The unit and the reading of command 1: every value measured in that unit asks for it, and
    // the values of those commands are the device's all the same.
    {"AListingWithTheReadingRefused",
     nullptr,
     "--list --device-fault 1:16",
     1,
     "error from QUILLON-1: Error reading the parameter Gas reading from the device. HART command 1, transaction 0 "
     "answered with response code 16: Access restricted. The command carries Unit, Gas reading.",
     {"snsrValue (Gas reading) = 0.00 % (not read from the device)",
      "snsrUnits (Unit) = 57 (%) (not read from the device)",
      "alm2Setpoint (Alarm 2 set point) = 0.00 % (the device: 40.00 %LEL)",
      "alm3Setpoint (Alarm 3 set point) = 0.00 % (the device: 60.00 %LEL)",
      "minValue (Minimum value) = 0.00 % (the device: 5.00 %LEL)",
      "avgInterval (Averaging interval) = 0 h (the device: 8 h)"},
     {"HART command 131", "HART command 133"}},
    {"AListingWithTheSetPointsRefused",
     nullptr,
     "--list --device-fault 131:16",
     1,
     "error from QUILLON-1: Error reading the parameter Alarm 1 set point from the device. HART command 131, "
     "transaction 0 answered with response code 16: Access restricted. The command carries Alarm 1 set point, Alarm 2 "
     "set point, Alarm 3 set point.",
     {"alm1Setpoint (Alarm 1 set point) = 0.00 % (not read from the device)",
      "alm3Setpoint (Alarm 3 set point) = 0.00 % (not read from the device)",
      "minValue (Minimum value) = 0.00 % (the device: 5.00 %LEL)",
      "avgInterval (Averaging interval) = 0 h (the device: 8 h)"},
     {"alm2Setpoint (Alarm 2 set point) = 0.00 % (the device"}},
    // A code HART gives every command keeps its meaning where the command's table lacks it.
    {"AListingWithACommandNotImplemented",
     nullptr,
     "--list --device-fault 133:64",
     1,
     "error from QUILLON-1: Error reading the parameter Minimum value from the device. HART command 133, transaction "
     "0 answered with response code 64: Command not implemented. The command carries Minimum value, Maximum value, "
     "Average value, Averaging interval.",
     {"maxValue (Maximum value) = 0.00 % (not read from the device)",
      "avgInterval (Averaging interval) = 0 h (not read from the device)",
      "alm1Setpoint (Alarm 1 set point) = 0.00 % (the device: 20.00 %LEL)"},
     {}},
    {"AListingWithACodeTheCommandDoesNotDefine",
     nullptr,
     "--list --device-fault 15:7",
     1,
     "error from QUILLON-1: Error reading the parameter Lower range value from the device. HART command 15, "
     "transaction 0 answered with response code 7, which the command does not define. The command carries Loop "
     "alarm, Transfer function, Unit, Upper range value, Lower range value, Damping, Write protection, Analog channel "
     "flags.",
     {"upperRange_value (Upper range value) = 0.000 % (not read from the device)",
      "loop_flags (Analog channel flags) = 0 (not read from the device)",
      "snsrValue (Gas reading) = 0.00 % (the device: "},
     {}},
    {"AnUploadWithARefusedRead",
     nullptr,
     "--upload --device-fault 12:16",
     1,
     "error from QUILLON-1: Error reading the parameter Message from the device. HART command 12, transaction 0 "
     "answered with response code 16: Access restricted. The command carries Message.",
     {},
     {"upload from the device finished"}},
    // The gas reading the day reads on its own: its refusal fails the day.
    {"ASingleReadRefused",
     "--day",
     "--day --device-fault 1:16",
     1,
     "error from QUILLON-1: Error reading the parameter Gas reading from the device. HART command 1, transaction 0 "
     "answered with response code 16: Access restricted. The command carries Unit, Gas reading.",
     {"the DTM could not read the gas reading from the device"},
     {"the DTM reads the gas reading as"}},
};

const AnswerRow kWarnings[] = {
    {"AReadingWithAWarning",
     "--day",
     "--day --device-fault 1:8",
     0,
     nullptr,
     {"it carries out every request of command 1 and answers it with the warning 8 (--device-fault)",
      "the DTM reads the gas reading as 5.", "dialog from QUILLON-1: Response code",
      "HART command 1, transaction 0 answered with response code 8: Update failure"},
     {}},
    {"AListingWithAWarning",
     nullptr,
     "--list --device-fault 1:8",
     0,
     nullptr,
     {"snsrValue (Gas reading) = 0.00 % (the device: 5."},
     {"not read from the device)"}},
    // A data-entry warning shows no message: the value read back shows what the device holds.
    {"AWriteSetToTheNearestValue",
     "--day",
     "--set upperRange_value=80 --device-fault 35:8",
     0,
     nullptr,
     {"upperRange_value written to the device on its own",
      "upperRange_value: the device holds 80 %LEL, the DTM shows 80.000 %LEL"},
     {"could not write", "dialog from QUILLON-1: Response code"}},
    {"AWriteWithTheSpanTooSmall",
     "--day",
     "--set upperRange_value=80 --device-fault 35:14",
     0,
     nullptr,
     {"upperRange_value: the device holds 80 %LEL, the DTM shows 80.000 %LEL"},
     {"could not write", "dialog from QUILLON-1: Response code"}},
    // HART's own warnings, where the command's table lists no such code: the command was carried
    // out all the same, as the simulated device's line says.
    {"AnUploadWithAWarningItsTableLacks",
     nullptr,
     "--upload --device-fault 13:24",
     0,
     nullptr,
     {"it carries out every request of command 13 and answers it with the warning 24 (--device-fault)",
      "HART command 13, transaction 0 answered with response code 24: Warning (the device carried the command out)",
      "upload from the device finished"},
     {"not read"}},
    {"AnIdentityAnsweredWithAWarning",
     nullptr,
     "--upload --device-fault 0:100",
     0,
     nullptr,
     {"upload from the device finished"},
     {"could not be identified"}},
    {"ADownloadWithAWarningKeepsItsValue",
     "--upload",
     "--set descriptor=WW --download --device-fault 18:8",
     0,
     nullptr,
     {"HART command 18, transaction 0 answered with response code 8: Warning",
      "descriptor: the device holds WW, the DTM shows WW", "keeps descriptor = WW"},
     {"set in the offline data set only"}},
    {"AMethodWhoseCommandWarnsDoesItsWork",
     nullptr,
     "--method AlarmAck --device-fault 185:100",
     0,
     nullptr,
     {"Response status: Warning (the device carried the command out)", "method AlarmAck completed"},
     {"The last command failed"}},
    // A method that leaves its masks as they are: the warning's bits (0x40) end no method.
    {"AMethodOnDefaultMasksWhoseCommandWarnsDoesItsWork",
     nullptr,
     "--method device_master_reset --device-fault 42:100",
     0,
     nullptr,
     {"Response status: Warning (the device carried the command out)", "method device_master_reset completed"},
     {"did not do its work"}},
    {"AMethodWhoseTableExplainsNoWarningDoesItsWork",
     nullptr,
     "--method resetSensor --device-fault 179:8",
     0,
     nullptr,
     {"method resetSensor completed"},
     {"The last command failed"}},
};

class DeviceAnswers : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(DeviceAnswers, AreToldOnceAndShowOnlyWhatTheDeviceGave)
{
    const AnswerRow& row = GetParam();
    // The refused command's error is the one error that tells a per-command failure; a failed
    // transfer adds its own end.
    TempFolder folder;
    if (row.before) {
        const Outcome made = Frame(folder, row.before);
        ASSERT_EQ(made.exitCode, 0) << made.errors << made.out;
    }
    const Outcome run = Frame(folder, row.arguments);
    const std::string all = run.out + run.errors;
    EXPECT_EQ(run.exitCode, row.exitCode) << run.errors << run.out;
    if (row.refusal) {
        EXPECT_EQ(Count(run.errors, "error from QUILLON-1: Error "), 1u) << run.errors;
        EXPECT_NE(run.errors.find(row.refusal), std::string::npos) << row.refusal << "\n" << run.errors;
        EXPECT_LE(Count(run.out, "dialog from QUILLON-1: Response code"), 1u) << run.out;
    } else if (row.exitCode == 0) {
        EXPECT_EQ(run.errors.find("error from"), std::string::npos) << run.errors;
    }
    for (const char* part : row.shown) EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
    for (const char* part : row.unsaid) EXPECT_EQ(all.find(part), std::string::npos) << part << "\n" << all;
}

TEST(DeviceAnswersBusy, TheIdentityCommandIsAskedAgainUntilTheDeviceStaysBusy)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "--upload --device-fault 0:32");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("the DTM did not confirm its device: The connected device could not be identified. "
                              "HART command 0, transaction 0: the device stayed busy."),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.out.find("upload from the device finished"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Refusals, DeviceAnswers, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<AnswerRow>& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(Warnings, DeviceAnswers, ::testing::ValuesIn(kWarnings),
                         [](const ::testing::TestParamInfo<AnswerRow>& row) { return std::string(row.param.name); });

}  // namespace
