// The values the simulated Quillon holds, each with its HART wire encoding. The device keeps
// every value as the bytes it sends, so that commands move bytes and only the live process
// and the checks of written values look at numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string_view>

#include "sim/HartCoding.h"

namespace sim {

using ParameterId = int;

// Ids of the device's values, named as the device description names them.
namespace id {
constexpr ParameterId polling_address = 1, tag = 2;
constexpr ParameterId snsrValue = 4, snsrUnits = 5, snsrType = 6, snsrFamily = 7, snsrClassification = 8,
                      snsrPDQ = 9, snsrLS = 10, snsrStatus = 11, snsrUSL = 12, snsrLSL = 13,
                      snsrMinimumSpan = 14, snsrDampingValue = 15, snsrSerialNumber = 16,
                      snsrLowerTrimPoint = 17, snsrUpperTrimPoint = 18, snsrTrimSupport = 19,
                      snsrMinimumLTP = 20, snsrMaximumLTP = 21, snsrMinimumUTP = 22, snsrMaximumUTP = 23,
                      snsrMinimumTrimDiff = 24;
constexpr ParameterId inputVoltage = 25, gasTable = 26, hours = 27, minutes = 28, minValue = 29, maxValue = 30,
                      avgValue = 31, avgInterval = 32, alm1Setpoint = 33, alm2Setpoint = 34, alm3Setpoint = 35,
                      almSetpoint = 36, almNum = 37, almAction = 38, alm1Actions = 39, alm2Actions = 40,
                      alm3Actions = 41, calMode = 42, cal_abort = 43, cal_step = 44, alm_ack = 45,
                      driftCount = 46, lastCalDate = 47, calSigEna = 48, swapDelay = 49, dataResetCmd = 50,
                      sensorStatus = 51, snsrTemp = 52, alertOption = 53, protectMode = 54, relaySettings = 55;
constexpr ParameterId standardized_status_0 = 79;
constexpr ParameterId manufacturer_id = 91, private_label_distributor = 92, device_type = 93, write_protect = 94,
                      physical_signaling_code = 95, operatingMode = 96, loop_current_mode = 97,
                      device_flags = 98, device_profile = 99, extended_fld_device_status = 102;
constexpr ParameterId request_preambles = 115, universal_revision = 116, transmitter_revision = 117,
                      software_revision = 118, hardware_revision = 119, device_id = 120,
                      response_preambles = 121, max_num_device_variables = 122, config_change_counter = 123,
                      longTag = 124, message = 129, descriptor = 130, date = 131, final_assembly_number = 132,
                      loopCurrent = 133, loop_alarm_code = 134, loop_flags = 135, percentRange = 136,
                      transfer_function = 137, upperRange_value = 138, lowerRange_value = 139,
                      device_specific_status_0 = 140, device_specific_status_2 = 142, device_specific_status_5 = 145,
                      device_variable_code = 146, device_variable_trim_code = 147, lock_device_code = 148;
}  // namespace id

enum class ValueType { UInt8, Int8, UInt16, UInt24, Float, Enum8, Enum16, BitEnum8, Index8, Ascii, PackedAscii, Date };

// One value of the device: what it is, what it starts as, and what a write may set it to.
struct ParameterDefinition {
    ParameterId id = 0;
    std::string_view name;
    ValueType type = ValueType::UInt8;
    std::size_t characters = 0;  // texts: length in characters
    double initial = 0;          // numbers and enumerations
    std::string_view text;       // texts
    HartDate date;               // dates
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
    std::span<const std::uint16_t> allowed;  // enumerations a write may choose from; empty: any

    // Bytes the value takes on the wire.
    std::size_t Width() const;
    bool IsText() const { return type == ValueType::Ascii || type == ValueType::PackedAscii; }
    // The bytes the device starts with.
    Bytes InitialBytes() const;
};

// Every value of the device in ascending id order.
std::span<const ParameterDefinition> DeviceParameters();
// The definition of an id, or null when the device has no such value.
const ParameterDefinition* FindParameter(ParameterId id);

// A number as the value's wire bytes, and back (floats as IEEE single, Int8 signed).
// Encoding a number for a text or a date throws std::invalid_argument.
Bytes EncodeNumber(const ParameterDefinition& definition, double value);
double DecodeNumber(const ParameterDefinition& definition, ByteView bytes);

}  // namespace sim
