// The frame's one list of the commands the DTM can send (CommandWords) walked against the DTM's own
// command table: every command of the table is in the list, and the list holds none the DTM cannot
// send, so that a command the DTM is given later fails here until the list says what it does to the
// device. What the table itself says of a command (it writes a parameter, it answers no data, the
// simulated device counts it as a change of its configuration) must agree with the list, and every
// command the list says changes the device is named, once and with its answer, in the account of a
// device method that sent it, in the console's words and the window's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "DtmSpecific/initializers/CommandTables.h"
#include "frame/ChannelGate.h"
#include "frame/CommandWords.h"
#include "frame/ControlWrites.h"
#include "frame/MethodAbort.h"
#include "sim/DeviceCommands.h"
#include "sim/DeviceParameters.h"

namespace devicecommandlist {
namespace {

using frame::ChannelGate;
using frame::DeviceChange;

std::set<unsigned> ListedCommands()
{
    std::set<unsigned> listed;
    for (const frame::DeviceCommand& command : frame::DeviceCommands()) listed.insert(command.number);
    return listed;
}

std::set<unsigned> TableCommands()
{
    std::set<unsigned> table;
    for (const QuillonContent::CommandRow& row : QuillonContent::CommandRows())
        table.insert(static_cast<unsigned>(row.number));
    return table;
}

bool CarriesAParameter(const std::vector<QuillonContent::CommandItem>& items)
{
    return std::any_of(items.begin(), items.end(), [](const QuillonContent::CommandItem& item) {
        return item.kind != QuillonContent::CommandItem::Constant;
    });
}

TEST(DeviceCommandList, HoldsEveryCommandOfTheDtmsTableAndNoOther)
{
    const std::set<unsigned> listed = ListedCommands();
    const std::set<unsigned> table = TableCommands();
    for (const unsigned command : table)
        EXPECT_TRUE(listed.count(command)) << "command " << command << " is not listed";
    for (const unsigned command : listed)
        EXPECT_TRUE(table.count(command)) << "command " << command << " is listed but the DTM does not send it";
    EXPECT_EQ(frame::ChangeOf(255), DeviceChange::None) << "a command outside the list changes nothing";
}

// What the DTM's table says of a command decides what it may be in the list: a command that writes
// a parameter stores it; one whose answer carries no data of its own can only have asked the device
// to act (or stored what it carried); one that only reads (read registrations, and a request with no
// value but a selection of what to answer) changes nothing.
TEST(DeviceCommandList, AgreesWithWhatTheDtmsTableSaysOfEachCommand)
{
    for (const QuillonContent::CommandRow& row : QuillonContent::CommandRows()) {
        const auto command = static_cast<unsigned>(row.number);
        const DeviceChange change = frame::ChangeOf(command);
        if (!row.writes.empty()) {
            EXPECT_EQ(change, DeviceChange::Stores) << "command " << command;
        }
        if (row.response.empty()) {
            EXPECT_NE(change, DeviceChange::None) << "command " << command;
        }
        if (!row.reads.empty() && row.writes.empty()) {
            EXPECT_EQ(change, DeviceChange::None) << "command " << command << " reads";
        }
        if (!CarriesAParameter(row.request) && change == DeviceChange::Stores)
            ADD_FAILURE() << "command " << command << " stores values its request does not carry";
    }
}

// The simulated device keeps its own table: a command it counts as a change of its configuration,
// or refuses under write protection, is one the list says changes the device.
TEST(DeviceCommandList, AgreesWithTheSimulatedDevice)
{
    for (const unsigned command : TableCommands()) {
        const sim::CommandEntry* entry = sim::FindCommand(static_cast<std::uint8_t>(command));
        ASSERT_NE(entry, nullptr) << "the simulated device does not answer command " << command;
        if (entry->flags & (sim::flag::kConfiguration | sim::flag::kWriteProtected)) {
            EXPECT_TRUE(frame::ChangesTheDevice(command)) << "command " << command;
        }
    }
}

// A request of the command with data of its layout's width, each byte `fill`.
std::vector<std::uint8_t> RequestOf(unsigned command, std::uint8_t fill)
{
    std::size_t width = 0;
    for (const sim::Field& field : sim::FindCommand(static_cast<std::uint8_t>(command))->request) {
        const sim::ParameterDefinition* definition = field.constant ? nullptr : sim::FindParameter(field.id);
        width += definition ? definition->Width() : 1;
    }
    return std::vector<std::uint8_t>(width, fill);
}

// Every changing command of the DTM's table sent by a method run, each answered: the console's
// account names each once, with its method and its answer, and what a command that keeps no value
// asked the device for; the window's lines name each too.
TEST(DeviceCommandList, EveryChangingCommandIsNamedInTheAccountOnceWithItsAnswer)
{
    ChannelGate gate;
    gate.MethodRuns(frame::MethodAbort::Of("device_master_reset"));
    gate.MethodStarted();
    std::vector<unsigned> changing;
    std::vector<std::size_t> places;  // of each changing command in the record
    for (const unsigned command : TableCommands()) {
        const std::vector<std::uint8_t> request = RequestOf(command, 1);
        const std::size_t at = *gate.Pass(command, request);
        gate.Answered(at, ChannelGate::Came::Answer, 0, request);
        if (!frame::ChangesTheDevice(command)) continue;
        changing.push_back(command);
        places.push_back(at);
    }
    gate.MethodEnded();
    const std::vector<std::string> lines = frame::MethodRunLines(gate);
    ASSERT_EQ(lines.size(), changing.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string command = "command " + std::to_string(changing[i]);
        EXPECT_EQ(lines[i].rfind("method device_master_reset ", 0), 0U) << lines[i];
        const std::size_t named = lines[i].find(command);
        ASSERT_NE(named, std::string::npos) << lines[i];
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(lines[i][named + command.size()]))) << lines[i];
        const ChannelGate::Transaction sent = gate.Since(places[i]).front();
        if (frame::ChangeOf(changing[i]) == DeviceChange::Asks) {
            const std::string asked = frame::AskedOfTheDevice(sent);
            EXPECT_FALSE(asked.empty()) << command << " asks the device for nothing the account can say";
            // The reset of the configuration-changed flag has words of its own.
            if (changing[i] != 38) {
                EXPECT_NE(lines[i].find("(" + asked + "): " + command + " answered with response code 0"),
                          std::string::npos)
                    << lines[i];
            }
        }
        EXPECT_NE(frame::MethodCommandLine(sent, &frame::DeviceParameterName).find(command), std::string::npos);
    }
}

