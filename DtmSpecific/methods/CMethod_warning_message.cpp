/*
 * Waits for one acknowledgement and sends the device no command.
 */
#include "DtmSpecific/methods/CMethod_warning_message.h"

std::wstring CMethod_warning_message::ExecuteBody(const std::wstring&, IMethod*)
{
    Library().Acknowledge(DictionaryText(L"remove_from_auto_befor_send"));
    return L"";
}
