/*
 * Carries out the device's commands from a table that gives for each number the request and
 * response layouts, flags, an optional handler and the shortest request allowed. ExecuteCommand
 * finds the entry and Run checks the length and write protection, decodes the fields, calls the
 * handler and only then stores what was written. The response is encoded from the device state
 * afterwards, so a write is answered with the values the device now holds. An Exchange carries the
 * request, the decoded fields and the handler's wishes (own response, silence, reset) through
 * these steps.
 */
#include "sim/DeviceCommands.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sim {

namespace {
// Builders for the three kinds of field: a whole parameter, a fixed byte, and a parameter that
// takes only the mask's bits of a byte it may share with its neighbours. An invalidCode of 0
// leaves Check's usual refusal codes in place.
constexpr Field P(ParameterId id, std::uint8_t invalidCode = 0) { return {id, 0, std::nullopt, invalidCode}; }
constexpr Field C(std::uint8_t value) { return {0, 0, value, 0}; }
constexpr Field M(ParameterId id, std::uint8_t mask) { return {id, mask, std::nullopt, 0}; }

using namespace id;

// ---- Layouts -------------------------------------------------------------------------------

constexpr Field kIdentity[] = {
    C(254), P(device_type), P(request_preambles), P(universal_revision), P(transmitter_revision),
    P(software_revision), M(hardware_revision, 0xF8), M(physical_signaling_code, 0x07), P(device_flags),
    P(device_id), P(response_preambles), P(max_num_device_variables), P(config_change_counter),
    P(extended_fld_device_status), P(manufacturer_id), P(private_label_distributor), P(device_profile)};
// Commands 11 and 21 answer with the identity up to the manufacturer.
constexpr std::span<const Field> kShortIdentity = std::span(kIdentity).first(15);

constexpr Field kPrimaryVariable[] = {P(snsrUnits), P(snsrValue)};
constexpr Field kLoopAndPercent[] = {P(loopCurrent), P(percentRange)};
// The gas reading is the only dynamic variable: the answer ends after the primary variable, as
// HART has it end after the last dynamic variable a device has.
constexpr Field kDynamicVariables[] = {P(loopCurrent), P(snsrUnits), P(snsrValue)};
// Both fields bring their own refusal code, so an address above its maximum is refused as an
// invalid selection and not as too large.
constexpr Field kPollingAddressWrite[] = {P(polling_address, rc::kInvalidSelection),
                                          P(loop_current_mode, rc::kCommandSpecific12)};
constexpr Field kLoopConfiguration[] = {P(polling_address), P(loop_current_mode)};
// Secondary, tertiary and quaternary variable: not used.
constexpr Field kClassifications[] = {P(snsrClassification), C(250), C(250), C(250)};
constexpr Field kMessage[] = {P(message)};
constexpr Field kTagDescriptorDate[] = {P(tag), P(descriptor), P(date)};
constexpr Field kTransducer[] = {P(snsrSerialNumber), P(snsrUnits), P(snsrUSL), P(snsrLSL), P(snsrMinimumSpan)};
constexpr Field kDeviceInformation[] = {P(loop_alarm_code),   P(transfer_function), P(snsrUnits),
                                        P(upperRange_value),  P(lowerRange_value),  P(snsrDampingValue),
                                        P(write_protect),     C(250),               P(loop_flags)};
constexpr Field kFinalAssembly[] = {P(final_assembly_number)};
constexpr Field kTag[] = {P(tag)};
constexpr Field kLongTag[] = {P(longTag)};
constexpr Field kRangeValues[] = {P(snsrUnits), P(upperRange_value), P(lowerRange_value)};
constexpr Field kLoopCurrent[] = {P(loopCurrent)};
constexpr Field kConfigurationCounter[] = {P(config_change_counter)};
constexpr Field kAdditionalStatus[] = {P(140), P(141), P(142), P(143), P(144), P(145),
                                       P(extended_fld_device_status), P(operatingMode), P(standardized_status_0)};
constexpr Field kVariableCode[] = {P(device_variable_code)};
constexpr Field kVariableInformation[] = {P(device_variable_code), P(snsrSerialNumber), P(snsrUnits),
                                          P(snsrUSL),              P(snsrLSL),          P(snsrDampingValue),
                                          P(snsrMinimumSpan),      P(snsrClassification), P(snsrFamily)};
constexpr Field kResponsePreambles[] = {P(response_preambles)};
constexpr Field kLockCode[] = {P(lock_device_code, rc::kCommandSpecific10)};
constexpr Field kTrimCode[] = {P(device_variable_trim_code)};
constexpr Field kTrimPoints[] = {P(device_variable_trim_code), P(snsrUnits), P(snsrLowerTrimPoint),
                                 P(snsrUpperTrimPoint)};

constexpr Field kSensorType[] = {P(snsrType)};
constexpr Field kClock[] = {P(hours), P(minutes)};
constexpr Field kSetpoints[] = {P(alm1Setpoint), P(alm2Setpoint), P(alm3Setpoint)};
constexpr Field kAlarmActions[] = {P(alm1Actions), P(alm2Actions), P(alm3Actions)};
constexpr Field kStatistics[] = {P(minValue), P(maxValue), P(avgValue), P(avgInterval)};
constexpr Field kLastCalibration[] = {P(lastCalDate)};
constexpr Field kGasTable[] = {P(gasTable)};
constexpr Field kInputVoltage[] = {P(inputVoltage)};
constexpr Field kDriftCount[] = {P(driftCount)};
constexpr Field kSensorStatus[] = {P(sensorStatus)};
constexpr Field kSwapDelay[] = {P(swapDelay)};
constexpr Field kCalibrationSignal[] = {P(calSigEna)};
constexpr Field kAlertOption[] = {P(alertOption)};
constexpr Field kSensorTemperature[] = {P(snsrTemp)};
constexpr Field kRelaySettings[] = {P(relaySettings)};
constexpr Field kDeviceId[] = {P(device_id)};
constexpr Field kAlarmSetpoint[] = {P(almNum), P(almSetpoint)};
constexpr Field kAlarmAction[] = {P(almNum), P(almAction)};
constexpr Field kAveragingInterval[] = {P(avgInterval)};
constexpr Field kUpperTrimPoint[] = {P(snsrUpperTrimPoint)};
constexpr Field kCalibrationMode[] = {P(calMode)};
constexpr Field kCalibrationAbort[] = {P(cal_abort)};
constexpr Field kProtectMode[] = {P(protectMode)};
constexpr Field kOne[] = {C(0x01)};

// ---- Handlers ------------------------------------------------------------------------------

// The device variable codes the device knows: its gas sensor is device variable 0 and, as
// every HART 7 device, it also answers for the primary variable, loop current and percent of range.
constexpr std::uint8_t kGasVariable = 0, kPercentOfRange = 244, kLoopCurrentVariable = 245, kPrimary = 246;
constexpr std::uint8_t kUnitsMilliamps = 39, kUnitsPercent = 57, kUnitsNotUsed = 250;
constexpr std::uint8_t kClassificationCurrent = 84;

// Takes a double so that WrittenNumber's result can be passed directly; a one-byte code converts
// to it exactly.
bool IsGasVariable(double code) { return code == kGasVariable || code == kPrimary; }

std::uint8_t Byte(const DeviceState& state, ParameterId id) { return state.Value(id)[0]; }

// Appends one slot: code, classification, units, value and status. An unknown code still gets a
// full slot, with NaN as its value, so the slots after it keep their places and the command does
// not fail.
void AppendSlot(const DeviceState& state, std::uint8_t code, Bytes& out)
{
    out.push_back(code);
    auto slot = [&](std::uint8_t classification, std::uint8_t units, float value, std::uint8_t status) {
        out.push_back(classification);
        out.push_back(units);
        Bytes v = EncodeFloat(value);
        out.insert(out.end(), v.begin(), v.end());
        out.push_back(status);
    };
    if (IsGasVariable(code)) {
        // Packs quality into bits 7-6, limit status into bits 5-4 and the remaining status into
        // bits 3-0. Quality 2 with limit 3 and status 0 gives 0x80 | 0x30 = 0xB0, the byte a held
        // loop current reports below. The cast drops what the shift moves beyond bit 7.
        auto status = static_cast<std::uint8_t>(Byte(state, snsrPDQ) << 6 | (Byte(state, snsrLS) & 0x03) << 4 |
                                                (Byte(state, snsrStatus) & 0x0F));
        slot(Byte(state, snsrClassification), Byte(state, snsrUnits), static_cast<float>(state.Number(snsrValue)),
             status);
    } else if (code == kPercentOfRange) {
        slot(0, kUnitsPercent, static_cast<float>(state.Number(percentRange)), 0xC0);
    } else if (code == kLoopCurrentVariable) {
        bool held = state.FixedCurrent() || state.Multidrop();
        slot(kClassificationCurrent, kUnitsMilliamps, static_cast<float>(state.Number(loopCurrent)),
             held ? 0xB0 : 0xC0);  // held: manual/fixed and constant
    } else {
        slot(0, kUnitsNotUsed, HartNaN(), 0x30);  // not a variable of this device: bad and constant
    }
}

std::uint8_t ReadDeviceVariables(DeviceState& state, Exchange& exchange)
{
    // Builds the response itself because its length follows the request: the extended status, one
    // slot for each code asked for, then the time stamp. Codes after the eighth are ignored, and a
    // code sent twice gets two slots.
    Bytes out{Byte(state, extended_fld_device_status)};
    for (std::uint8_t code : exchange.request.first(std::min<std::size_t>(exchange.request.size(), 8)))
        AppendSlot(state, code, out);
    AppendUnsigned(out, state.TimeStamp(), 4);  // when the first slot's value was taken: now
    exchange.response = std::move(out);
    return rc::kSuccess;
}

// Commands 11 and 21 address the device by its tag; a device with another tag stays quiet.
std::uint8_t AnswerToOwnTag(ParameterId tagId, const DeviceState& state, Exchange& exchange)
{
    const Bytes* sent = exchange.Written(tagId);
    ByteView own = state.Value(tagId);
    // Compares the encoded bytes, lengths included. Silence makes Run return before it stores
    // anything and ExecuteCommand report NoAnswer, which is why the result is success even when
    // the tag differs.
    exchange.silent = !sent || !std::equal(sent->begin(), sent->end(), own.begin(), own.end());
    return rc::kSuccess;
}
std::uint8_t ReadByTag(DeviceState& state, Exchange& exchange) { return AnswerToOwnTag(tag, state, exchange); }
std::uint8_t ReadByLongTag(DeviceState& state, Exchange& exchange) { return AnswerToOwnTag(longTag, state, exchange); }

// A one-byte request is the older form: the loop current follows only at polling address 0.
std::uint8_t WritePollingAddress(DeviceState&, Exchange& exchange)
{
    // Adds the missing mode to the written fields, so that Run stores it together with the
    // address: address 0 gives mode 1, address 5 gives mode 0. The address itself is present,
    // since the entry asks for at least one byte.
    if (!exchange.Written(loop_current_mode))
        exchange.written.emplace_back(loop_current_mode, Bytes(1, exchange.WrittenNumber(polling_address) == 0 ? 1 : 0));
    return rc::kSuccess;
}

std::uint8_t WriteRangeValues(DeviceState& state, Exchange& exchange)
{
    // The sensor limits below are in the device's current units, so values sent in other units
    // could not be compared with them.
    if (exchange.WrittenNumber(snsrUnits) != state.Number(snsrUnits)) return rc::kInvalidUnits;
    double upper = exchange.WrittenNumber(upperRange_value), lower = exchange.WrittenNumber(lowerRange_value);
    double usl = state.Number(snsrUSL), lsl = state.Number(snsrLSL);
    // Both values are judged before either is refused, because two bad values have a code of their
    // own. With limits 0 to 100, lower -5 and upper 120 give kBothRangeValuesOutOfLimits, while
    // lower -5 and upper 50 give kCommandSpecific10. Lower 80 and upper 20 is accepted as a
    // reversed range if the minimum span is no more than 60.
    std::uint8_t lowerCode = lower > usl ? rc::kCommandSpecific9 : lower < lsl ? rc::kCommandSpecific10 : 0;
    std::uint8_t upperCode = upper > usl ? rc::kCommandSpecific11 : upper < lsl ? rc::kCommandSpecific12 : 0;
    if (lowerCode && upperCode) return rc::kBothRangeValuesOutOfLimits;
    if (lowerCode || upperCode) return lowerCode ? lowerCode : upperCode;
    if (upper == lower) return rc::kInvalidSpan;
    return std::abs(upper - lower) < state.Number(snsrMinimumSpan) ? rc::kSpanTooSmall : rc::kSuccess;
}

// A host sends the change counter it last read, so that it cannot clear the flag of a change it
// has not seen; a request without it, from a host older than the counter, resets the flag anyway.
std::uint8_t ResetConfigurationChanged(DeviceState& state, Exchange& exchange)
{
    // The entry's minimum is 0, so an empty request gets this far. A single byte is a counter cut
    // short, which DecodeRequest leaves out; without this test it would pass for a request without
    // a counter and reset the flag.
    if (exchange.request.size() == 1) return rc::kTooFewDataBytes;
    if (exchange.Written(config_change_counter) &&
        exchange.WrittenNumber(config_change_counter) != state.Number(config_change_counter))
        return rc::kCommandSpecific9;
    state.ResetConfigurationChanged();
    return rc::kSuccess;
}

std::uint8_t SetFixedCurrent(DeviceState& state, Exchange& exchange)
{
    if (state.Multidrop()) return rc::kCommandSpecific11;
    double milliamps = exchange.WrittenNumber(loopCurrent);
    // Zero releases the output instead of fixing it, and must be handled before the lower limit,
    // which would refuse it. The entry has no kStores: the current reaches the state through
    // SetFixedCurrent, and the answer shows loopCurrent as it stands after Run has advanced the
    // state.
    if (milliamps == 0) {
        state.SetFixedCurrent(std::nullopt);
        return rc::kSuccess;
    }
    if (milliamps > kLoopMaximum) return rc::kTooLarge;
    if (milliamps < kLoopMinimum) return rc::kTooSmall;
    state.SetFixedCurrent(milliamps);
    return rc::kSuccess;
}

std::uint8_t Reset(DeviceState&, Exchange& exchange)
{
    // Only asks for the reset. ExecuteCommand performs it after the answer is complete, so the
    // answer still describes the device as it was before.
    exchange.resetAfterAnswer = true;
    return rc::kSuccess;
}

// The zero is taken only when the applied gas lies within 5 % of the sensor's span of zero.
std::uint8_t SetZero(DeviceState& state, Exchange&)
{
    // With limits 0 and 100 the window is 5: a reading of 5.1 is refused with kCommandSpecific9,
    // one of -6 with kCommandSpecific10.
    double window = 0.05 * (state.Number(snsrUSL) - state.Number(snsrLSL));
    double reading = state.Number(snsrValue);
    if (reading > window) return rc::kCommandSpecific9;
    if (reading < -window) return rc::kCommandSpecific10;
    // The sensor's present concentration becomes the offset, and the gain is passed back unchanged
    // so that an earlier span adjustment survives.
    state.Sensor().SetCalibration(state.Sensor().Concentration(state.Now()), state.Sensor().Gain());
    return rc::kSuccess;
}

// Commands 36 and 37 take the applied gas as the upper or lower range value; it must lie within
// the sensor's limits.
std::uint8_t SetRangeValueToApplied(DeviceState& state, ParameterId rangeValue)
{
    // The request carries no value, so there is nothing for Run to store; the range value is
    // written here, after both limits have been checked.
    double reading = state.Number(snsrValue);
    if (reading > state.Number(snsrUSL)) return rc::kCommandSpecific9;
    if (reading < state.Number(snsrLSL)) return rc::kCommandSpecific10;
    state.SetNumber(rangeValue, reading);
    return rc::kSuccess;
}
std::uint8_t SetUpperRangeValue(DeviceState& state, Exchange&) { return SetRangeValueToApplied(state, upperRange_value); }
std::uint8_t SetLowerRangeValue(DeviceState& state, Exchange&) { return SetRangeValueToApplied(state, lowerRange_value); }

// A loop trim needs the output fixed at the end of the scale it trims, and a measured current
// near it; the answer repeats the measured current.
std::uint8_t TrimLoop(DeviceState& state, Exchange& exchange, double point)
{
    if (state.Multidrop()) return rc::kCommandSpecific11;
    // An empty optional differs from any number, so this also refuses a loop that is not fixed at
    // all. The host must first fix the current at exactly this point with command 40.
    if (state.FixedCurrent() != point) return rc::kCommandSpecific9;
    double measured = exchange.WrittenNumber(loopCurrent);
    // Accepts 1 mA to either side: at point 4.0 a measured 3.2 passes, 5.5 is too large and 2.9
    // too small.
    if (measured > point + 1.0) return rc::kTooLarge;
    if (measured < point - 1.0) return rc::kTooSmall;
    // EncodeResponse would send the state's loop current, not the measured one, so the request's
    // bytes are returned. Run has already checked that the request holds the whole field.
    exchange.response = Bytes(exchange.request.begin(), exchange.request.begin() + 4);
    return rc::kSuccess;
}
std::uint8_t TrimLoopZero(DeviceState& state, Exchange& exchange) { return TrimLoop(state, exchange, 4.0); }
std::uint8_t TrimLoopGain(DeviceState& state, Exchange& exchange) { return TrimLoop(state, exchange, 20.0); }

std::uint8_t ReadAdditionalStatus(DeviceState& state, Exchange&)
{
    // Runs before the answer is encoded, so the status bytes are read from the state with the mark
    // already set.
    state.MarkAdditionalStatusRead();
    return rc::kSuccess;
}

std::uint8_t SelectDeviceVariable(DeviceState&, Exchange& exchange)
{
    // An accepted code is stored by Run before the answer is encoded, and the answer's layout
    // begins with that parameter, so the host gets back the code it sent.
    return IsGasVariable(exchange.WrittenNumber(device_variable_code)) ? rc::kSuccess : rc::kInvalidSelection;
}

std::uint8_t SelectTrimVariable(DeviceState&, Exchange& exchange)
{
    return IsGasVariable(exchange.WrittenNumber(device_variable_trim_code)) ? rc::kSuccess
                                                                            : rc::kInvalidDeviceVariable;
}

// Command 83 restores the factory trim (no offset, unit gain) of the gas variable.
std::uint8_t ResetTrim(DeviceState& state, Exchange& exchange)
{
    if (!IsGasVariable(exchange.WrittenNumber(device_variable_trim_code))) return rc::kInvalidDeviceVariable;
    state.Sensor().SetCalibration(0.0, 1.0);
    return rc::kSuccess;
}

std::uint8_t SetClock(DeviceState& state, Exchange& exchange)
{
    state.SetTimeOfDay(static_cast<int>(exchange.WrittenNumber(hours)), static_cast<int>(exchange.WrittenNumber(minutes)));
    return rc::kSuccess;
}

// Alarm set points lie within the sensor's limits. Commands 174 and 175 address an alarm by its
// index (0 for the first), as the host's alarm choice gives it.
std::uint8_t WriteAlarmSetpoint(DeviceState& state, Exchange& exchange)
{
    double setpoint = exchange.WrittenNumber(almSetpoint);
    if (setpoint > state.Number(snsrUSL)) return rc::kTooLarge;
    if (setpoint < state.Number(snsrLSL)) return rc::kTooSmall;
    // Adds the alarm index to the first alarm's id, so the set point ids must stay consecutive:
    // index 2 reaches two ids past alm1Setpoint. The index is not tested here; Check has compared
    // it with the definition of almNum. Run stores almNum and almSetpoint as well, which is what
    // the answer repeats.
    state.SetNumber(alm1Setpoint + static_cast<int>(exchange.WrittenNumber(almNum)), setpoint);
    return rc::kSuccess;
}

std::uint8_t WriteAlarmAction(DeviceState& state, Exchange& exchange)
{
    // Needs consecutive ids for the alarm actions in the same way.
    state.SetNumber(alm1Actions + static_cast<int>(exchange.WrittenNumber(almNum)), exchange.WrittenNumber(almAction));
    return rc::kSuccess;
}

std::uint8_t WriteUpperTrimPoint(DeviceState& state, Exchange& exchange)
{
    // Only judges the value; Run stores it on success. The limits are parameters of the sensor,
    // not constants of the definition, so Check cannot apply them.
    double point = exchange.WrittenNumber(snsrUpperTrimPoint);
    if (point > state.Number(snsrMaximumUTP)) return rc::kTooLarge;
    if (point < state.Number(snsrMinimumUTP)) return rc::kTooSmall;
    return rc::kSuccess;
}

std::uint8_t ResetSensor(DeviceState& state, Exchange&)
{
    state.Sensor().ResetStatistics(state.Now());
    return rc::kSuccess;
}

std::uint8_t StartCalibration(DeviceState& state, Exchange& exchange)
{
    state.StartCalibration(static_cast<int>(exchange.WrittenNumber(calMode)));
    return rc::kSuccess;
}

std::uint8_t AbortCalibration(DeviceState& state, Exchange& exchange)
{
    // A zero is accepted and leaves a running calibration alone.
    if (exchange.WrittenNumber(cal_abort) != 0) state.AbortCalibration();
    return rc::kSuccess;
}

// The host's go: the reading the calibration is at is taken now.
std::uint8_t CalibrationStep(DeviceState& state, Exchange&)
{
    // Mode 0 means that no calibration is running, so there is no reading to take. Otherwise the
    // calibration's own result becomes the response code, and an error among them keeps Run from
    // raising the configuration-changed flag.
    if (state.Number(calMode) == 0) return rc::kAccessRestricted;
    return state.TakeCalibrationReading();
}

std::uint8_t Squawk(DeviceState& state, Exchange&)
{
    state.Squawk();
    return rc::kSuccess;
}

std::uint8_t AcknowledgeAlarms(DeviceState& state, Exchange&)
{
    state.Sensor().AcknowledgeAlarms();
    return rc::kSuccess;
}

std::uint8_t WriteProtectMode(DeviceState& state, Exchange& exchange)
{
    // Sets the parameter that Run tests for protection, while protectMode itself is stored through
    // kStores. The table entry must stay without kWriteProtected: Run would refuse the command
    // while protection is on, and the host could not switch it off again with it.
    state.SetNumber(write_protect, exchange.WrittenNumber(protectMode));
    return rc::kSuccess;
}

// ---- The table ----------------------------------------------------------------------------

using namespace flag;
// The usual flags of a configuration write: store the decoded fields, raise the
// configuration-changed flag, and refuse the command while the device is write protected.
constexpr unsigned kWrite = kStores | kConfiguration | kWriteProtected;
constexpr std::span<const Field> kNone;

// Must stay sorted by command number, because FindCommand uses a binary search. The columns are
// number, request, response, flags, handler and minimum request length; without the last, the
// whole request layout is required. An entry with kWrite and no handler, such as 17, is a complete
// write command: Run checks, stores and answers it from the layouts.
const CommandEntry kCommands[] = {
    {0, kNone, kIdentity},
    {1, kNone, kPrimaryVariable},
    {2, kNone, kLoopAndPercent},
    {3, kNone, kDynamicVariables},
    {6, kPollingAddressWrite, kLoopConfiguration, kWrite, WritePollingAddress, 1},
    {7, kNone, kLoopConfiguration},
    {8, kNone, kClassifications},
    {9, kNone, kNone, 0, ReadDeviceVariables, 1},
    {11, kTag, kShortIdentity, 0, ReadByTag},
    {12, kNone, kMessage},
    {13, kNone, kTagDescriptorDate},
    {14, kNone, kTransducer},
    {15, kNone, kDeviceInformation},
    {16, kNone, kFinalAssembly},
    {17, kMessage, kMessage, kWrite},
    {18, kTagDescriptorDate, kTagDescriptorDate, kWrite},
    {19, kFinalAssembly, kFinalAssembly, kWrite},
    {20, kNone, kLongTag},
    {21, kLongTag, kShortIdentity, 0, ReadByLongTag},
    {22, kLongTag, kLongTag, kWrite},
    {35, kRangeValues, kRangeValues, kWrite, WriteRangeValues},
    {36, kNone, kNone, kConfiguration | kWriteProtected, SetUpperRangeValue},
    {37, kNone, kNone, kConfiguration | kWriteProtected, SetLowerRangeValue},
    {38, kConfigurationCounter, kConfigurationCounter, kWriteProtected, ResetConfigurationChanged, 0},
    {40, kLoopCurrent, kLoopCurrent, kWriteProtected, SetFixedCurrent},
    {41, kNone, kNone},
    {42, kNone, kNone, 0, Reset},
    {43, kNone, kNone, kConfiguration | kWriteProtected, SetZero},
    {45, kLoopCurrent, kLoopCurrent, kConfiguration | kWriteProtected, TrimLoopZero},
    {46, kLoopCurrent, kLoopCurrent, kConfiguration | kWriteProtected, TrimLoopGain},
    {48, kNone, kAdditionalStatus, 0, ReadAdditionalStatus},
    {54, kVariableCode, kVariableInformation, kStores, SelectDeviceVariable},
    {59, kResponsePreambles, kResponsePreambles, kWrite},
    {71, kLockCode, kLockCode, kStores},
    {72, kNone, kNone, 0, Squawk},
    {80, kTrimCode, kTrimPoints, kStores, SelectTrimVariable},
    {83, kTrimCode, kTrimCode, kStores | kConfiguration | kWriteProtected, ResetTrim},
    {129, kNone, kSensorType},
    {130, kNone, kClock},
    {131, kNone, kSetpoints},
    {132, kNone, kAlarmActions},
    {133, kNone, kStatistics},
    {134, kNone, kLastCalibration},
    {135, kNone, kGasTable},
    {136, kNone, kInputVoltage},
    {137, kNone, kDriftCount},
    {139, kNone, kSensorStatus},
    {140, kNone, kSwapDelay},
    {141, kNone, kCalibrationSignal},
    {142, kNone, kAlertOption},
    {143, kNone, kSensorTemperature},
    {144, kNone, kRelaySettings},
    {172, kDeviceId, kDeviceId, kWrite},
    {173, kClock, kClock, kStores | kWriteProtected, SetClock},
    {174, kAlarmSetpoint, kAlarmSetpoint, kWrite, WriteAlarmSetpoint},
    {175, kAlarmAction, kAlarmAction, kWrite, WriteAlarmAction},
    {176, kAveragingInterval, kAveragingInterval, kWrite},
    {177, kUpperTrimPoint, kUpperTrimPoint, kWrite, WriteUpperTrimPoint},
    {178, kGasTable, kGasTable, kWrite},
    {179, kOne, kNone, kWriteProtected, ResetSensor},
    {180, kSwapDelay, kSwapDelay, kWrite},
    {181, kCalibrationSignal, kCalibrationSignal, kWrite},
    {182, kCalibrationMode, kCalibrationMode, kStores | kWriteProtected, StartCalibration},
    {183, kCalibrationAbort, kCalibrationAbort, kStores | kWriteProtected, AbortCalibration},
    {184, kOne, kNone, kConfiguration | kWriteProtected, CalibrationStep},
    {185, kOne, kNone, 0, AcknowledgeAlarms},
    {186, kProtectMode, kProtectMode, kStores | kConfiguration, WriteProtectMode},
    {187, kAlertOption, kAlertOption, kWrite},
    {188, kRelaySettings, kNone, kWrite},
};

// ---- The engine ---------------------------------------------------------------------------

std::size_t FieldWidth(const Field& field)
{
    // Fixed and masked fields are settled before the lookup, as a fixed byte has no parameter
    // behind its id of 0. Any other id in a layout must be known to FindParameter, whose result is
    // used without a test.
    return field.constant || field.mask ? 1 : FindParameter(field.id)->Width();
}

// The code a written value earns when the device cannot take it; success when it can.
std::uint8_t Check(const Field& field, const ParameterDefinition& definition, ByteView bytes)
{
    // A code given by the field replaces whichever usual code applies, whether the value is
    // outside the allowed list or beyond a limit.
    auto refuse = [&](std::uint8_t usual) { return field.invalidCode ? field.invalidCode : usual; };
    // Dates and text are settled first because the numeric checks below do not apply to them. A
    // number must pass both tests: the allowed list, where there is one, and then the limits.
    if (definition.type == ValueType::Date) return IsValidDate(DecodeDate(bytes)) ? rc::kSuccess : refuse(rc::kCommandSpecific9);
    if (definition.IsText()) return rc::kSuccess;
    double value = DecodeNumber(definition, bytes);
    if (!definition.allowed.empty() &&
        std::find(definition.allowed.begin(), definition.allowed.end(), value) == definition.allowed.end())
        return refuse(rc::kInvalidSelection);
    if (value > definition.maximum) return refuse(rc::kTooLarge);
    if (value < definition.minimum) return refuse(rc::kTooSmall);
    return rc::kSuccess;
}

// Reads the request's fields; a request may stop early only where the entry allows it.
std::uint8_t DecodeRequest(const CommandEntry& entry, Exchange& exchange)
{
    std::size_t offset = 0;
    for (const Field& field : entry.request) {
        std::size_t width = FieldWidth(field);
        // Stops at the first field that does not fit whole. Run has already enforced the minimum
        // length, so this happens where the entry sets a lower one: command 6 with one byte
        // decodes the address and leaves the mode unwritten. Bytes after the last field are
        // ignored.
        if (offset + width > exchange.request.size()) break;
        ByteView bytes = exchange.request.subspan(offset, width);
        offset += width;
        if (field.constant) {
            if (bytes[0] != *field.constant) return rc::kInvalidSelection;
            continue;
        }
        // The first refused field ends decoding. Fields accepted before it are merely listed in
        // the exchange and have not touched the state.
        if (std::uint8_t code = Check(field, *FindParameter(field.id), bytes)) return code;
        exchange.written.emplace_back(field.id, Bytes(bytes.begin(), bytes.end()));
    }
    return rc::kSuccess;
}

Bytes EncodeResponse(const DeviceState& state, std::span<const Field> layout)
{
    Bytes out;
    std::uint8_t groupMask = 0;  // bits taken in the last byte by masked fields
    for (const Field& field : layout) {
        if (field.constant) {
            out.push_back(*field.constant);
            groupMask = 0;
        } else if (field.mask) {
            // Starts a new byte when no group is open or when the field's bits are already taken;
            // otherwise the field joins the last byte.
            if ((groupMask & field.mask) != 0 || groupMask == 0) {
                out.push_back(0);
                groupMask = 0;
            }
            int shift = std::countr_zero(field.mask);
            // The mask's lowest bit gives the shift. In the identity, hardware revision 2 under
            // mask 0xF8 becomes 2 << 3 = 0x10, and signaling code 1 under 0x07 joins it to make
            // 0x11. Masking after the shift keeps an oversized value out of its neighbour's bits.
            out.back() |= static_cast<std::uint8_t>((state.Value(field.id)[0] << shift) & field.mask);
            groupMask |= field.mask;
        } else {
            ByteView bytes = state.Value(field.id);
            out.insert(out.end(), bytes.begin(), bytes.end());
            groupMask = 0;
        }
    }
    return out;
}

// The order of the steps decides which code a host sees: a short request is reported before write
// protection, and protection before a bad value. The handler runs before the fields are stored, so
// it can compare what was written with what the device still holds.
std::uint8_t Run(DeviceState& state, const CommandEntry& entry, Exchange& exchange)
{
    if (exchange.request.size() < entry.minimumRequest.value_or(LayoutSize(entry.request))) return rc::kTooFewDataBytes;
    if ((entry.flags & kWriteProtected) && state.Number(write_protect) == 1) return rc::kWriteProtected;
    if (std::uint8_t code = DecodeRequest(entry, exchange)) return code;
    std::uint8_t code = entry.handler ? entry.handler(state, exchange) : rc::kSuccess;
    // Tests for an error and not for any nonzero code, so a handler's code that IsError does not
    // count as one still lets the values be stored. A refused or silent command leaves here with
    // its decoded fields unstored.
    if (rc::IsError(code) || exchange.silent) return code;
    if (entry.flags & kStores)
        for (const auto& [id, bytes] : exchange.written) state.SetValue(id, bytes);
    if (entry.flags & kConfiguration) state.RaiseConfigurationChanged();
    state.Advance(state.Now());  // what was written shows in the live values at once
    return code;
}

// Drops the working state: the fixed current, a calibration in progress and the statistics. Stored
// configuration is not reset here. The final Advance brings the live values in line before the
// next request.
void PowerUp(DeviceState& state)
{
    state.SetFixedCurrent(std::nullopt);
    state.Sensor().AcknowledgeAlarms();
    state.ClearCalibration();
    state.Sensor().ResetStatistics(state.Now());
    state.SetColdStart(true);
    state.Advance(state.Now());
}
}  // namespace

