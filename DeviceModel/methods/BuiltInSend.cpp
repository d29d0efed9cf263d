/*
 * Runs one HART command under the retry limit; without a status buffer, more status is not read.
 */
#include "DeviceModel/methods/BuiltInSend.h"

#include "dtm/runtime/errors/FixedLocation.h"

void CBuiltInSend::Execute()
{
    CheckRetryLimit();
    IHARTCommunication& hart = Hart();
    ErrorScope(FixedLocation(L"CBuiltInSend::Execute"), [&] {
        RunCommand(hart, m_identifier, m_statusBuffer, true);
        SetResult(0);
    });
}
