#include "DtmSpecific/methods/CMethod_device_self_test.h"

#include "DtmSpecific/methods/CommandNumber.h"

// The default masks stay: a device that reports a malfunction ends the method at once.
std::wstring CMethod_device_self_test::ExecuteBody(const std::wstring&, IMethod*)
{
    RunPolledCommand(
        QuillonContent::CommandNumber::kPerformSelfTest,
        {L"about_to_perform_limited_selftest", L"performing_selftest", L"device_stuck_in_self_test", L"self_test_ok"});
}
