/*
 * Shows a single page, then ends normally with an empty result.
 */
#include "DtmSpecific/methods/CMethod_trim_warning.h"

std::wstring CMethod_trim_warning::ExecuteBody(const std::wstring&, IMethod*)
{
    Library().Acknowledge(DictionaryText(L"trim_not_complete"));
    return L"";
}
