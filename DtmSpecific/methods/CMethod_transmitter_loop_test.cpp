#include "DtmSpecific/methods/CMethod_transmitter_loop_test.h"

#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

namespace {

constexpr std::uint8_t kTooLarge = 3;
constexpr std::uint8_t kTooSmall = 4;
// The list's last entry: the user is done testing.
constexpr std::int32_t kEnd = 3;

}  // namespace

// The user leaves only by the end entry, a cancel or a failure, and each ends through the abort
// list: once a current was fixed, that list returns the loop from it.
std::wstring CMethod_transmitter_loop_test::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    AddReturnToNormal();
    bool leavesFixedCurrent = false;
    for (;;) {
        const std::int32_t choice = Library().SelectFromList(DictionaryText(L"choose_analog_output_level"), {},
                                                             ListText(L"choices_4_20_other_end"));
        if (choice == 0)
            Library().AssignFloat(ParameterId::loopCurrent, 4.0F);
        else if (choice == 1)
            Library().AssignFloat(ParameterId::loopCurrent, 20.0F);
        else if (choice == 2)
            Library().GetDevVarValue(DictionaryText(L"loop_output"), {}, ParameterId::loopCurrent);
        else if (choice == kEnd)
            EndThroughAbortList();
        else
            MethodAbort();
        const CDeviceAnswer answer = SendAndJudge(CommandNumber::kFixLoopCurrent);
        const std::uint8_t code = answer.GetCode();
        if (answer.IsCarriedOut()) {
            if (!leavesFixedCurrent) LeaveFixedCurrentModeOnAbort();
            leavesFixedCurrent = true;
            Library().Acknowledge(DictionaryText(L"fld_dev_otpt_fixed"), {ParameterId::loopCurrent});
            continue;
        }
        // A current outside the loop's range is only shown: the user may choose another.
        Library().DisplayResponseStatus(CommandNumber::kFixLoopCurrent, code);
        if (code != kTooLarge && code != kTooSmall)
            FailureExit(ResponseStatusText(CommandNumber::kFixLoopCurrent, code));
    }
}
