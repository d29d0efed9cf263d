#include "DtmSpecific/methods/CMethod_transmitter_dac_trim.h"

#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

namespace {

constexpr std::uint8_t kTooLarge = 3;
constexpr std::uint8_t kTooSmall = 4;
constexpr float kZeroCurrent = 4.0F;
constexpr float kGainCurrent = 20.0F;

}  // namespace

// A busy device restarts the trim at 4 mA, as often as the busy bound allows; every way out runs
// the abort list, which returns the loop from fixed current once it was fixed.
std::wstring CMethod_transmitter_dac_trim::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    AddReturnToNormal();
    Library().Acknowledge(DictionaryText(L"connect_reference_meter"));
    Library().Acknowledge(DictionaryText(L"setting_fld_dev_4_ma"));
    const int restarts = GetDeviceMethodSettings().busyTries;
    for (int tries = 1;; ++tries) {
        if (RunTrim() == Step::Done) EndThroughAbortList();
        if (tries >= restarts) FailureExit();
        Pause(GetDeviceMethodSettings().busyPause);
    }
}

CMethod_transmitter_dac_trim::Step CMethod_transmitter_dac_trim::RunTrim()
{
    if (FixCurrent(kZeroCurrent) == Step::Busy) return Step::Busy;
    // At every pass: after a restart the list holds the leaving method once more.
    LeaveFixedCurrentModeOnAbort();
    if (TrimPoint(CommandNumber::kTrimLoopCurrentZero, kZeroCurrent) == Step::Busy) return Step::Busy;
    Library().Acknowledge(DictionaryText(L"setting_fld_dev_20_ma"));
    if (FixCurrent(kGainCurrent) == Step::Busy) return Step::Busy;
    return TrimPoint(CommandNumber::kTrimLoopCurrentGain, kGainCurrent);
}

CMethod_transmitter_dac_trim::Step CMethod_transmitter_dac_trim::FixCurrent(float milliamps)
{
    Library().AssignFloat(ParameterId::loopCurrent, milliamps);
    const CDeviceAnswer answer = SendAndJudge(CommandNumber::kFixLoopCurrent);
    if (answer.IsCarriedOut()) return Step::Done;
    Library().DisplayResponseStatus(CommandNumber::kFixLoopCurrent, answer.GetCode());
    if (answer.IsBusy()) return Step::Busy;
    FailureExit(ResponseStatusText(CommandNumber::kFixLoopCurrent, answer.GetCode()));
}

CMethod_transmitter_dac_trim::Step CMethod_transmitter_dac_trim::TrimPoint(std::int32_t command, float milliamps)
{
    constexpr std::int32_t kOutputMatches = 0;
    bool again = false;
    do {
        Library().GetDevVarValue(DictionaryText(L"enter_meter_value"), {}, ParameterId::loopCurrent);
        const CDeviceAnswer answer = SendAndJudge(command);
        const std::uint8_t code = answer.GetCode();
        // The meter reading has gone to the device; the pages go on with the trim point's current.
        Library().AssignFloat(ParameterId::loopCurrent, milliamps);
        if (answer.IsCarriedOut()) {
            again = Library().SelectFromList(DictionaryText(L"fld_dev_otpt_equal_ref_meter"),
                                             {ParameterId::loopCurrent}, ListText(L"yes_no")) != kOutputMatches;
            continue;
        }
        Library().DisplayResponseStatus(command, code);
        if (answer.IsBusy()) return Step::Busy;
        if (code != kTooLarge && code != kTooSmall) FailureExit(ResponseStatusText(command, code));
        again = true;
    } while (again);
    return Step::Done;
}