// Returns the first entry for the id, or null when the request ended before the field or its
// layout does not contain it.
const Bytes* Exchange::Written(ParameterId id) const
{
    auto it = std::find_if(written.begin(), written.end(), [id](const auto& w) { return w.first == id; });
    return it == written.end() ? nullptr : &it->second;
}

// The field must have been written, as the result of Written is used without a test. For a field
// that a request may leave out, call Written first, as ResetConfigurationChanged does.
double Exchange::WrittenNumber(ParameterId id) const { return DecodeNumber(*FindParameter(id), *Written(id)); }

std::span<const CommandEntry> DeviceCommands() { return kCommands; }

const CommandEntry* FindCommand(std::uint8_t number)
{
    // Finds the first entry whose number is not below the key, which need not be the command
    // itself: 10 lands on the entry for 11, so the numbers are compared again and the result is
    // null.
    auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), number,
                               [](const CommandEntry& e, std::uint8_t key) { return e.number < key; });
    return it != std::end(kCommands) && it->number == number ? &*it : nullptr;
}

// Groups masked fields by the same rule as EncodeResponse, and the two must change together. Masks
// 0xF8 and 0x07 in a row count as one byte; a mask that overlaps bits already taken, or that
// follows an unmasked field, starts another.
std::size_t LayoutSize(std::span<const Field> layout)
{
    std::size_t size = 0;
    std::uint8_t groupMask = 0;
    for (const Field& field : layout) {
        bool shares = field.mask && groupMask && (groupMask & field.mask) == 0;
        if (!shares) size += FieldWidth(field);
        groupMask = field.mask ? static_cast<std::uint8_t>((shares ? groupMask : 0) | field.mask) : 0;
    }
    return size;
}

Answer ExecuteCommand(DeviceState& state, std::uint8_t command, ByteView request)
{
    Answer answer;
    answer.command = command;
    const CommandEntry* entry = FindCommand(command);
    Exchange exchange;
    exchange.command = command;
    exchange.request = request;
    answer.status = entry ? Run(state, *entry, exchange) : rc::kNotImplemented;
    // Leaves before the cold-start mark is cleared, so the mark waits for a request that is really
    // answered.
    if (exchange.silent) {
        answer.kind = AnswerKind::NoAnswer;
        return answer;
    }
    // A refused command carries its status bytes without data. A response built by the handler
    // takes precedence over the table's layout.
    if (entry && !rc::IsError(answer.status))
        answer.data = exchange.response ? *exchange.response : EncodeResponse(state, entry->response);
    // The status is read before the cold-start mark is cleared, and the mark is cleared before
    // PowerUp sets it again. In another order the mark would be gone before a host saw it, or a
    // reset would lose the mark it has just set. An error answer clears it too.
    answer.deviceStatus = state.StatusByte();
    state.SetColdStart(false);
    if (exchange.resetAfterAnswer) PowerUp(state);
    return answer;
}

}  // namespace sim
