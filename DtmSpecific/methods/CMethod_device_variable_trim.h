// The guided sensor trim of a device variable, led by the calibration step the device reports.
#pragma once

#include <optional>

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_device_variable_trim : public CDeviceMethod {
public:
    CMethod_device_variable_trim(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;

private:
    // Starts the calibration in the mode the user chooses; every start adds the calibration's
    // abort method. Returns the mode.
    std::int32_t StartCalibration();
    // The calibration step of the device's more status; none when the device did not answer
    // with its status (busy, for one).
    std::optional<std::uint8_t> ReadCalibrationStep();
    // Reads the step until the calibration has started.
    void WaitForCalibrationStart();
    // Asks the user whether to take the step's reading and, when so, tells the device to.
    void ConfirmStep(const wchar_t* promptKey, const wchar_t* choicesKey, const wchar_t* takenKey);
    // Follows the device's steps to the calibration's end.
    void FollowCalibration(std::int32_t mode);
    enum class StepOutcome { Waiting, Asked, Ended };
    // Tells the user about one step; asks for the go where the mode wants it.
    StepOutcome ShowStep(std::uint8_t step, std::int32_t mode);
    // Shows the device's word on a failed calibration step and ends the run as failed with it.
    [[noreturn]] void ShowFailure(const wchar_t* key);
};
