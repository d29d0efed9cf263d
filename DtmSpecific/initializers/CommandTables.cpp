#include "DtmSpecific/initializers/CommandTables.h"

#include <initializer_list>

namespace QuillonContent {
namespace {

CommandItem P(std::int32_t id, std::uint32_t mask = 0) { return {CommandItem::Parameter, id, mask, {}}; }
CommandItem K(std::int32_t byte) { return {CommandItem::Constant, byte, 0, {}}; }

// An indexed item: literal element and member numbers from the collection on.
CommandItem I(std::int32_t collection, std::initializer_list<std::int32_t> steps)
{
    CommandItem item{CommandItem::Indexed, collection, 0, {}};
    for (std::int32_t step : steps) item.path.push_back({step, false});
    return item;
}

// An indexed item whose element is the current value of a selecting parameter.
CommandItem V(std::int32_t collection, std::int32_t selector, std::int32_t member, std::uint32_t mask = 0)
{
    return {CommandItem::Indexed, collection, mask, {{selector, true}, {member, false}}};
}

std::vector<ReadRegistration> Reads(std::initializer_list<std::int32_t> ids, std::int32_t preset = 0)
{
    std::vector<ReadRegistration> reads;
    for (std::int32_t id : ids) reads.push_back({id, preset});
    return reads;
}

template <class T>
std::vector<T> Join(std::initializer_list<std::vector<T>> parts)
{
    std::vector<T> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The primary variable's records through the dynamic variables: gasSnsr, scaling, analog_io.
constexpr std::int32_t kDynamic = 46002, kGas = 29, kScaling = 30, kAnalog = 31;
constexpr std::int32_t kDeviceVariables = 46000;

// The identity block of commands 0, 11 and 21.
const std::vector<CommandItem> kShortIdentity = {
    K(254), P(93), P(115), P(116), P(117), P(118), P(119, 0xF8), P(95, 0x07), P(98), P(120), P(121), P(122), P(123),
    P(102), P(91),
};
const std::vector<CommandItem> kIdentity = Join<CommandItem>({kShortIdentity, {P(92), P(99)}});

// One slot of command 9: the selecting code, then classification, unit, value and the status byte
// of the device variable it selects.
std::vector<CommandItem> VariableSlot(std::int32_t s)
{
    return {P(s), V(kDeviceVariables, s, 5), V(kDeviceVariables, s, 1), V(kDeviceVariables, s, 0),
            V(kDeviceVariables, s, 2, 0xC0), V(kDeviceVariables, s, 3, 0x30), V(kDeviceVariables, s, 4, 0x0F)};
}

std::vector<ReadRegistration> VariableSlotReads(std::int32_t s) { return Reads({8, 5, 4, 9, 10, 11}, s); }

const ResponseCodeRow kSuccess = {0, 0, L"no_command_specific_errors"};
const ResponseCodeRow kInvalidSelection = {2, 3, L"invalid_selection"};
const ResponseCodeRow kTooLarge = {3, 3, L"passed_parameter_too_large"};
const ResponseCodeRow kTooSmall = {4, 3, L"passed_parameter_too_small"};
const ResponseCodeRow kTooFew = {5, 3, L"too_few_data_bytes_recieved"};
const ResponseCodeRow kSpecificError = {6, 6, L"xmtr_specific_command_error"};
const ResponseCodeRow kWriteProtected = {7, 4, L"in_write_protect_mode"};
const ResponseCodeRow kUpdateFailure = {8, 1, L"update_failure"};
const ResponseCodeRow kRestricted = {16, 4, L"access_restricted"};
const ResponseCodeRow kBusy = {32, 4, L"busy"};
const std::vector<ResponseCodeRow> kDelayed = {
    {33, 4, L"delayed_response_initiated"}, {34, 4, L"delayed_response_running"},
    {35, 4, L"delayed_response_dead"}, {36, 4, L"delayed_response_conflict"},
};

const std::vector<ResponseCodeRow> kDeviceSpecific = {kSuccess, kInvalidSelection, kTooLarge, kTooSmall,
                                                      kTooFew,  kWriteProtected,   kRestricted, kBusy};
const std::vector<ResponseCodeRow> kRead = {kSuccess, kSpecificError, kUpdateFailure, kRestricted};
const std::vector<ResponseCodeRow> kReadBusy = {kSuccess, kRestricted, kBusy};
const std::vector<ResponseCodeRow> kWrite = {kSuccess, kTooFew, kSpecificError, kWriteProtected, kRestricted, kBusy};
const std::vector<ResponseCodeRow> kLoopCurrentCodes = {kSuccess, kTooLarge, kTooSmall, kTooFew, kSpecificError,
                                                        kWriteProtected};

}  // namespace

const std::vector<CommandRow>& CommandRows()
{
    // number, request, response, writes, reads, response codes
    static const std::vector<CommandRow> rows = {
        {129, {}, {P(6)}, {}, Reads({6}), kDeviceSpecific},
        {130, {}, {P(27), P(28)}, {}, Reads({27, 28}), kDeviceSpecific},
        {131, {}, {P(33), P(34), P(35)}, {}, Reads({33, 34, 35}), kDeviceSpecific},
        {132, {}, {P(39), P(40), P(41)}, {}, Reads({39, 40, 41}), kDeviceSpecific},
        {133, {}, {P(29), P(30), P(31), P(32)}, {}, Reads({29, 30, 31, 32}), kDeviceSpecific},
        {134, {}, {P(47)}, {}, Reads({47}), kDeviceSpecific},
        {135, {}, {P(26)}, {}, Reads({26}), kDeviceSpecific},
        {136, {}, {P(25)}, {}, Reads({25}), kDeviceSpecific},
        {137, {}, {P(46)}, {}, Reads({46}), kDeviceSpecific},
        {139, {}, {P(51)}, {}, Reads({51}), kDeviceSpecific},
        {140, {}, {P(49)}, {}, Reads({49}), kDeviceSpecific},
        {141, {}, {P(48)}, {}, Reads({48}), kDeviceSpecific},
        {142, {}, {P(53)}, {}, Reads({53}), kDeviceSpecific},
        {143, {}, {P(52)}, {}, Reads({52}), kDeviceSpecific},
        {144, {}, {P(55)}, {}, Reads({55}), kDeviceSpecific},
        {172, {P(120)}, {P(120)}, {120}, {}, kDeviceSpecific},
        {173, {P(27), P(28)}, {P(27), P(28)}, {27, 28}, {},
         Join<ResponseCodeRow>({kDeviceSpecific,
                                {{33, 4, L"CMD_173_33_Descr"}, {34, 4, L"CMD_173_34_Descr"}, {36, 4, L"CMD_173_36_Descr"}}})},
        {174, {P(37), P(36)}, {P(37), P(36)}, {}, {}, kDeviceSpecific},
        {175, {P(37), P(38)}, {P(37), P(38)}, {}, {}, kDeviceSpecific},
        {176, {P(32)}, {P(32)}, {32}, {}, kDeviceSpecific},
        {177, {P(18)}, {P(18)}, {18}, {}, kDeviceSpecific},
        {178, {P(26)}, {P(26)}, {26}, {}, kDeviceSpecific},
        {179, {K(0x01)}, {}, {}, {}, kDeviceSpecific},
        {180, {P(49)}, {P(49)}, {49}, {}, kDeviceSpecific},
        {181, {P(48)}, {P(48)}, {48}, {}, kDeviceSpecific},
        {182, {P(42)}, {P(42)}, {}, {}, kDeviceSpecific},
        {183, {P(43)}, {P(43)}, {}, {}, kDeviceSpecific},
        {184, {K(0x01)}, {}, {}, {}, kDeviceSpecific},
        {185, {K(0x01)}, {}, {}, {}, kDeviceSpecific},
        {186, {P(54)}, {P(54)}, {}, {}, kDeviceSpecific},
        {187, {P(53)}, {P(53)}, {53}, {}, kDeviceSpecific},
        {188, {P(55)}, {}, {}, {}, kDeviceSpecific},

        {0, {}, kIdentity, {}, Reads({93, 115, 116, 117, 118, 119, 95, 98, 120, 121, 122, 123, 102, 91}), {kSuccess}},
        {11, {P(2)}, kShortIdentity, {}, {}, {kSuccess}},
        {21, {P(124)}, kShortIdentity, {}, {}, {kSuccess}},
        {1, {}, {I(kDynamic, {0, kGas, 1}), I(kDynamic, {0, kGas, 0})}, {}, Reads({5, 4}), kRead},
        {2, {}, {I(kDynamic, {0, kAnalog, 21}), I(kDynamic, {0, kScaling, 24})}, {}, Reads({133, 136}), kRead},
        // The standard layout: loop current, then unit and value of the one dynamic variable.
        {3, {}, {I(kDynamic, {0, kAnalog, 21}), I(kDynamic, {0, kGas, 1}), I(kDynamic, {0, kGas, 0})}, {}, Reads({4}),
         kRead},
        {9, {P(125), P(126), P(127), P(128)},
         Join<CommandItem>({{P(102)}, VariableSlot(125), VariableSlot(126), VariableSlot(127), VariableSlot(128)}), {},
         Join<ReadRegistration>({Reads({102}), VariableSlotReads(125), VariableSlotReads(126), VariableSlotReads(127),
                                 VariableSlotReads(128)}),
         {kSuccess, kInvalidSelection, kTooFew, kSpecificError, kUpdateFailure, kRestricted}},
        {6, {P(1), P(97)}, {P(1), P(97)}, {1, 97}, {},
         {kSuccess, {2, 3, L"invalid_poll_address_selection"}, kTooFew, kSpecificError, kWriteProtected,
          {12, 4, L"invalid_mode_selection"}, kRestricted, kBusy}},
        {7, {}, {P(1), P(97)}, {}, Reads({1, 97}), {kSuccess, kRestricted}},
        {8, {}, {I(kDynamic, {0, kGas, 5})}, {}, Reads({8}), {kSuccess, kRestricted}},
        {14, {},
         {I(kDynamic, {0, kGas, 11}), I(kDynamic, {0, kGas, 1}), I(kDynamic, {0, kGas, 7}), I(kDynamic, {0, kGas, 8}),
          I(kDynamic, {0, kGas, 9})},
         {}, Reads({16, 5, 12, 13, 14}), kReadBusy},
        // No read of 92: this answer does not carry it.
        {15, {},
         {I(kDynamic, {0, kAnalog, 22}), I(kDynamic, {0, kScaling, 25}), I(kDynamic, {0, kScaling, 28}),
          I(kDynamic, {0, kScaling, 26}), I(kDynamic, {0, kScaling, 27}), I(kDynamic, {0, kGas, 10}), P(94), K(250),
          I(kDynamic, {0, kAnalog, 23})},
         {}, Reads({134, 137, 5, 138, 139, 15, 94, 135}), kReadBusy},
        {12, {}, {P(129)}, {}, Reads({129}), kReadBusy},
        {17, {P(129)}, {P(129)}, {129}, {}, kWrite},
        {13, {}, {P(2), P(130), P(131)}, {}, Reads({2, 130, 131}), kReadBusy},
        {18, {P(2), P(130), P(131)}, {P(2), P(130), P(131)}, {2, 130, 131}, {},
         {kSuccess, kTooFew, kSpecificError, kWriteProtected, {9, 3, L"invalid_date_code_detected"}, kRestricted, kBusy}},
        {16, {}, {P(132)}, {}, Reads({132}), kReadBusy},
        {19, {P(132)}, {P(132)}, {132}, {}, kWrite},
        {20, {}, {P(124)}, {}, Reads({124}), kReadBusy},
        {22, {P(124)}, {P(124)}, {124}, {}, Join<ResponseCodeRow>({kWrite, kDelayed})},
        {35, {P(5), P(138), P(139)},
         {I(kDynamic, {0, kScaling, 28}), I(kDynamic, {0, kScaling, 26}), I(kDynamic, {0, kScaling, 27})}, {138, 139}, {},
         {kSuccess, kInvalidSelection, kTooFew, kSpecificError, kWriteProtected, {8, 2, L"set_to_nearest_possible_value"},
          {9, 3, L"lower_range_value_too_high"}, {10, 3, L"lower_range_value_too_low"},
          {11, 3, L"upper_range_value_too_high"}, {12, 3, L"upper_range_value_too_low"},
          {13, 3, L"URV_and_LRV_out_of_limits"}, {14, 2, L"span_too_small"}, kRestricted, {18, 3, L"invalid_units"},
          {29, 3, L"invalid_span"}, kBusy}},
        {38, {}, {}, {}, {}, {kSuccess, kSpecificError, kWriteProtected, kRestricted}},
        {40, {P(133)}, {I(kDynamic, {0, kAnalog, 21})}, {}, {},
         Join<ResponseCodeRow>({kLoopCurrentCodes, {{11, 4, L"in_multidrop_mode"}, kRestricted, kBusy}})},
        {42, {}, {}, {}, {}, {kSuccess, kSpecificError, kRestricted, kBusy}},
        {43, {}, {}, {}, {},
         {kSuccess, kSpecificError, kWriteProtected, {9, 5, L"applied_process_too_high"},
          {10, 5, L"applied_process_too_low"}, kRestricted, kBusy}},
        {45, {P(133)}, {I(kDynamic, {0, kAnalog, 21})}, {}, {},
         Join<ResponseCodeRow>({kLoopCurrentCodes,
                                {{9, 4, L"not_in_proper_current_mode"}, {11, 4, L"in_multidrop_mode"}, kRestricted, kBusy}})},
        {46, {P(133)}, {I(kDynamic, {0, kAnalog, 21})}, {}, {},
         Join<ResponseCodeRow>({kLoopCurrentCodes,
                                {{9, 4, L"not_in_proper_current_mode"}, {11, 4, L"in_multidrop_mode"}, kRestricted, kBusy}})},
        {48, {}, {P(140), P(141), P(142), P(143), P(144), P(145), P(102), P(96)}, {},
         Reads({140, 141, 142, 143, 144, 145, 102, 96}),
         {kSuccess, kSpecificError, {8, 1, L"update_in_progress"}, kRestricted}},
        {54, {P(146)},
         {P(146), V(kDeviceVariables, 146, 11), V(kDeviceVariables, 146, 1), V(kDeviceVariables, 146, 7),
          V(kDeviceVariables, 146, 8), V(kDeviceVariables, 146, 10), V(kDeviceVariables, 146, 9),
          V(kDeviceVariables, 146, 5), V(kDeviceVariables, 146, 6)},
         {}, Reads({16, 5, 12, 13, 15, 14, 8, 7}, 146),
         {kSuccess, kInvalidSelection, kTooFew, kSpecificError, kRestricted, kBusy}},
        {59, {P(121)}, {P(121)}, {121}, {},
         Join<ResponseCodeRow>({kLoopCurrentCodes, {{8, 2, L"set_to_nearest_possible_value"}, kRestricted, kBusy}})},
        {71, {P(148)}, {P(148)}, {}, {},
         Join<ResponseCodeRow>({{kSuccess, kTooFew, kSpecificError, {10, 3, L"invalid_lock_code"},
                                 {11, 4, L"cannot_lock_device"}, kRestricted, kBusy},
                                kDelayed})},
        {72, {}, {}, {}, {}, {kSuccess, kSpecificError, {9, 4, L"unable_to_squawk"}, kRestricted, kBusy}},
        {80, {P(147)},
         {P(147), V(kDeviceVariables, 147, 12), V(kDeviceVariables, 147, 13), V(kDeviceVariables, 147, 14)}, {},
         Reads({5, 17, 18}, 147),
         {kSuccess, kTooFew, {17, 3, L"invalid_device_variable"}, {19, 3, L"device_variable_not_allowed"}, kBusy}},

        // Common-practice commands the device methods send: set the range values to the applied
        // process, self test, and reset the trim of the device variable that 147 selects.
        {36, {}, {}, {}, {},
         {kSuccess, kSpecificError, kWriteProtected, {9, 5, L"applied_process_too_high"},
          {10, 5, L"applied_process_too_low"}, {14, 2, L"span_too_small"}, kRestricted, kBusy}},
        {37, {}, {}, {}, {},
         {kSuccess, kSpecificError, kWriteProtected, {9, 5, L"applied_process_too_high"},
          {10, 5, L"applied_process_too_low"}, {14, 2, L"new_upper_range_value_pushed"}, kRestricted, kBusy}},
        {41, {}, {}, {}, {}, {kSuccess, kSpecificError, kRestricted, kBusy}},
        {83, {P(147)}, {P(147)}, {}, {},
         {kSuccess, kInvalidSelection, kTooFew, kSpecificError, kWriteProtected, kRestricted,
          {17, 3, L"invalid_device_variable"}, {19, 3, L"device_variable_not_allowed"}, kBusy}},
    };
    return rows;
}

}  // namespace QuillonContent
