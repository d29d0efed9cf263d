#include "DtmSpecific/methods/CMethod_device_master_reset.h"

#include "DtmSpecific/methods/CommandNumber.h"

// The default masks stay: a device that reports a malfunction ends the method at once.
std::wstring CMethod_device_master_reset::ExecuteBody(const std::wstring&, IMethod*)
{
    RunPolledCommand(QuillonContent::CommandNumber::kPerformDeviceReset,
                     {L"about_to_perform_device_reset", L"device_reset_in_progress", L"device_stuck_in_device_reset",
                      L"device_reset_ok"});
}
