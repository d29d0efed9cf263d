/*
 * Runs one HART command without a status buffer, yet still reads more status when the device flags
 * it.
 */
#include "DeviceModel/methods/BuiltInSendCommand.h"

#include "dtm/runtime/errors/FixedLocation.h"

void CBuiltInSendCommand::Execute()
{
    CheckRetryLimit();
    IHARTCommunication& hart = Hart();
    ErrorScope(FixedLocation(L"CBuiltInSendCommand::Execute"), [&] {
        RunCommand(hart, m_identifier, nullptr, false);
        SetResult(0);
    });
}
