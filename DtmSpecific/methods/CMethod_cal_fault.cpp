/*
 * Shows one message and ends normally; it sends no command itself.
 */
#include "DtmSpecific/methods/CMethod_cal_fault.h"

std::wstring CMethod_cal_fault::ExecuteBody(const std::wstring&, IMethod*)
{
    Library().Acknowledge(LanguageText(L"cal_fault_1"));
    return L"";
}
