#include "DtmSpecific/methods/CMethod_user_abort_cal.h"

#include "DtmSpecific/methods/CalibrationIds.h"

// Runs after the sensor trim ended early: the device leaves its calibration and keeps the one
// it had.
std::wstring CMethod_user_abort_cal::ExecuteBody(const std::wstring&, IMethod*)
{
    using namespace QuillonCalibration;
    UseUsualMasks();
    Library().AssignInt(kCalAbort, 1);
    SendForCode(kAbortCalibration);
    SendForCode(kReadDeviceVariables);
    Library().Delay(5, LanguageText(L"user_abort_cal_1"), kUnitsAndType);
    Library().Delay(5, LanguageText(L"user_abort_cal_2"), kUnitsAndType);
    return L"";
}
