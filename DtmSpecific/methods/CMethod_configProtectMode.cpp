#include "DtmSpecific/methods/CMethod_configProtectMode.h"

#include "DeviceModel/communication/CommandIdentifier.h"

namespace {

constexpr std::int32_t kProtectMode = 54;
constexpr std::int32_t kReadDeviceInformation = 15;
constexpr std::int32_t kWriteProtectMode = 186;

}  // namespace

// The chosen entry's index is the mode written.
std::wstring CMethod_configProtectMode::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    const std::int32_t mode =
        Library().SelectFromList(LanguageText(L"configProtectMode_1"), {}, LanguageText(L"configProtectMode_2"));
    // A mode the parameter refuses would leave the old one in the store, and sending that would
    // report a change that was never made.
    if (!AssignEnumeration(kProtectMode, mode)) FailureExit();
    SendOrShowAndAbort(kWriteProtectMode);
    // The device's write-protect state follows the mode.
    SendForCode(kReadDeviceInformation);
    if (mode == 0)
        Library().Delay(5, LanguageText(L"configProtectMode_3"));
    else if (mode == 1)
        Library().Delay(5, LanguageText(L"configProtectMode_4"));
    return L"";
}
