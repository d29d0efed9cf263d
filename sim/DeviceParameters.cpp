/*
 * Builds the fixed table of the simulated device's values and turns those values into wire bytes
 * and back. Value, Text or Day makes an entry, and Range or OneOf wraps it to record what a write
 * may set. Entries must stay in ascending id order, because FindParameter searches the table by
 * halving it. DeviceState fills its storage from InitialBytes in table order, then passes numbers
 * through EncodeNumber and DecodeNumber with the definition found at the same position.
 */
#include "sim/DeviceParameters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sim {

namespace {
// Leaves minimum and maximum infinite and the allowed list empty, so the entry sets no limit on a
// write until Range or OneOf adds one.
constexpr ParameterDefinition Value(ParameterId id, std::string_view name, ValueType type, double initial = 0)
{
    ParameterDefinition d;
    d.id = id;
    d.name = name;
    d.type = type;
    d.initial = initial;
    return d;
}

// The length is that of the field on the wire and not of the text: longTag has 32 characters
// though its text has 20. The numeric start value stays 0 and is not used for texts.
constexpr ParameterDefinition Text(ParameterId id, std::string_view name, ValueType type, std::size_t characters,
                                   std::string_view text)
{
    ParameterDefinition d = Value(id, name, type);
    d.characters = characters;
    d.text = text;
    return d;
}

constexpr ParameterDefinition Day(ParameterId id, std::string_view name, HartDate date)
{
    ParameterDefinition d = Value(id, name, ValueType::Date);
    d.date = date;
    return d;
}

// Takes and returns the entry by value, so it can wrap another helper. The limits are only
// recorded: neither the start value nor a number given to EncodeNumber is compared with them.
constexpr ParameterDefinition Range(ParameterDefinition d, double minimum, double maximum)
{
    d.minimum = minimum;
    d.maximum = maximum;
    return d;
}

// The entry keeps a view of the list and not the codes themselves, so the list must live as long
// as the table. The arrays below do, having static storage; a temporary would not.
constexpr ParameterDefinition OneOf(ParameterDefinition d, std::span<const std::uint16_t> allowed)
{
    d.allowed = allowed;
    return d;
}

using T = ValueType;
constexpr std::uint16_t kOffOn[] = {0, 1};
// Includes 161, which snsrUnits starts with. Start values are not compared with their list, so the
// two have to be kept in step by hand.
constexpr std::uint16_t kUnits[] = {57, 139, 161};
// The codes have gaps, such as 8 to 21 and 50 to 250, which a minimum and maximum could not
// express.
constexpr std::uint16_t kGasTables[] = {1, 2, 3, 4, 5, 6, 7, 8, 21, 47, 48, 49, 50, 250};
// Alarms are addressed by their index, 0 for the first.
constexpr std::uint16_t kAlarms[] = {0, 1, 2};
constexpr std::uint16_t kCalModes[] = {0, 1, 2, 3};
constexpr std::uint16_t kLockCodes[] = {0, 1, 2};

// The simulated unit: a catalytic sensor in %LEL (unit code 161) with three rising alarms,
// the third one latching; identity as the product sheet gives it.
const ParameterDefinition kParameters[] = {
    Range(Value(id::polling_address, "polling_address", T::Enum8), 0, 63),
    Text(id::tag, "tag", T::PackedAscii, 8, "QUILLON1"),
    Value(id::snsrValue, "snsrValue", T::Float),
    OneOf(Value(id::snsrUnits, "snsrUnits", T::Enum8, 161), kUnits),
    Text(id::snsrType, "snsrType", T::Ascii, 10, "CATALYTIC "),
    Value(id::snsrFamily, "snsrFamily", T::Enum8, 250),
    Value(id::snsrClassification, "snsrClassification", T::Enum8, 90),
    Value(id::snsrPDQ, "snsrPDQ", T::Enum8, 3),
    Value(id::snsrLS, "snsrLS", T::Enum8, 0),
    Value(id::snsrStatus, "snsrStatus", T::BitEnum8),
    Value(id::snsrUSL, "snsrUSL", T::Float, 100),
    Value(id::snsrLSL, "snsrLSL", T::Float, 0),
    Value(id::snsrMinimumSpan, "snsrMinimumSpan", T::Float, 10),
    Value(id::snsrDampingValue, "snsrDampingValue", T::Float, 2),
    Value(id::snsrSerialNumber, "snsrSerialNumber", T::UInt24, 482913),
    Value(id::snsrLowerTrimPoint, "snsrLowerTrimPoint", T::Float, 0),
    Value(id::snsrUpperTrimPoint, "snsrUpperTrimPoint", T::Float, 50),
    Value(id::snsrTrimSupport, "snsrTrimSupport", T::Enum8, 3),
    Value(id::snsrMinimumLTP, "snsrMinimumLTP", T::Float, 0),
    Value(id::snsrMaximumLTP, "snsrMaximumLTP", T::Float, 5),
    Value(id::snsrMinimumUTP, "snsrMinimumUTP", T::Float, 20),
    Value(id::snsrMaximumUTP, "snsrMaximumUTP", T::Float, 100),
    Value(id::snsrMinimumTrimDiff, "snsrMinimumTrimDiff", T::Float, 10),
    Value(id::inputVoltage, "inputVoltage", T::Float, 24),
    OneOf(Value(id::gasTable, "gasTable", T::Enum8, 1), kGasTables),
    Range(Value(id::hours, "hours", T::UInt8, 12), 0, 23),
    Range(Value(id::minutes, "minutes", T::UInt8), 0, 59),
    Value(id::minValue, "minValue", T::Float),
    Value(id::maxValue, "maxValue", T::Float),
    Value(id::avgValue, "avgValue", T::Float),
    Range(Value(id::avgInterval, "avgInterval", T::UInt8, 8), 1, 24),
    Value(id::alm1Setpoint, "alm1Setpoint", T::Float, 20),
    Value(id::alm2Setpoint, "alm2Setpoint", T::Float, 40),
    Value(id::alm3Setpoint, "alm3Setpoint", T::Float, 60),
    Value(id::almSetpoint, "almSetpoint", T::Float),
    OneOf(Value(id::almNum, "almNum", T::UInt8), kAlarms),
    Value(id::almAction, "almAction", T::BitEnum8),
    Value(id::alm1Actions, "alm1Actions", T::BitEnum8),
    Value(id::alm2Actions, "alm2Actions", T::BitEnum8),
    Value(id::alm3Actions, "alm3Actions", T::BitEnum8, 0x01),
    OneOf(Value(id::calMode, "calMode", T::Enum8), kCalModes),
    Value(id::cal_abort, "cal_abort", T::UInt8),
    Value(id::cal_step, "cal_step", T::UInt8),
    Value(id::alm_ack, "alm_ack", T::UInt8),
    Value(id::driftCount, "driftCount", T::UInt8),
    Day(id::lastCalDate, "lastCalDate", {15, 1, 2024}),
    OneOf(Value(id::calSigEna, "calSigEna", T::Enum8), kOffOn),
    OneOf(Value(id::swapDelay, "swapDelay", T::Enum8), kOffOn),
    Value(id::dataResetCmd, "dataResetCmd", T::UInt8),
    Value(id::sensorStatus, "sensorStatus", T::Enum8, 127),
    Value(id::snsrTemp, "snsrTemp", T::Int8, 25),
    OneOf(Value(id::alertOption, "alertOption", T::Enum8), kOffOn),
    OneOf(Value(id::protectMode, "protectMode", T::Enum8), kOffOn),
    Value(id::relaySettings, "relaySettings", T::BitEnum8),
    Value(id::standardized_status_0, "standardized_status_0", T::BitEnum8),
    Value(id::manufacturer_id, "manufacturer_id", T::Enum16, 0xF9),
    Value(id::private_label_distributor, "private_label_distributor", T::Enum16, 0xF9),
    Value(id::device_type, "device_type", T::Enum16, 0xE4A1),
    Value(id::write_protect, "write_protect", T::Enum8, 0),
    Value(id::physical_signaling_code, "physical_signaling_code", T::Enum8, 0),
    Value(id::operatingMode, "operatingMode", T::Enum8, 0),
    OneOf(Value(id::loop_current_mode, "loop_current_mode", T::Enum8, 1), kOffOn),
    Value(id::device_flags, "device_flags", T::BitEnum8),
    Value(id::device_profile, "device_profile", T::Enum8, 1),
    Value(id::extended_fld_device_status, "extended_fld_device_status", T::BitEnum8),
    Value(id::request_preambles, "request_preambles", T::UInt8, 5),
    Value(id::universal_revision, "universal_revision", T::UInt8, 7),
    Value(id::transmitter_revision, "transmitter_revision", T::UInt8, 3),
    Value(id::software_revision, "software_revision", T::UInt8, 1),
    Value(id::hardware_revision, "hardware_revision", T::UInt8, 1),
    Value(id::device_id, "device_id", T::UInt24, 0x3A7C21),
    Range(Value(id::response_preambles, "response_preambles", T::UInt8, 5), 5, 20),
    Value(id::max_num_device_variables, "max_num_device_variables", T::UInt8, 0),
    Value(id::config_change_counter, "config_change_counter", T::UInt16, 0),
    Text(id::longTag, "longTag", T::Ascii, 32, "QUILLON GAS DETECTOR"),
    Text(id::message, "message", T::PackedAscii, 32, "SIMULATED QUILLON GAS DETECTOR"),
    Text(id::descriptor, "descriptor", T::PackedAscii, 16, "GAS DETECTOR"),
    Day(id::date, "date", {1, 3, 2024}),
    Value(id::final_assembly_number, "final_assembly_number", T::UInt24, 120034),
    Value(id::loopCurrent, "loopCurrent", T::Float, 4),
    Value(id::loop_alarm_code, "loop_alarm_code", T::Enum8, 0),
    Value(id::loop_flags, "loop_flags", T::BitEnum8),
    Value(id::percentRange, "percentRange", T::Float),
    Value(id::transfer_function, "transfer_function", T::Enum8, 0),
    Value(id::upperRange_value, "upperRange_value", T::Float, 100),
    Value(id::lowerRange_value, "lowerRange_value", T::Float, 0),
    Value(140, "device_specific_status_0", T::BitEnum8),
    Value(141, "device_specific_status_1", T::BitEnum8),
    Value(142, "device_specific_status_2", T::BitEnum8),
    Value(143, "device_specific_status_3", T::BitEnum8),
    Value(144, "device_specific_status_4", T::BitEnum8),
    Value(145, "device_specific_status_5", T::BitEnum8),
    Value(id::device_variable_code, "device_variable_code", T::Index8),
    Value(id::device_variable_trim_code, "device_variable_trim_code", T::Index8),
    OneOf(Value(id::lock_device_code, "lock_device_code", T::Enum8), kLockCodes),
};
}  // namespace

