#include "frame/CommandWords.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "frame/DeviceReport.h"
#include "hart/ResponseClass.h"
#include "sim/DeviceCommands.h"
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

// A command that keeps no value of its own, and what it asks by its request's first value (none:
// the request carries no value, and `fixed` says it all).
struct Meaning {
    unsigned command;
    std::string (*asked)(sim::ByteView first);
    const char* fixed;
};

const Meaning kMeanings[] = {
    {36, nullptr, "taking the applied gas as the upper range value"},
    {37, nullptr, "taking the applied gas as the lower range value"},
    {40, &FixedCurrent, ""},
    {43, nullptr, "taking the applied gas as the zero"},
    {45, &TrimAtFour, ""},
    {46, &TrimAtTwenty, ""},
    {83, &RestoreTrim, ""},
    {179, nullptr, "resetting the sensor's statistics"},
    // The device keeps the calibration's mode only while the calibration runs: a start and an
    // end are said by what they ask, never as a value the device holds.
    {182, &StartCalibration, ""},
    {183, &EndCalibration, ""},
    {184, nullptr, "taking the reading the calibration is at"},
};

const Meaning* MeaningOf(unsigned command)
{
    const auto found = std::find_if(std::begin(kMeanings), std::end(kMeanings),
                                    [&](const Meaning& meaning) { return meaning.command == command; });
    return found == std::end(kMeanings) ? nullptr : &*found;
}

std::vector<WireValue> Texts(const std::vector<FieldBytes>& fields)
{
    std::vector<WireValue> values;
    for (const FieldBytes& field : fields)
        values.push_back({field.definition->id, WireValueText(*field.definition, field.bytes)});
    return values;
}

}  // namespace

std::string AskedOfTheDevice(const ChannelGate::Transaction& sent)
{
    const Meaning* meaning = MeaningOf(sent.command);
    const sim::CommandEntry* entry = EntryOf(sent.command);
    if (!meaning || !entry) return "";
    if (!meaning->asked) return meaning->fixed;
    const std::vector<FieldBytes> fields = Fields(entry->request, sent.request);
    return fields.empty() ? "" : meaning->asked(fields.front().bytes);
}

std::vector<WireValue> SentValues(const ChannelGate::Transaction& sent)
{
    const sim::CommandEntry* entry = EntryOf(sent.command);
    return entry ? Texts(Fields(entry->request, sent.request)) : std::vector<WireValue>();
}

std::vector<WireValue> HeldValues(const ChannelGate::Transaction& answered)
{
    const sim::CommandEntry* entry = EntryOf(answered.command);
    if (!entry || !(entry->flags & sim::flag::kStores) || MeaningOf(answered.command) || !answered.CarriedOut())
        return {};
    const std::vector<WireValue> echoed = Texts(Fields(entry->response, answered.response));
    std::vector<WireValue> held;
    for (const WireValue& sent : SentValues(answered)) {
        const auto echo =
            std::find_if(echoed.begin(), echoed.end(), [&](const WireValue& value) { return value.id == sent.id; });
        held.push_back(echo == echoed.end() ? sent : *echo);
    }
    return held;
}

std::string AnswerWords(const ChannelGate::Transaction& answered)
{
    const char* words = quillon::hart::SingleMeaningWords(answered.code);
    return AnsweredText(answered) + (words ? std::string(": ") + words : "");
}

}  // namespace frame
