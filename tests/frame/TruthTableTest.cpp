// What the frame says of the DTM's parameters is true of the device and of the project file: the
// --set refusals that name the DTM's names, methods and user levels, a failure after a change
// reached the device, the listing that leaves the project as it was, and --list promising for
// every parameter what --set then does.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::SetRow;
using frametest::TempFolder;

const SetRow kTruthRows[] = {
    {"AChoiceIsListedWithItsText",
     "gasTable=3",
     0,
     {"gasTable written to the device on its own", "gasTable: the device holds 3, the DTM shows 3"},
     nullptr,
     "gasTable (Gas table) = 3 (Gas table 3) (the device: 1 (Gas table 1)); --set: written to the device by the online "
     "control's single write; "
     "the choices: 1 (Gas table 1), 2 (Gas table 2)"},

    {"ChangedOnlyByAMethodNamesOnlyThatMethod",
     "alm1Setpoint=25",
     1,
     {},
     "--set refused, nothing changed: alm1Setpoint is written only by the device method SetpointEdit (--method NAME)",
     nullptr,
     {"AlarmAck", "AlarmFunctionEdit", "the DTM could not write"}},

    {"ASimulatorOnlyNameIsNoneOfTheDtms",
     "lock_device_code=1",
     1,
     {},
     "checking the --set changes against the DTM's views: --set refused, nothing changed: no view of the DTM shows a "
     "parameter lock_device_code at user level planningEngineer (--list lists the names --set takes)",
     nullptr,
     {"went to the device", "the device holds"}},

    {"AnObserverChangesNothing",
     "descriptor=OBSERVER --user-level observer",
     1,
     {},
     "--set refused, nothing changed: descriptor: the user level observer may change no parameter in the DTM's views",
     nullptr,
     {"went to the device"}},

    {"AChoiceNotListedIsRefusedWithTheChoices",
     "gasTable=9",
     1,
     {},
     "the DTM refuses gasTable=9: The value is not one of the listed values. (the choices: 1 (Gas table 1), 2 (Gas "
     "table 2), 3 (Gas table 3)",
     nullptr},
    // The descriptor reaches the device with the download; the device then refuses the trim
    // point. The job fails under the step that failed with the device's reason, and its account
    // says what the device holds now (the DTM reads the refused value again); the project keeps
    // what the device confirmed, and not the refused value.

    {"APartialFailureSaysWhatTheDeviceNowHolds",
     "descriptor=ROOM-4 --set snsrUpperTrimPoint=5",
     1,
     {"descriptor went to the device with the download", "descriptor: the device holds ROOM-4",
      "snsrUpperTrimPoint: the device holds 50 %LEL, the DTM shows 50.00 %LEL (not changed)"},
     "quillon-frame: writing the device parameters the download does not carry: snsrUpperTrimPoint: the device "
     "refused it (command 177 answered with response code 4: Value too small)\nthe job's account:\n  the device now "
     "holds this job's download: tag = QUILLON1, date = 2024-03-01, descriptor = ROOM-4, message = SIMULATED QUILLON "
     "GAS DETECTOR\n  the device does not hold snsrUpperTrimPoint = 5.00: the device refused it (command 177 "
     "answered with response code 4: Value too small)",
     "descriptor (Descriptor) = ROOM-4 (the device: GAS DETECTOR)",
     {"RequestParameterRead"}},
};

class SetTruths : public ::testing::TestWithParam<SetRow> {};

TEST_P(SetTruths, SayWhatTheDeviceAndTheProjectHold) { frametest::CheckSetRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Frame, SetTruths, ::testing::ValuesIn(kTruthRows),
                         [](const ::testing::TestParamInfo<SetRow>& row) { return std::string(row.param.name); });

TEST(ListTruths, AListingAfterADayLeavesTheProjectFileAsItWas)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--day").exitCode, 0);
    const std::string before = FileText(folder.File("quillon.qfp"));
    const Outcome list = Frame(folder, "--list");
    ASSERT_EQ(list.exitCode, 0) << list.errors << list.out;
    EXPECT_NE(list.out.find("the listing leaves the project as it was: not saved"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("project saved"), std::string::npos) << list.out;
    EXPECT_EQ(FileText(folder.File("quillon.qfp")), before);
}

// What the frame says of a device method is what the method did. Each row runs after a day that
// made the project: a method that did its work exits 0 and saves the project; one that did not
// fails the job with the method's own word for why and leaves the project as the day made it.
struct MethodRow {
    const char* name;
    const char* arguments;
    int exitCode;
    std::vector<const char*> shown;  // in order, in the output
    const char* error;               // in the error output; none for a method that did its work
};

void PrintTo(const MethodRow& row, std::ostream* out) { *out << row.name; }

