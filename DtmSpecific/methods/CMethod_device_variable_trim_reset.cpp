/*
 * Warns the user, lets them pick a device variable, shows that variable's trim points and asks
 * before it resets the trim. The order matters: the choice fills the trim code, and the read
 * brings in the values the question's page embeds.
 */
#include "DtmSpecific/methods/CMethod_device_variable_trim_reset.h"

#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

namespace {

constexpr std::int32_t kTrimUnitMember = 12;

}  // namespace

// Ends normally, also after a refused reset: the trim points are read again either way.
std::wstring CMethod_device_variable_trim_reset::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    AddReturnToNormal();
    Library().Acknowledge(DictionaryText(L"this_will_affect_snsr_cal"));
    Library().GetDevVarValue(DictionaryText(L"select_fld_dev_var_snsr_trim"), {},
                             ParameterId::device_variable_trim_code);
    SendOrShowAndAbort(CommandNumber::kReadTrimPoints);
    // The chosen variable's record holds the unit its trim points are given in.
    const MemberPath trimUnit = {{ParameterId::device_variable_trim_code, true}, {kTrimUnitMember, false}};
    // The path goes through the trim code the user just set, so this lookup has to follow the
    // choice.
    CParameterBase* unit = GetParameterByPath(GetStore(), ParameterId::deviceVariables, trimUnit);
    if (unit == nullptr) MethodAbort();
    constexpr std::int32_t kYes = 0;
    // Any answer but the first list entry ends the run normally with nothing reset.
    if (Library().SelectFromList(DictionaryText(L"current_trimpoints"), {unit->GetID()}, ListText(L"yes_no")) != kYes)
        return L"";
    const CDeviceAnswer answer = SendAndJudge(CommandNumber::kResetTrim);
    if (!answer.IsCarriedOut()) {
        Library().DisplayResponseStatus(CommandNumber::kResetTrim, answer.GetCode());
        Library().Delay(2, DictionaryText(L"abort_last_error"));
    }
    // The code is not looked at: a refused read here does not turn the run into a failed one.
    SendForCode(CommandNumber::kReadTrimPoints);
    return L"";
}
