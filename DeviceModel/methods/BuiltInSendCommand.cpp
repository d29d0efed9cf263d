#include "DeviceModel/methods/BuiltInSendCommand.h"

void CBuiltInSendCommand::Execute()
{
    CheckRetryLimit();
    IHARTCommunication& hart = Hart();
    ErrorScope(L"CBuiltInSendCommand::Execute", [&] {
        RunCommand(hart, m_identifier, nullptr, false);
        SetResult(0);
    });
}