// Must agree with the length InitialBytes yields, since DeviceState::SetValue accepts only as many
// bytes as are already stored.
std::size_t ParameterDefinition::Width() const
{
    switch (type) {
    case T::UInt16:
    case T::Enum16: return 2;
    case T::UInt24:
    case T::Date: return 3;
    case T::Float: return 4;
    case T::Ascii: return characters;
    // Packed ASCII puts four 6-bit characters into three bytes, so the 8-character tag takes 6
    // bytes and the 32-character message 24. The division comes first, so lengths have to be
    // multiples of four.
    case T::PackedAscii: return characters / 4 * 3;
    // The one-byte types end here. A new wider type needs its own case, or it would silently count
    // as one byte.
    default: return 1;
    }
}

// The type decides which member holds the start value: text, date or initial. Texts and dates are
// dealt with first because EncodeNumber throws for them.
Bytes ParameterDefinition::InitialBytes() const
{
    if (type == T::PackedAscii) return PackAscii(text, characters);
    if (type == T::Date) return EncodeDate(date);
    if (type == T::Ascii) {
        Bytes bytes(text.begin(), text.end());
        // Fills up with zero bytes, or cuts, to the fixed length: the 20 characters of longTag get
        // 12 zeros to reach 32.
        bytes.resize(characters, 0);
        return bytes;
    }
    return EncodeNumber(*this, initial);
}

