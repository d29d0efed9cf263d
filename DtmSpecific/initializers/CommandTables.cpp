/*
 * Holds the device's HART command set as data: for each command number, the items of its request
 * and response, the parameters it writes and reads, and the response codes it can return. Small
 * helpers build the items and registrations, the constants below them hold blocks that several
 * commands share, and CommandRows puts all of it into one table on its first call. Items stand in
 * the order of the bytes on the wire, so moving one changes how a telegram is built or read.
 */
#include "DtmSpecific/initializers/CommandTables.h"

#include <initializer_list>

#include "DtmSpecific/methods/ParameterId.h"
#include "hart/ResponseClass.h"

namespace QuillonContent {
namespace {

using namespace ParameterId;

// A mask names the bits of a byte that belong to the item, and 0 leaves the item unmasked.
// Neighbouring items whose masks complete each other share one byte: in kShortIdentity,
// hardware_revision takes 0xF8 and physical_signaling_code 0x07, together 0xFF.
CommandItem P(ParameterId::Name id, std::uint32_t mask = 0) { return {CommandItem::Parameter, id, mask, {}}; }
// The byte's value is stored in the field that holds a parameter id in the other kinds, so the
// kind must be checked before that field is used as an id.
CommandItem K(std::int32_t byte) { return {CommandItem::Constant, byte, 0, {}}; }

// An indexed item: literal element and member numbers from the collection on.
CommandItem I(ParameterId::Name collection, std::initializer_list<std::int32_t> steps)
{
    CommandItem item{CommandItem::Indexed, collection, 0, {}};
    // False marks the step as a plain number, whereas V passes true for a step that is the id of a
    // parameter whose value is the number. The steps run from the outside in: Gas(1) gives
    // dynamic_variables with the path 0, 29, 1.
    for (std::int32_t step : steps) item.path.push_back({step, false});
    return item;
}

// A member of the device variable that a selecting parameter's current value picks out of
// deviceVariables.
CommandItem V(ParameterId::Name selector, std::int32_t member, std::uint32_t mask = 0)
{
    // The element is chosen when the path is resolved, not when the table is built. For
    // V(device_variable_code_1, 5), a device_variable_code_1 of 2 leads to member 5 of element 2
    // in deviceVariables, and a later value of 0 leads to element 0 with the same row.
    return {CommandItem::Indexed, deviceVariables, mask, {{selector, true}, {member, false}}};
}

// Read registrations without a preset (0 stands for none there, not for device_status).
std::vector<ReadRegistration> Reads(std::initializer_list<ParameterId::Name> ids)
{
    std::vector<ReadRegistration> reads;
    for (ParameterId::Name id : ids) reads.push_back({id, 0});
    return reads;
}

// Read registrations that first set the selecting parameter to 0.
std::vector<ReadRegistration> Reads(std::initializer_list<ParameterId::Name> ids, ParameterId::Name preset)
{
    std::vector<ReadRegistration> reads;
    // With the selector at 0 the request asks for device variable 0, and the V items of the answer
    // resolve to element 0. Since a preset of 0 means none, device_status, whose id is 0, cannot
    // serve as a selector here.
    for (ParameterId::Name id : ids) reads.push_back({id, preset});
    return reads;
}

// The braces hold two pointers, which cannot become int32 elements, so the vector takes its range
// constructor and converts each id to a number.
std::vector<std::int32_t> Writes(std::initializer_list<ParameterId::Name> ids) { return {ids.begin(), ids.end()}; }

// A member of one of the primary variable's records, reached through the dynamic variables:
// element 0, then the member of primary_variable that holds the record, then the member itself.
constexpr std::int32_t kGas = 29, kScaling = 30, kAnalog = 31;
// The member numbers are the same as those V uses within deviceVariables: 0 is the value, 1 the
// unit, 5 the classification, 7 and 8 the upper and lower sensor limits. Command 14 reads Gas(7)
// where command 54 reads V(device_variable_code, 7).
CommandItem Gas(std::int32_t member) { return I(dynamic_variables, {0, kGas, member}); }
// The rows use 24 for the percent of range, 25 for the transfer function, 26 and 27 for the upper
// and lower range values and 28 for their unit. Commands 15 and 35 send the unit first, hence the
// order 28, 26, 27.
CommandItem Scaling(std::int32_t member) { return I(dynamic_variables, {0, kScaling, member}); }
// The rows use 21 for the loop current, 22 for the alarm code and 23 for the loop flags.
CommandItem Analog(std::int32_t member) { return I(dynamic_variables, {0, kAnalog, member}); }

// Keeps the order of the parts and does not remove duplicates, so a part must not repeat a
// response code that another one brings. Callers name T because it cannot be deduced from nested
// braces.
template <class T>
std::vector<T> Join(std::initializer_list<std::vector<T>> parts)
{
    std::vector<T> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The identity block of commands 0, 11 and 21.
const std::vector<CommandItem> kShortIdentity = {
    K(254), P(device_type), P(request_preambles), P(universal_revision), P(transmitter_revision),
    P(software_revision), P(hardware_revision, 0xF8), P(physical_signaling_code, 0x07), P(device_flags), P(device_id),
    P(response_preambles), P(max_num_device_variables), P(config_change_counter), P(extended_fld_device_status),
    P(manufacturer_id),
};
// Only command 0 answers with these two extra items; 11 and 21 stop at kShortIdentity, and command
// 0 registers no read for either of the two. It must stay below kShortIdentity, since constants in
// one source are initialised from top to bottom and Join copies the contents at once.
const std::vector<CommandItem> kIdentity =
    Join<CommandItem>({kShortIdentity, {P(private_label_distributor), P(device_profile)}});

// One slot of command 9: the selecting code, then classification, unit, value and the status byte
// of the device variable it selects.
std::vector<CommandItem> VariableSlot(ParameterId::Name s)
{
    // The last three items split one status byte, as 0xC0, 0x30 and 0x0F add up to 0xFF. A status
    // byte of 0xD3, binary 11010011, gives the bits 11 to member 2, 01 to member 3 and 0011 to
    // member 4. The selecting code comes first, as in the telegram, and the six V items behind it
    // depend on its value.
    return {P(s), V(s, 5), V(s, 1), V(s, 0),
            V(s, 2, 0xC0), V(s, 3, 0x30), V(s, 4, 0x0F)};
}

// The six ids stand in the order of the six V items in VariableSlot, so a change to one list needs
// the same change in the other. Command 9 calls this for four selectors, which makes 24
// registrations plus the one for extended_fld_device_status; each of the six ids is thus
// registered four times, told apart by its preset.
std::vector<ReadRegistration> VariableSlotReads(ParameterId::Name s)
{
    return Reads({snsrClassification, snsrUnits, snsrValue, snsrPDQ, snsrLS, snsrStatus}, s);
}

const ResponseCodeRow kSuccess = {0, 0, L"no_command_specific_errors"};
// Command 6 does not use this row but gives code 2 a text of its own, about the poll address.
const ResponseCodeRow kInvalidSelection = {2, 3, L"invalid_selection"};
const ResponseCodeRow kTooLarge = {3, 3, L"passed_parameter_too_large"};
const ResponseCodeRow kTooSmall = {4, 3, L"passed_parameter_too_small"};
const ResponseCodeRow kTooFew = {5, 3, L"too_few_data_bytes_recieved"};
const ResponseCodeRow kSpecificError = {6, 6, L"xmtr_specific_command_error"};
const ResponseCodeRow kWriteProtected = {7, 4, L"in_write_protect_mode"};
// The meaning of code 8 depends on the command: here it is a failed update, for 35 and 59 a value
// set to the nearest possible one, for 48 an update in progress. Codes 9 to 14 vary in the same
// way, so they are written out in the rows that need them and must not move into a shared list.
const ResponseCodeRow kUpdateFailure = {8, 1, L"update_failure"};
const ResponseCodeRow kRestricted = {16, 4, L"access_restricted"};
// The code comes from the shared HART constant. The qualified name is needed, because a plain
// kBusy here would already mean the row being defined.
const ResponseCodeRow kBusy = {quillon::hart::kBusy, 4, L"busy"};
// Commands 22 and 71 append this list. Command 173 brings its own texts for 33, 34 and 36 instead,
// so the list must not be joined there as well.
const std::vector<ResponseCodeRow> kDelayed = {
    {33, 4, L"delayed_response_initiated"}, {34, 4, L"delayed_response_running"},
    {35, 4, L"delayed_response_dead"}, {36, 4, L"delayed_response_conflict"},
};

// Shared by the commands from 129 to 188; command 173 adds its delayed-response codes to it.
const std::vector<ResponseCodeRow> kDeviceSpecific = {kSuccess, kInvalidSelection, kTooLarge, kTooSmall,
                                                      kTooFew,  kWriteProtected,   kRestricted, kBusy};
// Serves commands 1, 2 and 3 and has no busy row, unlike kReadBusy, which serves 12 to 16 and 20.
const std::vector<ResponseCodeRow> kRead = {kSuccess, kSpecificError, kUpdateFailure, kRestricted};
const std::vector<ResponseCodeRow> kReadBusy = {kSuccess, kRestricted, kBusy};
// Serves 17, 19 and 22. Command 18 also needs code 9 for a bad date and so lists its codes itself.
const std::vector<ResponseCodeRow> kWrite = {kSuccess, kTooFew, kSpecificError, kWriteProtected, kRestricted, kBusy};
// Used by 40, 45 and 46, and also by 59. It leaves out kRestricted and kBusy, which each of these
// rows adds after its own codes; putting them in here would list both twice.
const std::vector<ResponseCodeRow> kLoopCurrentCodes = {kSuccess, kTooLarge, kTooSmall, kTooFew, kSpecificError,
                                                        kWriteProtected};

}  // namespace

// Rows are not sorted by number: 129 to 188 come first, then 0, 11, 21, 1 and so on, so a search
// must compare numbers. A write sends every request item, not just the parameter that changed:
// writing tag through command 18 also sends descriptor and date, which must hold valid values by
// then. An item may be sent without being registered, as snsrUnits is in command 35, which
// registers only the two range values. Rows with neither writes nor reads, such as 42, tie no
// parameter to the command.
const std::vector<CommandRow>& CommandRows()
{
    // number, request, response, writes, reads, response codes
    static const std::vector<CommandRow> rows = {
        {129, {}, {P(snsrType)}, {}, Reads({snsrType}), kDeviceSpecific},
        {130, {}, {P(hours), P(minutes)}, {}, Reads({hours, minutes}), kDeviceSpecific},
        {131, {}, {P(alm1Setpoint), P(alm2Setpoint), P(alm3Setpoint)}, {},
         Reads({alm1Setpoint, alm2Setpoint, alm3Setpoint}), kDeviceSpecific},
        {132, {}, {P(alm1Actions), P(alm2Actions), P(alm3Actions)}, {}, Reads({alm1Actions, alm2Actions, alm3Actions}),
         kDeviceSpecific},
        {133, {}, {P(minValue), P(maxValue), P(avgValue), P(avgInterval)}, {},
         Reads({minValue, maxValue, avgValue, avgInterval}), kDeviceSpecific},
        {134, {}, {P(lastCalDate)}, {}, Reads({lastCalDate}), kDeviceSpecific},
        {135, {}, {P(gasTable)}, {}, Reads({gasTable}), kDeviceSpecific},
        {136, {}, {P(inputVoltage)}, {}, Reads({inputVoltage}), kDeviceSpecific},
        {137, {}, {P(driftCount)}, {}, Reads({driftCount}), kDeviceSpecific},
        {139, {}, {P(sensorStatus)}, {}, Reads({sensorStatus}), kDeviceSpecific},
        {140, {}, {P(swapDelay)}, {}, Reads({swapDelay}), kDeviceSpecific},
        {141, {}, {P(calSigEna)}, {}, Reads({calSigEna}), kDeviceSpecific},
        {142, {}, {P(alertOption)}, {}, Reads({alertOption}), kDeviceSpecific},
        {143, {}, {P(snsrTemp)}, {}, Reads({snsrTemp}), kDeviceSpecific},
        {144, {}, {P(relaySettings)}, {}, Reads({relaySettings}), kDeviceSpecific},
        {172, {P(device_id)}, {P(device_id)}, Writes({device_id}), {}, kDeviceSpecific},
        {173, {P(hours), P(minutes)}, {P(hours), P(minutes)}, Writes({hours, minutes}), {},
         Join<ResponseCodeRow>({kDeviceSpecific,
                                {{33, 4, L"CMD_173_33_Descr"}, {34, 4, L"CMD_173_34_Descr"}, {36, 4, L"CMD_173_36_Descr"}}})},
        {174, {P(almNum), P(almSetpoint)}, {P(almNum), P(almSetpoint)}, {}, {}, kDeviceSpecific},
        {175, {P(almNum), P(almAction)}, {P(almNum), P(almAction)}, {}, {}, kDeviceSpecific},
        {176, {P(avgInterval)}, {P(avgInterval)}, Writes({avgInterval}), {}, kDeviceSpecific},
        {177, {P(snsrUpperTrimPoint)}, {P(snsrUpperTrimPoint)}, Writes({snsrUpperTrimPoint}), {}, kDeviceSpecific},
        {178, {P(gasTable)}, {P(gasTable)}, Writes({gasTable}), {}, kDeviceSpecific},
        {179, {K(0x01)}, {}, {}, {}, kDeviceSpecific},
        {180, {P(swapDelay)}, {P(swapDelay)}, Writes({swapDelay}), {}, kDeviceSpecific},
        {181, {P(calSigEna)}, {P(calSigEna)}, Writes({calSigEna}), {}, kDeviceSpecific},
        {182, {P(calMode)}, {P(calMode)}, {}, {}, kDeviceSpecific},
        {183, {P(cal_abort)}, {P(cal_abort)}, {}, {}, kDeviceSpecific},
        {184, {K(0x01)}, {}, {}, {}, kDeviceSpecific},
        {185, {K(0x01)}, {}, {}, {}, kDeviceSpecific},
        {186, {P(protectMode)}, {P(protectMode)}, {}, {}, kDeviceSpecific},
        {187, {P(alertOption)}, {P(alertOption)}, Writes({alertOption}), {}, kDeviceSpecific},
        {188, {P(relaySettings)}, {}, {}, {}, kDeviceSpecific},

        {0, {}, kIdentity, {},
         Reads({device_type, request_preambles, universal_revision, transmitter_revision, software_revision,
                hardware_revision, physical_signaling_code, device_flags, device_id, response_preambles,
                max_num_device_variables, config_change_counter, extended_fld_device_status, manufacturer_id}),
         {kSuccess}},
        {11, {P(tag)}, kShortIdentity, {}, {}, {kSuccess}},
        {21, {P(longTag)}, kShortIdentity, {}, {}, {kSuccess}},
        {1, {}, {Gas(1), Gas(0)}, {}, Reads({snsrUnits, snsrValue}), kRead},
        {2, {}, {Analog(21), Scaling(24)}, {}, Reads({loopCurrent, percentRange}), kRead},
        // The standard layout: loop current, then unit and value of the one dynamic variable.
        {3, {}, {Analog(21), Gas(1), Gas(0)}, {}, Reads({snsrValue}), kRead},
        {9,
         {P(device_variable_code_1), P(device_variable_code_2), P(device_variable_code_3), P(device_variable_code_4)},
         Join<CommandItem>({{P(extended_fld_device_status)}, VariableSlot(device_variable_code_1),
                            VariableSlot(device_variable_code_2), VariableSlot(device_variable_code_3),
                            VariableSlot(device_variable_code_4)}),
         {},
         Join<ReadRegistration>({Reads({extended_fld_device_status}), VariableSlotReads(device_variable_code_1),
                                 VariableSlotReads(device_variable_code_2), VariableSlotReads(device_variable_code_3),
                                 VariableSlotReads(device_variable_code_4)}),
         {kSuccess, kInvalidSelection, kTooFew, kSpecificError, kUpdateFailure, kRestricted}},
        {6, {P(polling_address), P(loop_current_mode)}, {P(polling_address), P(loop_current_mode)},
         Writes({polling_address, loop_current_mode}), {},
         {kSuccess, {2, 3, L"invalid_poll_address_selection"}, kTooFew, kSpecificError, kWriteProtected,
          {12, 4, L"invalid_mode_selection"}, kRestricted, kBusy}},
        {7, {}, {P(polling_address), P(loop_current_mode)}, {}, Reads({polling_address, loop_current_mode}),
         {kSuccess, kRestricted}},
        {8, {}, {Gas(5)}, {}, Reads({snsrClassification}), {kSuccess, kRestricted}},
        {14, {},
         {Gas(11), Gas(1), Gas(7), Gas(8),
          Gas(9)},
         {}, Reads({snsrSerialNumber, snsrUnits, snsrUSL, snsrLSL, snsrMinimumSpan}), kReadBusy},
        // No read of private_label_distributor: this answer does not carry it.
        {15, {},
         {Analog(22), Scaling(25), Scaling(28),
          Scaling(26), Scaling(27), Gas(10), P(write_protect), K(250),
          Analog(23)},
         {},
         Reads({loop_alarm_code, transfer_function, snsrUnits, upperRange_value, lowerRange_value, snsrDampingValue,
                write_protect, loop_flags}),
         kReadBusy},
        {12, {}, {P(message)}, {}, Reads({message}), kReadBusy},
        {17, {P(message)}, {P(message)}, Writes({message}), {}, kWrite},
        {13, {}, {P(tag), P(descriptor), P(date)}, {}, Reads({tag, descriptor, date}), kReadBusy},
        {18, {P(tag), P(descriptor), P(date)}, {P(tag), P(descriptor), P(date)}, Writes({tag, descriptor, date}), {},
         {kSuccess, kTooFew, kSpecificError, kWriteProtected, {9, 3, L"invalid_date_code_detected"}, kRestricted, kBusy}},
        {16, {}, {P(final_assembly_number)}, {}, Reads({final_assembly_number}), kReadBusy},
        {19, {P(final_assembly_number)}, {P(final_assembly_number)}, Writes({final_assembly_number}), {}, kWrite},
        {20, {}, {P(longTag)}, {}, Reads({longTag}), kReadBusy},
        {22, {P(longTag)}, {P(longTag)}, Writes({longTag}), {}, Join<ResponseCodeRow>({kWrite, kDelayed})},
        {35, {P(snsrUnits), P(upperRange_value), P(lowerRange_value)},
         {Scaling(28), Scaling(26), Scaling(27)}, Writes({upperRange_value, lowerRange_value}), {},
         {kSuccess, kInvalidSelection, kTooFew, kSpecificError, kWriteProtected, {8, 2, L"set_to_nearest_possible_value"},
          {9, 3, L"lower_range_value_too_high"}, {10, 3, L"lower_range_value_too_low"},
          {11, 3, L"upper_range_value_too_high"}, {12, 3, L"upper_range_value_too_low"},
          {13, 3, L"URV_and_LRV_out_of_limits"}, {14, 2, L"span_too_small"}, kRestricted, {18, 3, L"invalid_units"},
          {29, 3, L"invalid_span"}, kBusy}},
        {38, {}, {}, {}, {}, {kSuccess, kSpecificError, kWriteProtected, kRestricted}},
        {40, {P(loopCurrent)}, {Analog(21)}, {}, {},
         Join<ResponseCodeRow>({kLoopCurrentCodes, {{11, 4, L"in_multidrop_mode"}, kRestricted, kBusy}})},
        {42, {}, {}, {}, {}, {kSuccess, kSpecificError, kRestricted, kBusy}},
        {43, {}, {}, {}, {},
         {kSuccess, kSpecificError, kWriteProtected, {9, 5, L"applied_process_too_high"},
          {10, 5, L"applied_process_too_low"}, kRestricted, kBusy}},
        {45, {P(loopCurrent)}, {Analog(21)}, {}, {},
         Join<ResponseCodeRow>({kLoopCurrentCodes,
                                {{9, 4, L"not_in_proper_current_mode"}, {11, 4, L"in_multidrop_mode"}, kRestricted, kBusy}})},
        {46, {P(loopCurrent)}, {Analog(21)}, {}, {},
         Join<ResponseCodeRow>({kLoopCurrentCodes,
                                {{9, 4, L"not_in_proper_current_mode"}, {11, 4, L"in_multidrop_mode"}, kRestricted, kBusy}})},
        {48, {},
         {P(device_specific_status_0), P(device_specific_status_1), P(device_specific_status_2),
          P(device_specific_status_3), P(device_specific_status_4), P(device_specific_status_5),
          P(extended_fld_device_status), P(operatingMode)},
         {},
         Reads({device_specific_status_0, device_specific_status_1, device_specific_status_2, device_specific_status_3,
                device_specific_status_4, device_specific_status_5, extended_fld_device_status, operatingMode}),
         {kSuccess, kSpecificError, {8, 1, L"update_in_progress"}, kRestricted}},
        {54, {P(device_variable_code)},
         {P(device_variable_code), V(device_variable_code, 11), V(device_variable_code, 1), V(device_variable_code, 7),
          V(device_variable_code, 8), V(device_variable_code, 10), V(device_variable_code, 9),
          V(device_variable_code, 5), V(device_variable_code, 6)},
         {},
         Reads({snsrSerialNumber, snsrUnits, snsrUSL, snsrLSL, snsrDampingValue, snsrMinimumSpan, snsrClassification,
                snsrFamily},
               device_variable_code),
         {kSuccess, kInvalidSelection, kTooFew, kSpecificError, kRestricted, kBusy}},
        {59, {P(response_preambles)}, {P(response_preambles)}, Writes({response_preambles}), {},
         Join<ResponseCodeRow>({kLoopCurrentCodes, {{8, 2, L"set_to_nearest_possible_value"}, kRestricted, kBusy}})},
        {71, {P(lock_device_code)}, {P(lock_device_code)}, {}, {},
         Join<ResponseCodeRow>({{kSuccess, kTooFew, kSpecificError, {10, 3, L"invalid_lock_code"},
                                 {11, 4, L"cannot_lock_device"}, kRestricted, kBusy},
                                kDelayed})},
        {72, {}, {}, {}, {}, {kSuccess, kSpecificError, {9, 4, L"unable_to_squawk"}, kRestricted, kBusy}},
        {80, {P(device_variable_trim_code)},
         {P(device_variable_trim_code), V(device_variable_trim_code, 12), V(device_variable_trim_code, 13),
          V(device_variable_trim_code, 14)},
         {},
         Reads({snsrUnits, snsrLowerTrimPoint, snsrUpperTrimPoint}, device_variable_trim_code),
         {kSuccess, kTooFew, {17, 3, L"invalid_device_variable"}, {19, 3, L"device_variable_not_allowed"}, kBusy}},

        // Common-practice commands the device methods send: set the range values to the applied
        // process, self test, and reset the trim of the device variable device_variable_trim_code
        // selects.
        {36, {}, {}, {}, {},
         {kSuccess, kSpecificError, kWriteProtected, {9, 5, L"applied_process_too_high"},
          {10, 5, L"applied_process_too_low"}, {14, 2, L"span_too_small"}, kRestricted, kBusy}},
        {37, {}, {}, {}, {},
         {kSuccess, kSpecificError, kWriteProtected, {9, 5, L"applied_process_too_high"},
          {10, 5, L"applied_process_too_low"}, {14, 2, L"new_upper_range_value_pushed"}, kRestricted, kBusy}},
        {41, {}, {}, {}, {}, {kSuccess, kSpecificError, kRestricted, kBusy}},
        {83, {P(device_variable_trim_code)}, {P(device_variable_trim_code)}, {}, {},
         {kSuccess, kInvalidSelection, kTooFew, kSpecificError, kWriteProtected, kRestricted,
          {17, 3, L"invalid_device_variable"}, {19, 3, L"device_variable_not_allowed"}, kBusy}},
    };
    // The table is built once, on the first call, and every caller gets a reference to the same
    // one, valid until the program ends. That first call copies the shared lists above, so it must
    // come after this source's constants are initialised, not from another source's static
    // initialiser.
    return rows;
}

}  // namespace QuillonContent
