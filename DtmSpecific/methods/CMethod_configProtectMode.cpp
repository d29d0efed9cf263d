#include "DtmSpecific/methods/CMethod_configProtectMode.h"

#include "DeviceModel/communication/CommandIdentifier.h"
#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

// The chosen entry's index is the mode written.
std::wstring CMethod_configProtectMode::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    const std::int32_t mode =
        Library().SelectFromList(LanguageText(L"configProtectMode_1"), {}, LanguageText(L"configProtectMode_2"));
    // A mode the parameter refuses would leave the old one in the store, and sending that would
    // report a change that was never made.
    if (!AssignEnumeration(ParameterId::protectMode, mode)) FailureExit();
    SendOrShowAndAbort(CommandNumber::kWriteProtectMode);
    // The device's write-protect state follows the mode.
    SendForCode(CommandNumber::kReadDeviceInformation);
    if (mode == 0)
        Library().Delay(5, LanguageText(L"configProtectMode_3"));
    else if (mode == 1)
        Library().Delay(5, LanguageText(L"configProtectMode_4"));
    return L"";
}
