#include "DtmSpecific/methods/CMethod_AlarmAck.h"

namespace {

constexpr std::int32_t kAcknowledgeAlarms = 185;

}  // namespace

std::wstring CMethod_AlarmAck::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    AddReturnToNormal();
    Library().Delay(5, LanguageText(L"AlarmAck_1"));
    const std::uint8_t code = SendForCode(kAcknowledgeAlarms);
    Library().Delay(5, LanguageText(L"AlarmAck_2"));
    if (code == kBusy)
        SendWhileBusy(kAcknowledgeAlarms);
    else if (code != 0)
        FailureExit();
    Library().Acknowledge(LanguageText(L"AlarmAck_3"));
    return L"";
}