std::span<const ParameterDefinition> DeviceParameters() { return kParameters; }

const ParameterDefinition* FindParameter(ParameterId id)
{
    auto it = std::lower_bound(std::begin(kParameters), std::end(kParameters), id,
                               [](const ParameterDefinition& d, ParameterId key) { return d.id < key; });
    // The search stops at the first id not below the one sought, which may belong to another
    // value. Id 3 lands on snsrValue, id 4, and gives null; an id above 148 lands on the end,
    // which must be ruled out before it is dereferenced.
    return it != std::end(kParameters) && it->id == id ? &*it : nullptr;
}

Bytes EncodeNumber(const ParameterDefinition& definition, double value)
{
    // Texts and dates have no number form; their widths would not even fit one.
    if (definition.IsText() || definition.type == T::Date)
        throw std::invalid_argument("value " + std::to_string(definition.id) + " is not a number");
    if (definition.type == T::Float) return EncodeFloat(static_cast<float>(value));
    Bytes out;
    // Rounds to the nearest whole number, halves away from zero, so 2.5 becomes 3. The signed step
    // lets a negative number wrap to two's complement: -5 becomes 0xFFFFFFFB, whose low byte is
    // 0xFB.
    auto whole = static_cast<std::int64_t>(std::llround(value));
    AppendUnsigned(out, static_cast<std::uint32_t>(whole), definition.Width());
    return out;
}

double DecodeNumber(const ParameterDefinition& definition, ByteView bytes)
{
    if (definition.type == T::Float) return DecodeFloat(bytes);
    std::uint32_t raw = ReadUnsigned(bytes);
    // Int8 is the one signed type. The byte 0xE7 reads as -25 here but as 231 for a UInt8 or
    // Enum8.
    if (definition.type == T::Int8) return static_cast<std::int8_t>(raw);
    return raw;
}

}  // namespace sim
