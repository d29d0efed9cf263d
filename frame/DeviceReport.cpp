/*
 * Turns the simulated device's stored bytes into text and compares such text with the DTM's.
 * WireValueText does the decoding by parameter type, and DeviceValueText feeds it the device's
 * current bytes, so a stored value and one seen on the wire read alike. SameValue relies on that
 * form: it trims only the DTM's side.
 */
#include "frame/DeviceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>

#include "frame/Text.h"
#include "platform/base/Latin1.h"
#include "platform/com/Bstr.h"
#include "sim/HartCoding.h"
#include "sim/QuillonDevice.h"

namespace frame {

namespace {

std::string Trimmed(std::string text)
{
    // The explicit length 2 keeps the zero byte in the set. A text of nothing but padding gives
    // npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    return text;
}

// A number as the DTM shows a whole one (an id, a count) and otherwise with the precision a
// HART float carries.
std::string NumberText(double value)
{
    char text[32];
    // Below 1e15 a whole number fits the buffer with its sign. A float 0.1 widened to
    // 0.10000000149 takes the other branch and prints as 0.1.
    if (std::nearbyint(value) == value && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

bool ParsedNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The number must fill the whole text: "2024-03-05" stops at the first dash and "12 ppm" at
    // the blank, so both count as text. An empty text needs its own test, since strtod would stop
    // at its terminator.
    return !text.empty() && end && *end == '\0';
}

}  // namespace

std::string UnitName(int code)
{
    // The codes of the HART unit table that the Quillon's readings use.
    switch (code) {
    case 32: return "degC";
    case 33: return "degF";
    case 39: return "mA";
    case 57: return "%";
    case 58: return "V";
    case 139: return "ppm";
    case 161: return "%LEL";
    default: return "unit code " + std::to_string(code);
    }
}

std::string DeviceValueText(sim::QuillonDevice& device, const sim::ParameterDefinition& definition)
{
    return WireValueText(definition, device.Value(definition.id));
}

std::string WireValueText(const sim::ParameterDefinition& definition, sim::ByteView bytes)
{
    // Text and date types must be handled before the end, where whatever is left is decoded as a
    // number.
    if (definition.type == sim::ValueType::PackedAscii) return Trimmed(sim::UnpackAscii(bytes));
    if (definition.type == sim::ValueType::Ascii) return Trimmed(PrintableText(Latin1Text(bytes)));
    if (definition.type == sim::ValueType::Date) {
        const sim::HartDate date = sim::DecodeDate(bytes);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
        return text;
    }
    return NumberText(sim::DecodeNumber(definition, bytes));
}

std::vector<std::string> DescribeDevice(sim::QuillonDevice& device, int shortAddress)
{
    const sim::ParameterDefinition* longTag = sim::FindParameter(sim::id::longTag);
    char identity[96];
    std::snprintf(identity, sizeof identity, "expanded device type %04X, device id %06X, manufacturer %u",
                  static_cast<unsigned>(device.Number(sim::id::device_type)),
                  static_cast<unsigned>(device.Number(sim::id::device_id)),
                  static_cast<unsigned>(device.Number(sim::id::manufacturer_id)));
    char reading[96];
    std::snprintf(reading, sizeof reading, "gas reading %.2f %s (the simulator's own)", device.Number(sim::id::snsrValue),
                  UnitName(static_cast<int>(device.Number(sim::id::snsrUnits))).c_str());
    return {"'" + (longTag ? DeviceValueText(device, *longTag) : std::string()) + "' at short address " +
                std::to_string(shortAddress),
            identity, reading};
}

// Numeric comparison needs both sides to parse; otherwise the texts must match exactly. The
// tolerance is one millionth of the device's value, but at least 0.000001: against 100, a shown
// 100.00005 passes and 100.001 does not.
bool SameValue(const std::string& dtm, const std::string& device)
{
    double shown = 0;
    double held = 0;
    if (!ParsedNumber(dtm, shown) || !ParsedNumber(device, held)) return Trimmed(dtm) == device;
    // The device keeps single precision; the DTM may show fewer digits than it holds.
    return std::fabs(shown - held) <= 1e-6 * std::max(1.0, std::fabs(held)) ||
           NumberText(static_cast<float>(shown)) == NumberText(static_cast<float>(held));
}

}  // namespace frame
