/*
 * Shows one page to acknowledge and sends the device nothing.
 */
#include "DtmSpecific/methods/CMethod_return_to_normal.h"

std::wstring CMethod_return_to_normal::ExecuteBody(const std::wstring&, IMethod*)
{
    Library().Acknowledge(DictionaryText(L"loop_may_be_returned_to_auto"));
    return L"";
}
