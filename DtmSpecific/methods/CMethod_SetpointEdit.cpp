#include "DtmSpecific/methods/CMethod_SetpointEdit.h"

#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

namespace {

constexpr std::int32_t kAlarmCount = 3;
constexpr std::int32_t kSetpointVariable = 2;
const wchar_t* const kSetpoint = L"setpoint";

}  // namespace

// The set point is checked before anything is assigned: a refused set point, by the check or by
// the device, leaves the store as it was. Either way the method ends normally.
std::wstring CMethod_SetpointEdit::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    AddReturnToNormal();
    CreateLocalFloat(kSetpointVariable, kSetpoint);
    const std::int32_t alarm =
        Library().SelectFromList(LanguageText(L"SetpointEdit_1"), {}, LanguageText(L"SetpointEdit_2"));
    if (alarm < 0 || alarm >= kAlarmCount) MethodAbort();
    // The three alarms' set points follow one another.
    SetLocalFloat(kSetpoint, static_cast<float>(GetStoreNumber(ParameterId::alm1Setpoint + alarm)));
    Library().GetLocalVarValue(LanguageText(L"SetpointEdit_3"), {}, kSetpoint);
    const float setpoint = GetLocalFloat(kSetpoint);
    if (!(setpoint >= 0.0F)) {  // a value that is not a number is refused too
        Library().Acknowledge(LanguageText(L"SetpointEdit_6"));
        return L"";
    }
    const double previousNumber = GetStoreNumber(ParameterId::almNum);
    const double previousSetpoint = GetStoreNumber(ParameterId::almSetpoint);
    Library().AssignInt(ParameterId::almNum, alarm);
    Library().AssignFloat(ParameterId::almSetpoint, setpoint);
    if (!SendAndJudge(CommandNumber::kWriteAlarmSetpoint).IsCarriedOut()) {
        Library().AssignDouble(ParameterId::almNum, previousNumber);
        Library().AssignDouble(ParameterId::almSetpoint, previousSetpoint);
        Library().Acknowledge(LanguageText(L"SetpointEdit_4"));
        return L"";
    }
    Library().Acknowledge(LanguageText(L"SetpointEdit_5"));
    return L"";
}
