/*
 * Reads the device's additional status into buffers the method supplies. The retry limit, the
 * connected device and the support for the command are checked before anything is read.
 */
#include "DeviceModel/methods/BuiltInGetMoreStatus.h"

#include <algorithm>
#include <cstring>

#include "DeviceModel/communication/IHARTCommunication.h"
#include "DeviceModel/communication/IIdentificationService.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/text/Conversions.h"

void CBuiltInGetMoreStatus::Execute()
{
    CheckRetryLimit();
    if (!GetIdentification() || !GetIdentification()->IsExpectedDeviceTypeConnected())
        throw CBuiltInAbortException(4, L"Wrong device or no device available");
    IHARTCommunication& hart = Hart();
    ErrorScope(FixedLocation(L"CBuiltInGetMoreStatus::Execute"), [&] {
        if (!hart.IsMoreStatusEnabled()) throw CBuiltInAbortException(0, L"Builtin GetMoreStatus is not supported");
        CDataExchangeStatus status;
        const std::wstring answer = ReadMoreStatus(hart, status);
        // Both buffers are filled before the masks are checked, so they hold the answer whatever
        // the check decides.
        FillStatusBuffer(m_statusBuffer, status);
        FillData(answer);
        CheckMoreStatusMasks(status);
        SetResult(0);
    });
}

void CBuiltInGetMoreStatus::FillData(const std::wstring& answer)
{
    if (!m_dataBuffer) return;
    // Zeroed first, so an empty or short answer leaves no old bytes behind.
    std::memset(m_dataBuffer, 0, m_dataSize);
    if (answer.empty()) return;
    ULONG length = 0;
    const std::unique_ptr<BYTE[]> bytes = CConversions::to_byte_array(answer.c_str(), length, true);
    // An answer of 30 bytes for a buffer of 40 copies 25; the other 15 stay zero.
    const std::size_t count = std::min<std::size_t>({length, kMaxMoreStatusBytes, m_dataSize});
    if (bytes && count) std::memcpy(m_dataBuffer, bytes.get(), count);
}
