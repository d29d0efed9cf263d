#include "DtmSpecific/methods/CMethod_device_variable_trim.h"

#include <array>

#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/MethodStore.h"
#include "DtmSpecific/methods/CalibrationIds.h"
#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/MethodIds.h"

using namespace QuillonCalibration;
using namespace QuillonContent;

namespace {

// The calibration's steps, one bit each.
constexpr std::uint8_t kFirstSettling = 0x01, kFirstReady = 0x02, kSecondSettling = 0x04, kSecondReady = 0x08,
                       kAbortedByDevice = 0x10, kZeroFailed = 0x20, kSpanFailed = 0x40, kComplete = 0x80;
// The mode in which the user confirms each reading.
constexpr std::int32_t kConfirmedMode = 3;
constexpr std::array<const wchar_t*, 4> kModeTexts = {L"device_variable_trim_4", L"device_variable_trim_5",
                                                      L"device_variable_trim_6", L"device_variable_trim_7"};

}  // namespace

// Ends normally only when the device completes the calibration or reports a step this method
// does not know; every other way out runs return_to_normal and one user_abort_cal per start.
std::wstring CMethod_device_variable_trim::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    AddReturnToNormal();
    Library().Acknowledge(DictionaryText(L"this_will_affect_snsr_cal"));
    const std::int32_t mode = StartCalibration();
    SendForCode(CommandNumber::kReadDeviceVariables);
    Library().Delay(5, LanguageText(L"device_variable_trim_3"), kUnitsAndType);
    if (mode < 0 || mode >= static_cast<std::int32_t>(kModeTexts.size())) MethodAbort();
    Library().Delay(5, LanguageText(kModeTexts[static_cast<std::size_t>(mode)]));
    WaitForCalibrationStart();
    FollowCalibration(mode);
    return L"";
}

std::int32_t CMethod_device_variable_trim::StartCalibration()
{
    const DeviceMethodSettings settings = GetDeviceMethodSettings();
    IMethod* abortCalibration = GetEnvironment()->GetMethodStore()->GetMethod(QuillonContent::kUserAbortCal);
    for (int tries = 1;; ++tries) {
        const std::int32_t mode = Library().SelectFromList(LanguageText(L"device_variable_trim_1"), {},
                                                           LanguageText(L"device_variable_trim_2"));
        // A mode the parameter refuses would start the calibration the device ran last.
        if (!AssignEnumeration(ParameterId::calMode, mode)) FailureExit();
        AddAbortMethod(abortCalibration);
        const CDeviceAnswer answer = SendAndJudge(CommandNumber::kStartCalibration);
        if (answer.IsCarriedOut()) return mode;
        if (!answer.IsBusy() || tries >= settings.busyTries)
            FailureExit(ResponseStatusText(CommandNumber::kStartCalibration, answer.GetCode()));
        Pause(settings.busyPause);
    }
}

std::optional<std::uint8_t> CMethod_device_variable_trim::ReadCalibrationStep()
{
    std::uint8_t status[3] = {};
    std::uint8_t data[8] = {};
    Library().GetMoreStatus(status, data, sizeof data);
    if (!Judge(CommandNumber::kReadAdditionalStatus, status[0]).IsCarriedOut()) return std::nullopt;
    return data[2];
}

void CMethod_device_variable_trim::WaitForCalibrationStart()
{
    const DeviceMethodSettings settings = GetDeviceMethodSettings();
    for (int reads = 1;; ++reads) {
        const std::optional<std::uint8_t> step = ReadCalibrationStep();
        if (step == kFirstSettling || step == kFirstReady) return;
        if (reads >= settings.calibrationPolls) FailureExit();
        Pause(settings.calibrationPause);
    }
}

void CMethod_device_variable_trim::ConfirmStep(const wchar_t* promptKey, const wchar_t* choicesKey,
                                               const wchar_t* takenKey)
{
    constexpr std::int32_t kTake = 0;
    SendForCode(CommandNumber::kReadDeviceVariables);
    if (Library().SelectFromList(LanguageText(promptKey), {}, LanguageText(choicesKey)) == kTake) {
        SendForCode(CommandNumber::kTakeCalibrationStep);
        Library().Delay(5, LanguageText(takenKey), kUnitsAndType);
    }
    ReadCalibrationStep();
}

void CMethod_device_variable_trim::FollowCalibration(std::int32_t mode)
{
    const DeviceMethodSettings settings = GetDeviceMethodSettings();
    std::optional<std::uint8_t> lastStep;
    int unchanged = 0;
    for (;;) {
        const std::optional<std::uint8_t> step = ReadCalibrationStep();
        SendForCode(CommandNumber::kReadDeviceVariables);
        // A status the device did not give is no step: it is read again, not taken for an
        // unknown step, which would end the method as if the calibration were over.
        const StepOutcome outcome = step ? ShowStep(*step, mode) : StepOutcome::Waiting;
        if (outcome == StepOutcome::Ended) return;
        if (!step) Pause(settings.calibrationPause);
        // A device that stays on one step by itself does not keep the worker for ever; a user
        // who declines a reading is asked again.
        const bool asked = outcome == StepOutcome::Asked;
        unchanged = asked || step != lastStep ? 1 : unchanged + 1;
        lastStep = step;
        if (!asked && unchanged >= settings.calibrationPolls) FailureExit();
    }
}

CMethod_device_variable_trim::StepOutcome CMethod_device_variable_trim::ShowStep(std::uint8_t step, std::int32_t mode)
{
    switch (step) {
    case kFirstSettling:
        Library().Delay(5, LanguageText(L"device_variable_trim_8"), kUnitsAndType);
        return StepOutcome::Waiting;
    case kFirstReady:
        Library().Delay(5, LanguageText(L"device_variable_trim_9"), kUnitsAndType);
        if (mode != kConfirmedMode) return StepOutcome::Waiting;
        ConfirmStep(L"device_variable_trim_10", L"device_variable_trim_11", L"device_variable_trim_12");
        return StepOutcome::Asked;
    case kSecondSettling:
        Library().Delay(5, LanguageText(L"device_variable_trim_13"), kUnitsAndType);
        return StepOutcome::Waiting;
    case kSecondReady:
        Library().Delay(5, LanguageText(L"device_variable_trim_14"), kUnitsAndType);
        if (mode != kConfirmedMode) return StepOutcome::Waiting;
        ConfirmStep(L"device_variable_trim_15", L"device_variable_trim_16", L"device_variable_trim_17");
        return StepOutcome::Asked;
    case kAbortedByDevice: MethodAbort();
    case kZeroFailed: ShowFailure(L"device_variable_trim_18");
    case kSpanFailed: ShowFailure(L"device_variable_trim_19");
    case kComplete:
        Library().Delay(5, LanguageText(L"device_variable_trim_20"), kUnitsAndType);
        Library().Delay(5, LanguageText(L"device_variable_trim_21"), kUnitsAndType);
        // A normal end runs no abort method, so the loop text is shown here.
        Library().Acknowledge(DictionaryText(L"loop_may_be_returned_to_auto"));
        return StepOutcome::Ended;
    default: Library().Delay(5, LanguageText(L"device_variable_trim_22")); return StepOutcome::Ended;
    }
}

void CMethod_device_variable_trim::ShowFailure(const wchar_t* key)
{
    const std::wstring text = LanguageText(key);
    Library().Delay(5, text);
    MethodFail(text);
}
