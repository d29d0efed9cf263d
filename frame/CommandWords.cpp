#include "frame/CommandWords.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "frame/DeviceReport.h"
#include "hart/ResponseClass.h"
#include "sim/DeviceCommands.h"
#include "sim/DeviceParameters.h"
#include "sim/DeviceState.h"

namespace frame {

namespace {

// One value of a layout and its bytes in the data.
struct FieldBytes {
    const sim::ParameterDefinition* definition = nullptr;
    sim::ByteView bytes;
};

// The values of the data by the layout, up to where the data ends. A value that shares its byte
// with others ends the reading: no command that changes the device has one.
std::vector<FieldBytes> Fields(std::span<const sim::Field> layout, const std::vector<std::uint8_t>& data)
{
    std::vector<FieldBytes> fields;
    std::size_t offset = 0;
    for (const sim::Field& field : layout) {
        const sim::ParameterDefinition* definition = field.constant ? nullptr : sim::FindParameter(field.id);
        if (field.mask || (!field.constant && !definition)) break;
        const std::size_t width = definition ? definition->Width() : 1;
        if (offset + width > data.size()) break;
        if (definition) fields.push_back({definition, sim::ByteView(data).subspan(offset, width)});
        offset += width;
    }
    return fields;
}

const sim::CommandEntry* EntryOf(unsigned command)
{
    return command <= 255 ? sim::FindCommand(static_cast<std::uint8_t>(command)) : nullptr;
}

std::string Milliamps(sim::ByteView bytes)
{
    char text[32] = {};
    std::snprintf(text, sizeof text, "%.3f mA", static_cast<double>(sim::DecodeFloat(bytes)));
    return text;
}

std::string FixedCurrent(sim::ByteView current)
{
    // 0 mA ends fixed current mode: no loop is fixed at 0.
    if (sim::DecodeFloat(current) == 0.0F) return "leaving fixed current mode";
    return "fixing the loop current at " + Milliamps(current);
}

std::string TrimAtFour(sim::ByteView reading)
{
    return "trimming the loop current at its 4 mA point to the meter reading " + Milliamps(reading);
}

std::string TrimAtTwenty(sim::ByteView reading)
{
    return "trimming the loop current at its 20 mA point to the meter reading " + Milliamps(reading);
}

std::string StartCalibration(sim::ByteView mode)
{
    switch (mode[0]) {
    case 0: return "selecting no calibration";
    case sim::calibration::kZero: return "starting the zero calibration";
    case sim::calibration::kSpan: return "starting the span calibration";
    case sim::calibration::kZeroAndSpan: return "starting the zero and span calibration";
    default: return "starting calibration mode " + std::to_string(mode[0]);
    }
}

std::string EndCalibration(sim::ByteView flag)
{
    return flag[0] != 0 ? "ending the calibration under way" : "leaving the calibration as it is";
}

std::string RestoreTrim(sim::ByteView variable)
{
    return "restoring the factory trim of device variable " + std::to_string(variable[0]);
}

std::string LockDevice(sim::ByteView code)
{
    return code[0] == 0 ? "unlocking the device" : "locking the device (lock code " + std::to_string(code[0]) + ")";
}

// A command the DTM can send: what it does to the device, and for one that keeps no value of its
// own what it asks by its request's first value (none: the request carries no value, and `fixed`
// says it all), and what carrying it out did that the asking leaves open.
struct Entry {
    unsigned command;
    DeviceChange change;
    std::string (*asked)(sim::ByteView first) = nullptr;
    const char* fixed = "";
    const char* done = "";
};

constexpr DeviceChange kReads = DeviceChange::None;
constexpr DeviceChange kStores = DeviceChange::Stores;
constexpr DeviceChange kAsks = DeviceChange::Asks;

// By number. A command that only selects what the device answers next (9, 54, 80, and 11
// and 21 by a tag) reads.
const Entry kCommands[] = {
    {0, kReads},
    {1, kReads},
    {2, kReads},
    {3, kReads},
    {6, kStores},
    {7, kReads},
    {8, kReads},
    {9, kReads},
    {11, kReads},
    {12, kReads},
    {13, kReads},
    {14, kReads},
    {15, kReads},
    {16, kReads},
    {17, kStores},
    {18, kStores},
    {19, kStores},
    {20, kReads},
    {21, kReads},
    {22, kStores},
    {35, kStores},
    {36, kAsks, nullptr, "taking the applied gas as the upper range value"},
    {37, kAsks, nullptr, "taking the applied gas as the lower range value"},
    // Its request carries the device's change counter as a check, no value the device keeps.
    {38, kAsks, nullptr, "resetting the configuration-changed flag"},
    {40, kAsks, &FixedCurrent},
    {41, kAsks, nullptr, "running the device's self test"},
    {42, kAsks, nullptr, "resetting the device", "the device was reset"},
    {43, kAsks, nullptr, "taking the applied gas as the zero"},
    {45, kAsks, &TrimAtFour},
    {46, kAsks, &TrimAtTwenty},
    {48, kReads},
    {54, kReads},
    {59, kStores},
    {71, kAsks, &LockDevice},
    {72, kAsks, nullptr, "squawking"},
    {80, kReads},
    {83, kAsks, &RestoreTrim},
    {129, kReads},
    {130, kReads},
    {131, kReads},
    {132, kReads},
    {133, kReads},
    {134, kReads},
    {135, kReads},
    {136, kReads},
    {137, kReads},
    {139, kReads},
    {140, kReads},
    {141, kReads},
    {142, kReads},
    {143, kReads},
    {144, kReads},
    {172, kStores},
    {173, kStores},
    {174, kStores},
    {175, kStores},
    {176, kStores},
    {177, kStores},
    {178, kStores},
    {179, kAsks, nullptr, "resetting the sensor's statistics"},
    {180, kStores},
    {181, kStores},
    // The device keeps the calibration's mode only while the calibration runs: a start and an
    // end are said by what they ask, never as a value the device holds.
    {182, kAsks, &StartCalibration},
    {183, kAsks, &EndCalibration},
    {184, kAsks, nullptr, "taking the reading the calibration is at"},
    {185, kAsks, nullptr, "acknowledging the alarms"},
    {186, kStores},
    {187, kStores},
    {188, kStores},
};

const Entry* EntryOfList(unsigned command)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Entry& entry) { return entry.command == command; });
    return found == std::end(kCommands) ? nullptr : &*found;
}

