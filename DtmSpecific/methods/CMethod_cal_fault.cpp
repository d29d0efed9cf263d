#include "DtmSpecific/methods/CMethod_cal_fault.h"

#include "dtm/runtime/text/LanguageSupport.h"

std::wstring CMethod_cal_fault::ExecuteBody(const std::wstring&, IMethod*)
{
    Library().Acknowledge(static_cast<const wchar_t*>(GetLanguageText(L"cal_fault_1")));
    return L"";
}
