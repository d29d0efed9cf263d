/*
 * Fills the method store from a table and then sets up the action methods. For each row, the maker
 * creates the method from the environment, id and name; its texts and start screen flag are set
 * before the store receives it. The two stages run in separate failure frames, and an exception
 * from the first is held back so that the second still runs. Both stages work on the same
 * environment, with the table's methods filed first.
 */
#include "DtmSpecific/initializers/MethodInitializer.h"

#include <exception>
#include <memory>

#include "DeviceModel/methods/HARTMethodBase.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/MethodStore.h"
#include "DtmSpecific/initializers/ContentGuard.h"
#include "DtmSpecific/methods/CMethod_AlarmAck.h"
#include "DtmSpecific/methods/CMethod_AlarmFunctionEdit.h"
#include "DtmSpecific/methods/CMethod_RelayEdit.h"
#include "DtmSpecific/methods/CMethod_SetpointEdit.h"
#include "DtmSpecific/methods/CMethod_applied_rerange.h"
#include "DtmSpecific/methods/CMethod_cal_fault.h"
#include "DtmSpecific/methods/CMethod_clear_config_chg_flag.h"
#include "DtmSpecific/methods/CMethod_configProtectMode.h"
#include "DtmSpecific/methods/CMethod_device_master_reset.h"
#include "DtmSpecific/methods/CMethod_device_self_test.h"
#include "DtmSpecific/methods/CMethod_device_variable_trim.h"
#include "DtmSpecific/methods/CMethod_device_variable_trim_reset.h"
#include "DtmSpecific/methods/CMethod_leave_fixed_current_mode.h"
#include "DtmSpecific/methods/CMethod_makeItSquawk.h"
#include "DtmSpecific/methods/CMethod_resetSensor.h"
#include "DtmSpecific/methods/CMethod_return_to_normal.h"
#include "DtmSpecific/methods/CMethod_selectAvgInterval.h"
#include "DtmSpecific/methods/CMethod_transmitter_dac_trim.h"
#include "DtmSpecific/methods/CMethod_transmitter_loop_test.h"
#include "DtmSpecific/methods/CMethod_trim_warning.h"
#include "DtmSpecific/methods/CMethod_user_abort_cal.h"
#include "DtmSpecific/methods/CMethod_warning_message.h"
#include "DtmSpecific/methods/CMethod_zero_trim.h"
#include "dtm/runtime/errors/FixedLocation.h"