// A command the device was asked to act on, carried out, says what carrying it out did where the
// asking leaves it open: the device reset.
TEST(DeviceCommandList, ADeviceResetCarriedOutSaysTheDeviceWasReset)
{
    ChannelGate::Transaction reset;
    reset.command = 42;
    reset.came = ChannelGate::Came::Answer;
    EXPECT_EQ(frame::MethodCommandLine(reset, &frame::DeviceParameterName, "device_master_reset"),
              "method device_master_reset sent command 42 (resetting the device): command 42 answered with "
              "response code 0; the device was reset");
    reset.code = 6;
    EXPECT_EQ(frame::MethodCommandLine(reset, &frame::DeviceParameterName, "device_master_reset"),
              "method device_master_reset sent command 42 (resetting the device): the device refused it (command 42 "
              "answered with response code 6: Device-specific command error)");
}

// The same line again and again in a row is one line with its count; the lines keep their order.
TEST(CountedLines, SayARepeatedLineOnceWithItsCount)
{
    EXPECT_EQ(frame::CountedLines({"a", "b", "a", "a", "c", "b"}),
              (std::vector<std::string>{"a", "b", "a (2 times)", "c", "b"}));
    EXPECT_EQ(frame::CountedLines({"a", "b"}), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace devicecommandlist
