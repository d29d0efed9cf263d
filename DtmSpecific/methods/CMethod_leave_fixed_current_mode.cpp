#include "DtmSpecific/methods/CMethod_leave_fixed_current_mode.h"

#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

// A loop left at a fixed current must not be given up quietly: the method asks again for as long
// as the device refuses, and every turn shows a page the user may cancel.
std::wstring CMethod_leave_fixed_current_mode::ExecuteBody(const std::wstring&, IMethod*)
{
    Masks().IgnoreAllResponseCodes();
    Library().AssignFloat(ParameterId::loopCurrent, 0.0F);  // 0 mA ends fixed current mode
    for (;;) {
        Library().Delay(3, DictionaryText(L"return_fld_dev_to_orig_otpt"));
        const CDeviceAnswer answer = SendAndJudge(CommandNumber::kFixLoopCurrent);
        if (answer.IsCarriedOut()) break;
        Library().DisplayResponseStatus(CommandNumber::kFixLoopCurrent, answer.GetCode());
    }
    Library().Acknowledge(DictionaryText(L"loop_may_be_returned_to_auto"));
    return L"";
}