const MethodRow kMethodRows[] = {
    {"AResetThatEndsThroughItsAbortListCompletes",
     "--method device_master_reset",
     0,
     {"method device_master_reset (6 pages):", "    The device reset succeeded.",
      "    Aborting: return to normal operation:",
      "method device_master_reset completed; the device's configuration-changed flag was clear, is clear",
      "project saved"},
     nullptr},

    {"AResetTheDeviceRefusesFailsWithTheMethodsMessage",
     "--method device_master_reset --device-fault 42:6",
     1,
     {"it refuses every request of command 42 with response code 6 (--device-fault)",
      "    Response status: Device-specific command error", "    The last command failed; the method ends.",
      "    Aborting: return to normal operation:", "method device_master_reset ended without doing its work"},
     "method device_master_reset (IMethodInteraction): method device_master_reset did not do its work: it failed: "
     "Response status: Device-specific command error (command 42, response code 6) The last command failed; the "
     "method ends."},

    {"AFlagClearTheDeviceRefusesNamesTheCode",
     "--method clear_config_chg_flag --device-fault 38:7",
     1,
     {"    The last command failed; the method ends.", "method clear_config_chg_flag ended without doing its work"},
     "method clear_config_chg_flag did not do its work: it failed: Response status: In write protect mode (command "
     "38, response code 7) The last command failed; the method ends."},

    // The download of the same job has changed the device: the job's account says what the
    // device now holds from it, and the project keeps it; the method's command the device refused
    // is named with its answer.
    {"AMethodThatFailsAfterADownloadSaysWhatTheDeviceNowHolds",
     "--download --method clear_config_chg_flag --device-fault 38:7",
     1,
     {"download to the device finished", "method clear_config_chg_flag ended without doing its work",
      "project saved: "},
     "The last command failed; the method ends.\nthe job's account:\n  the device now holds this job's download: tag "
     "= QUILLON1, date = 2024-03-01, descriptor = GAS DETECTOR, message = SIMULATED QUILLON GAS DETECTOR\n  the "
     "device does not hold what method clear_config_chg_flag sent with command 38 (the reset of the "
     "configuration-changed flag): command 38 answered with response code 7: In write protect mode\n  the project "},

    {"AMethodThatNeedsAValueSaysThatMethodGivesNone",
     "--method SetpointEdit",
     1,
     {"method SetpointEdit (3 pages):", "  page 1:", "    Edit alarm set point:", "    answered OK", "  page 2:",
      "    answered OK with no value for \"Select the alarm whose setpoint to edit.\" (the page offers 0 Alarm 1)",
      "  page 3:", "    Aborting: return to normal operation:",
      "method SetpointEdit ended without doing its work; the device's configuration-changed flag was clear, is "
      "clear"},
     "method SetpointEdit did not do its work: --method gives no values, and page 2 asked for \"Select the alarm "
     "whose setpoint to edit.\" (the page offers 0 Alarm 1); it failed: The answer to the page gives no value the "
     "page can take."},
};

class MethodTruths : public ::testing::TestWithParam<MethodRow> {};

