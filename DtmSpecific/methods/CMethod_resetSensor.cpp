/*
 * Warns the user twice, then resets the sensor; a refused reset shows its status and ends the run
 * as failed, so the wait and last page follow only a reset carried out.
 */
#include "DtmSpecific/methods/CMethod_resetSensor.h"

#include "DtmSpecific/methods/CommandNumber.h"

using namespace QuillonContent;

std::wstring CMethod_resetSensor::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    Library().Acknowledge(DictionaryText(L"this_will_affect_snsr_cal"));
    AddReturnToNormal();
    SendOrShowAndAbort(CommandNumber::kResetSensor);
    Library().Delay(5, LanguageText(L"resetSensor_1"));
    Library().Acknowledge(DictionaryText(L"this_will_affect_snsr_cal"));
    return L"";
}
