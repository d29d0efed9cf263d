#include "DtmSpecific/methods/CMethod_zero_trim.h"

#include "DtmSpecific/methods/CommandNumber.h"

using namespace QuillonContent;

namespace {

constexpr std::uint8_t kAppliedTooHigh = 9;
constexpr std::uint8_t kAppliedTooLow = 10;

}  // namespace

// Every way out runs the abort list, success included, so that the loop goes back to automatic
// control whatever happened.
std::wstring CMethod_zero_trim::ExecuteBody(const std::wstring&, IMethod*)
{
    Masks().IgnoreAllResponseCodes();
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    AddReturnToNormal();
    Library().Acknowledge(DictionaryText(L"this_will_affect_snsr_cal"));
    for (;;) {
        Library().Acknowledge(DictionaryText(L"apply_0_input_to_snsr"));
        Library().Delay(3, DictionaryText(L"snsr_input_stabilizing"));
        const CDeviceAnswer answer = SendAndJudge(CommandNumber::kSetZero);
        const std::uint8_t code = answer.GetCode();
        if (answer.IsCarriedOut()) {
            Library().Delay(3, DictionaryText(L"snsr_zero_succeeded"));
            EndThroughAbortList();
        }
        Library().DisplayResponseStatus(CommandNumber::kSetZero, code);
        if (code != kAppliedTooHigh && code != kAppliedTooLow)
            FailureExit(ResponseStatusText(CommandNumber::kSetZero, code));
        // The applied gas was too far from zero: the user may apply zero gas again.
        constexpr std::int32_t kTryAgain = 0;
        if (Library().SelectFromList(DictionaryText(L"zero_the_input_and_try_again"), {}, ListText(L"yes_no")) !=
            kTryAgain)
            MethodAbort();
    }
}
