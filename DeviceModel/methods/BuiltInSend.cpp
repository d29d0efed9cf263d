#include "DeviceModel/methods/BuiltInSend.h"

void CBuiltInSend::Execute()
{
    CheckRetryLimit();
    IHARTCommunication& hart = Hart();
    ErrorScope(L"CBuiltInSend::Execute", [&] {
        RunCommand(hart, m_identifier, m_statusBuffer, true);
        SetResult(0);
    });
}