std::vector<WireValue> Texts(const std::vector<FieldBytes>& fields)
{
    std::vector<WireValue> values;
    for (const FieldBytes& field : fields)
        values.push_back({field.definition->id, WireValueText(*field.definition, field.bytes)});
    return values;
}

}  // namespace

std::vector<DeviceCommand> DeviceCommands()
{
    std::vector<DeviceCommand> commands;
    for (const Entry& entry : kCommands) commands.push_back({entry.command, entry.change});
    return commands;
}

DeviceChange ChangeOf(unsigned command)
{
    const Entry* entry = EntryOfList(command);
    return entry ? entry->change : DeviceChange::None;
}

bool ChangesTheDevice(unsigned command) { return ChangeOf(command) != DeviceChange::None; }

std::string AskedOfTheDevice(const ChannelGate::Transaction& sent)
{
    const Entry* meaning = EntryOfList(sent.command);
    if (!meaning || meaning->change != DeviceChange::Asks) return "";
    if (!meaning->asked) return meaning->fixed;
    const sim::CommandEntry* entry = EntryOf(sent.command);
    const std::vector<FieldBytes> fields = entry ? Fields(entry->request, sent.request) : std::vector<FieldBytes>();
    return fields.empty() ? "" : meaning->asked(fields.front().bytes);
}

std::string SentCurrent(const ChannelGate::Transaction& sent)
{
    const sim::CommandEntry* entry = EntryOf(sent.command);
    const std::vector<FieldBytes> fields = entry ? Fields(entry->request, sent.request) : std::vector<FieldBytes>();
    return fields.empty() || fields.front().definition->id != sim::id::loopCurrent ? ""
                                                                                   : Milliamps(fields.front().bytes);
}

std::string CarriedOutWords(unsigned command)
{
    const Entry* entry = EntryOfList(command);
    return entry ? entry->done : "";
}

std::vector<WireValue> SentValues(const ChannelGate::Transaction& sent)
{
    const sim::CommandEntry* entry = EntryOf(sent.command);
    return entry ? Texts(Fields(entry->request, sent.request)) : std::vector<WireValue>();
}

std::vector<WireValue> HeldValues(const ChannelGate::Transaction& answered)
{
    const sim::CommandEntry* entry = EntryOf(answered.command);
    if (!entry || ChangeOf(answered.command) != DeviceChange::Stores || !answered.CarriedOut()) return {};
    const std::vector<WireValue> echoed = Texts(Fields(entry->response, answered.response));
    std::vector<WireValue> held;
    for (const WireValue& sent : SentValues(answered)) {
        const auto echo =
            std::find_if(echoed.begin(), echoed.end(), [&](const WireValue& value) { return value.id == sent.id; });
        held.push_back(echo == echoed.end() ? sent : *echo);
    }
    return held;
}

std::optional<std::string> AnsweredValue(const std::vector<ChannelGate::Transaction>& record, long id)
{
    for (auto answered = record.rbegin(); answered != record.rend(); ++answered) {
        const sim::CommandEntry* entry = EntryOf(answered->command);
        if (!entry || answered->came != ChannelGate::Came::Answer || !answered->CarriedOut()) continue;
        for (const WireValue& value : Texts(Fields(entry->response, answered->response)))
            if (value.id == id) return value.text;
    }
    return std::nullopt;
}

std::string AnswerWords(const ChannelGate::Transaction& answered)
{
    const char* words = quillon::hart::SingleMeaningWords(answered.code);
    return AnsweredText(answered) + (words ? std::string(": ") + words : "");
}

std::vector<std::string> CountedLines(const std::vector<std::string>& lines)
{
    // Only a line right after itself is counted: the lines keep the order the device received
    // their commands in.
    std::vector<std::string> once;
    std::vector<unsigned> times;
    for (const std::string& line : lines) {
        if (!once.empty() && once.back() == line) {
            ++times.back();
            continue;
        }
        once.push_back(line);
        times.push_back(1);
    }
    for (std::size_t i = 0; i < once.size(); ++i)
        if (times[i] > 1) once[i] += " (" + std::to_string(times[i]) + " times)";
    return once;
}

}  // namespace frame