TEST_P(MethodTruths, TheFrameSaysWhetherTheMethodDidItsWork)
{
    const MethodRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--day").exitCode, 0);
    const std::string before = FileText(folder.File("quillon.qfp"));
    const Outcome run = Frame(folder, row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.errors << run.out;
    frametest::ExpectInOrder(run, row.shown);
    // A count-down page asks for nothing.
    EXPECT_EQ(run.out.find("no value for \"\""), std::string::npos) << run.out;
    if (row.error) {
        EXPECT_NE(run.errors.find(row.error), std::string::npos) << row.error << "\n" << run.errors;
        EXPECT_EQ(run.out.find(" completed;"), std::string::npos) << run.out;
        EXPECT_EQ(FileText(folder.File("quillon.qfp")), before) << "a failed method leaves the project as it was";
    } else {
        EXPECT_EQ(run.errors, "");
    }
    const Outcome list = Frame(folder, "--list");
    EXPECT_EQ(list.exitCode, 0) << "the project still opens\n" << list.errors << list.out;
}

INSTANTIATE_TEST_SUITE_P(Frame, MethodTruths, ::testing::ValuesIn(kMethodRows),
                         [](const ::testing::TestParamInfo<MethodRow>& row) { return std::string(row.param.name); });

// --list says for every parameter what --set does with it; --set on each listed parameter does
// just that. The values given are those the device holds, so that what reaches the device
// changes nothing the next row depends on.
enum class Promised { Download, SingleWrite, Method, ReadOnly, DtmTag, None };

struct Listed {
    std::string name;
    std::string value;  // as --set takes it: the device's value without unit or a choice's text
    Promised promised = Promised::None;
    std::string methods;  // for Promised::Method, as the line names them
};

Promised PromiseOf(const std::string& line, std::string& methods)
{
    const std::pair<const char*, Promised> kinds[] = {
        {"; --set: goes to the device with the download", Promised::Download},
        {"; --set: written to the device by the online control's single write", Promised::SingleWrite},
        {"; read-only: the device reports it; --set refuses it", Promised::ReadOnly},
        {"; --set tag= sets the DTM's own tag, never this one", Promised::DtmTag},
    };
    for (const auto& [text, kind] : kinds)
        if (line.find(text) != std::string::npos) return kind;
    const std::string method = "; --set refuses it: only the device method ";
    if (const std::size_t at = line.find(method); at != std::string::npos) {
        methods = line.substr(at + method.size());
        methods = methods.substr(0, methods.find(" writes it"));
        return Promised::Method;
    }
    return Promised::None;
}

// "5 h" -> "5", "3 (Gas table 3)" -> "3", "2024-03-01" and texts as they are.
std::string GivenValue(std::string shown)
{
    const std::string device = "(the device: ";
    if (const std::size_t at = shown.find(device); at != std::string::npos) {
        shown = shown.substr(at + device.size());
        shown.pop_back();
    } else if (const std::size_t space = shown.find(" ("); space != std::string::npos && shown.back() == ')') {
        shown = shown.substr(0, shown.rfind(" ("));
    }
    const std::string first = shown.substr(0, shown.find(' '));
    const bool number = !first.empty() && first.find_first_not_of("0123456789.-+") == std::string::npos;
    return number ? first : shown;
}

std::vector<Listed> ListedParameters(const std::string& out)
{
    std::vector<Listed> listed;
    const std::size_t from = out.find("(name (label) = value in the offline data set; what --set does with it):\n");
    if (from == std::string::npos) return listed;
    std::istringstream lines(out.substr(out.find('\n', from) + 1));
    for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
        const std::size_t label = line.find(" ("), equals = line.find(") = "), promise = line.find("; ");
        if (label == std::string::npos || equals == std::string::npos || promise == std::string::npos) break;
        Listed parameter;
        parameter.name = line.substr(2, label - 2);
        parameter.value = GivenValue(line.substr(equals + 4, promise - equals - 4));
        parameter.promised = PromiseOf(line, parameter.methods);
        listed.push_back(parameter);
    }
    return listed;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

TEST(ListTruths, EveryListedParameterDoesWhatTheListSays)
{
    TempFolder folder;
    const Outcome fresh = Frame(folder, "--list");
    ASSERT_EQ(fresh.exitCode, 0) << fresh.errors << fresh.out;
    const Outcome day = Frame(folder, "--day");
    ASSERT_EQ(day.exitCode, 0) << day.errors << day.out;
    const Outcome after = Frame(folder, "--list");
    ASSERT_EQ(after.exitCode, 0) << after.errors << after.out;
    const std::vector<Listed> first = ListedParameters(fresh.out), listed = ListedParameters(after.out);
    ASSERT_GT(listed.size(), 40u) << after.out;
    ASSERT_EQ(first.size(), listed.size()) << fresh.out;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_NE(listed[i].promised, Promised::None) << "no promise for " << listed[i].name << "\n" << after.out;
        EXPECT_EQ(first[i].promised, listed[i].promised) << listed[i].name << ": a day changes no promise";
    }
    EXPECT_EQ(after.out.find("(not read from the device)"), std::string::npos)
        << "a listing reads every value it shows\n" << after.out;

    // Every refused parameter in one job: each is refused for the reason the list gave, and
    // nothing reaches the device.
    std::string refused, written;
    for (const Listed& parameter : listed) {
        if (parameter.promised == Promised::ReadOnly || parameter.promised == Promised::Method)
            refused += " --set " + parameter.name + "=1";
        if (parameter.promised == Promised::Download || parameter.promised == Promised::SingleWrite)
            written += " --set " + Quoted(parameter.name + "=" + parameter.value);
    }
    const std::string before = FileText(folder.File("quillon.qfp"));
    const Outcome refusals = Frame(folder, "--day" + refused);
    EXPECT_EQ(refusals.exitCode, 1);
    EXPECT_EQ(refusals.out.find("OnDownloadFinished"), std::string::npos) << refusals.out;
    EXPECT_EQ(FileText(folder.File("quillon.qfp")), before);
    for (const Listed& parameter : listed) {
        if (parameter.promised == Promised::ReadOnly) {
            EXPECT_NE(refusals.errors.find(parameter.name + " is read-only: the device reports it"), std::string::npos)
                << parameter.name << "\n" << refusals.errors;
        }
        if (parameter.promised == Promised::Method) {
            EXPECT_NE(refusals.errors.find(parameter.name + " is written only by the device method " + parameter.methods +
                                           " (--method NAME)"),
                      std::string::npos)
                << parameter.name << "\n" << refusals.errors;
        }
    }

    // Every parameter --set changes in one job: each goes the way the list said.
    const Outcome writes = Frame(folder, "--day" + written);
    for (const Listed& parameter : listed) {
        const bool downloaded = writes.out.find(parameter.name + " went to the device with the download") != std::string::npos;
        const bool single = writes.out.find(parameter.name + " written to the device on its own") != std::string::npos;
        const bool failed = writes.errors.find(parameter.name + ": the device refused it") != std::string::npos ||
                            writes.errors.find(parameter.name + ": the DTM did not send it") != std::string::npos;
        if (parameter.promised == Promised::Download) {
            EXPECT_TRUE(downloaded) << parameter.name << "\n" << writes.out << writes.errors;
        }
        if (parameter.promised == Promised::SingleWrite) {
            EXPECT_FALSE(downloaded) << parameter.name;
            EXPECT_TRUE(single) << parameter.name << "\n" << writes.out << writes.errors;
            EXPECT_FALSE(failed) << parameter.name << "\n" << writes.errors;
        }
    }
}

}  // namespace
