#include "DtmSpecific/methods/CMethod_user_abort_cal.h"

#include "DtmSpecific/methods/CalibrationIds.h"
#include "DtmSpecific/methods/CommandNumber.h"

using namespace QuillonCalibration;
using namespace QuillonContent;

// Runs after the sensor trim ended early: the device leaves its calibration and keeps the one
// it had.
std::wstring CMethod_user_abort_cal::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    Library().AssignInt(ParameterId::cal_abort, 1);
    SendForCode(CommandNumber::kAbortCalibration);
    SendForCode(CommandNumber::kReadDeviceVariables);
    Library().Delay(5, LanguageText(L"user_abort_cal_1"), kUnitsAndType);
    Library().Delay(5, LanguageText(L"user_abort_cal_2"), kUnitsAndType);
    return L"";
}
