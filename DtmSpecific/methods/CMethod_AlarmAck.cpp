#include "DtmSpecific/methods/CMethod_AlarmAck.h"

#include "DtmSpecific/methods/CommandNumber.h"

using namespace QuillonContent;

std::wstring CMethod_AlarmAck::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    AddReturnToNormal();
    Library().Delay(5, LanguageText(L"AlarmAck_1"));
    const std::uint8_t code = SendForCode(CommandNumber::kAcknowledgeAlarms);
    Library().Delay(5, LanguageText(L"AlarmAck_2"));
    if (code == kBusy)
        SendWhileBusy(CommandNumber::kAcknowledgeAlarms);
    else if (code != 0)
        FailureExit(ResponseStatusText(CommandNumber::kAcknowledgeAlarms, code));
    Library().Acknowledge(LanguageText(L"AlarmAck_3"));
    return L"";
}