namespace QuillonContent {

// The ids run from 20000 to 20022 without a gap. Menu buttons find their method by the name given
// here, so renaming a row means changing its buttons in the menu tables too. The text keys cannot
// be derived from the name: transmitter_dac_trim uses the label DAC_trim and the help
// digital_to_analog_trim_help.
const std::vector<MethodRow>& MethodRows()
{
    // id, name, label key, help key, maker
    static const std::vector<MethodRow> rows = {
        {20000, L"device_variable_trim", L"device_variable_trim_Label", L"device_variable_trim_help", MakeDeviceMethod<CMethod_device_variable_trim>},
        {20001, L"user_abort_cal", L"user_abort_cal_Label", L"user_abort_cal_Help", MakeDeviceMethod<CMethod_user_abort_cal>},
        {20002, L"cal_fault", L"cal_fault_Label", L"cal_fault_Help", MakeDeviceMethod<CMethod_cal_fault>},
        {20003, L"AlarmFunctionEdit", L"AlarmFunctionEdit_Label", L"AlarmFunctionEdit_Help", MakeDeviceMethod<CMethod_AlarmFunctionEdit>},
        {20004, L"SetpointEdit", L"SetpointEdit_Label", L"SetpointEdit_Help", MakeDeviceMethod<CMethod_SetpointEdit>},
        {20005, L"clear_config_chg_flag", L"clear_config_chg_flag_Label", L"clear_config_chg_flag_Help", MakeDeviceMethod<CMethod_clear_config_chg_flag>},
        {20006, L"AlarmAck", L"AlarmAck_Label", L"AlarmAck_Help", MakeDeviceMethod<CMethod_AlarmAck>},
        {20007, L"selectAvgInterval", L"selectAvgInterval_Label", L"selectAvgInterval_Help", MakeDeviceMethod<CMethod_selectAvgInterval>},
        {20008, L"resetSensor", L"resetSensor_Label", L"resetSensor_Help", MakeDeviceMethod<CMethod_resetSensor>},
        {20009, L"configProtectMode", L"configProtectMode_Label", L"configProtectMode_Help", MakeDeviceMethod<CMethod_configProtectMode>},
        {20010, L"RelayEdit", L"RelayEdit_Label", L"RelayEdit_Help", MakeDeviceMethod<CMethod_RelayEdit>},
        {20011, L"applied_rerange", L"apply_values", L"applied_values_help", MakeDeviceMethod<CMethod_applied_rerange>},
        {20012, L"zero_trim", L"zero_trim", L"zero_trim_help", MakeDeviceMethod<CMethod_zero_trim>},
        {20013, L"return_to_normal", L"aborting_return_to_normal", nullptr, MakeDeviceMethod<CMethod_return_to_normal>},
        {20014, L"warning_message", L"set_loop_to_manual", nullptr, MakeDeviceMethod<CMethod_warning_message>},
        {20015, L"device_self_test", L"selftest", L"selftest_help", MakeDeviceMethod<CMethod_device_self_test>},
        {20016, L"device_master_reset", L"device_reset", L"device_reset_help", MakeDeviceMethod<CMethod_device_master_reset>},
        {20017, L"transmitter_loop_test", L"loop_test", L"loop_test_help", MakeDeviceMethod<CMethod_transmitter_loop_test>},
        {20018, L"transmitter_dac_trim", L"DAC_trim", L"digital_to_analog_trim_help", MakeDeviceMethod<CMethod_transmitter_dac_trim>},
        {20019, L"makeItSquawk", L"squawk", L"squawk_field_device_help", MakeDeviceMethod<CMethod_makeItSquawk>},
        {20020, L"trim_warning", L"trim_warning", nullptr, MakeDeviceMethod<CMethod_trim_warning>},
        {20021, L"device_variable_trim_reset", L"device_variable_trim_reset", L"device_variable_trim_reset_help", MakeDeviceMethod<CMethod_device_variable_trim_reset>},
        {20022, L"leave_fixed_current_mode", L"leaving_fixed_current_mode", L"leaving_fixed_current_mode_help_2", MakeDeviceMethod<CMethod_leave_fixed_current_mode>},
    };
    return rows;
}

}  // namespace QuillonContent

void CMethodInitializer::Initialize()
{
    using namespace QuillonContent;
    // The action methods are set up whether or not the methods were; a failure of either still
    // fails the start, the methods' first.
    std::exception_ptr methodsFailure;
    // RunContentBody has already logged the failure when it arrives here, so the handler only
    // keeps it. A failure at row 20005 leaves 20000 to 20004 in the store and skips the remaining
    // rows, while the action methods below are still set up.
    try {
        const _bstr_t location =
            FixedLocation(L"CMethodInitializer::Initialize", L".\\DtmSpecific\\MethodInitializer", __LINE__);
        RunContentBody(location, [this] {
            for (const auto& row : MethodRows()) {
                // Held by a unique_ptr while it is being configured, so an exception from one of
                // the setters frees the half-prepared method.
                std::unique_ptr<IMethod> method(row.make(GetEnvironment(), row.id, row.name));
                method->SetLabel(row.label);
                // return_to_normal, warning_message and trim_warning have no help key; for them
                // the setter is not called at all.
                if (row.help) method->SetHelp(row.help);
                method->SetShowStartScreen(true);
                // The method is filed under the row's id, the same one its maker received.
                // release() hands over a bare pointer, so nothing here may use or delete the
                // method afterwards.
                GetEnvironment()->GetMethodStore()->AddMethod(row.id, method.release());
            }
        });
    } catch (...) {
        methodsFailure = std::current_exception();
    }
    // Function and file text are the same as for the first stage; only the line number in the
    // location tells a reader of the log which of the two failed.
    const _bstr_t location =
        FixedLocation(L"CMethodInitializer::Initialize", L".\\DtmSpecific\\MethodInitializer", __LINE__);
    // The initializer is a temporary that lives just for this call, so whatever it sets up has to
    // be kept by the environment or the objects behind it.
    RunContentBody(location, [this] { CActionMethodInitializer(GetEnvironment()).Initialize(); });
    // Reached once the action methods have been set up without an exception. The pointer is null
    // if the first stage succeeded; otherwise the stored exception goes on to the caller with its
    // original type and location, without being logged a second time here.
    if (methodsFailure) std::rethrow_exception(methodsFailure);
}
