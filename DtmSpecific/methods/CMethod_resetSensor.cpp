#include "DtmSpecific/methods/CMethod_resetSensor.h"

namespace {

constexpr std::int32_t kResetSensor = 179;

}  // namespace

std::wstring CMethod_resetSensor::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    Library().Acknowledge(DictionaryText(L"this_will_affect_snsr_cal"));
    AddReturnToNormal();
    SendOrShowAndAbort(kResetSensor);
    Library().Delay(5, LanguageText(L"resetSensor_1"));
    Library().Acknowledge(DictionaryText(L"this_will_affect_snsr_cal"));
    return L"";
}
