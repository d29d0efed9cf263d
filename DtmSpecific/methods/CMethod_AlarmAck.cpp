/*
 * Sends the acknowledge command between two timed texts, then has the user confirm the end.
 */
#include "DtmSpecific/methods/CMethod_AlarmAck.h"

#include "DtmSpecific/methods/CommandNumber.h"

using namespace QuillonContent;

std::wstring CMethod_AlarmAck::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    AddReturnToNormal();
    Library().Delay(5, LanguageText(L"AlarmAck_1"));
    const CDeviceAnswer answer = SendAndJudge(CommandNumber::kAcknowledgeAlarms);
    Library().Delay(5, LanguageText(L"AlarmAck_2"));
    // The answer is judged only after the second text: busy sends the command again, another
    // refusal exits with the device's response text.
    if (answer.IsBusy())
        SendWhileBusy(CommandNumber::kAcknowledgeAlarms);
    else if (!answer.IsCarriedOut())
        FailureExit(ResponseStatusText(CommandNumber::kAcknowledgeAlarms, answer.GetCode()));
    Library().Acknowledge(LanguageText(L"AlarmAck_3"));
    return L"";
}
