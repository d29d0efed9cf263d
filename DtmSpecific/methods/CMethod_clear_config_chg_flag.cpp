/*
 * Adds return_to_normal before sending the reset command, which goes through SendWhileBusy, then
 * has the user acknowledge the closing message.
 */
#include "DtmSpecific/methods/CMethod_clear_config_chg_flag.h"

#include "DtmSpecific/methods/CommandNumber.h"

std::wstring CMethod_clear_config_chg_flag::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    AddReturnToNormal();
    SendWhileBusy(QuillonContent::CommandNumber::kResetConfigurationChanged);
    Library().Acknowledge(LanguageText(L"clear_config_chg_flag_1"));
    return L"";
}
