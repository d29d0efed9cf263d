#include "DtmSpecific/methods/CMethod_leave_fixed_current_mode.h"

#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

// A loop left at a fixed current must not be given up quietly. The first request goes out before
// any page: no key pressed on a page that says the device is being returned may keep it from the
// device. Only after the device refused does a page wait between the tries, and its cancel ends
// the tries, not the release already asked for.
std::wstring CMethod_leave_fixed_current_mode::ExecuteBody(const std::wstring&, IMethod*)
{
    Masks().IgnoreAllResponseCodes();
    Library().AssignFloat(ParameterId::loopCurrent, 0.0F);  // 0 mA ends fixed current mode
    for (;;) {
        const CDeviceAnswer answer = SendAndJudge(CommandNumber::kFixLoopCurrent);
        if (answer.IsCarriedOut()) break;
        Library().DisplayResponseStatus(CommandNumber::kFixLoopCurrent, answer.GetCode());
        Library().Delay(3, DictionaryText(L"return_fld_dev_to_orig_otpt"));
    }
    Library().Acknowledge(DictionaryText(L"loop_may_be_returned_to_auto"));
    return L"";
}
