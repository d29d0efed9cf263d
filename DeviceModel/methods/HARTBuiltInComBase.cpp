/*
 * Sends one HART command and lets the method's masks decide what follows: the status can end the
 * method, repeat the built-in after a pause, or lead to a read of the more status, which has masks
 * of its own. A derived Execute goes through CheckRetryLimit and Hart, then enters ErrorScope and
 * calls RunCommand there. A retry calls Execute again from inside that run, so the retry limit is
 * also what bounds the recursion.
 */
#include "DeviceModel/methods/HARTBuiltInComBase.h"

#include <string>

#include "DeviceModel/communication/CommandIdentifier.h"
#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/IHARTCommunication.h"
#include "DeviceModel/methods/BuiltInDisplayResponseStatus.h"
#include "DeviceModel/methods/HARTBuiltInMasks.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/Conversions.h"
#include "platform/win32/Threads.h"

CHARTBuiltInComBase::CHARTBuiltInComBase(CVirtualMemory* store, ICommunication* communication,
                                         IIdentificationService* identification, CHARTBuiltInMasks* masks)
    : CBuiltinComBase(store), m_communication(communication), m_identification(identification), m_masks(masks)
{
}

// A null buffer is skipped; any other must have room for three bytes. The kind decides whether the
// code lands in byte 0 or byte 1, and the other becomes 0: response code 5 with device status 0x10
// gives 5, 0, 0x10.
void CHARTBuiltInComBase::FillStatusBuffer(std::uint8_t* buffer, const CDataExchangeStatus& status)
{
    if (!buffer) return;
    const bool response = status.kind == CDataExchangeStatus::CommandResponse;
    buffer[0] = response ? status.code : 0;
    buffer[1] = response ? 0 : status.code;
    buffer[2] = status.deviceStatus;
}

void CHARTBuiltInComBase::CheckRetryLimit()
{
    const std::uint32_t limit = m_masks->GetRetryLimit();
    // The count may equal the limit: at limit 2, counts 0, 1 and 2 pass and 3 throws.
    if (m_retryCount > limit)
        throw CBuiltInAbortException(3, L"The number of retries is " + std::to_wstring(limit) + L", it is exceeded");
    ++m_retryCount;
}

namespace {

std::wstring Hex(BYTE value) { return L"0x" + CConversions::to_hex_string(&value, 1).str(); }

}  // namespace

// A mask abort names what in the answer ended the method, so that the method's failure says why.
void CHARTBuiltInComBase::CheckAbortMasks(const CDataExchangeStatus& status, std::int32_t command)
{
    const std::wstring where = L" (command " + std::to_wstring(command) + L")";
    // The device status is judged whatever the kind of the answer, and ahead of the code.
    if (m_masks->Matches(CHARTBuiltInMasks::DeviceStatusAbort, status.deviceStatus))
        throw CBuiltInAbortException(2, L"The device status " + Hex(status.deviceStatus) + L" ends the method" + where);
    if (status.kind == CDataExchangeStatus::CommunicationStatus) {
        if (m_masks->Matches(CHARTBuiltInMasks::CommunicationStatusAbort, status.code))
            throw CBuiltInAbortException(2, L"The communication status " + Hex(status.code) + L" ends the method" + where);
        // A communication status must not reach the response code mask below.
        return;
    }
    // A code that carried the command out (a warning, by the command's table or HART's class)
    // ends no method, whatever its bits: the device did what the method asked.
    if (m_masks->Matches(CHARTBuiltInMasks::ResponseCodeAbort, status.code) && !IsCarriedOut(command, status.code))
        throw CBuiltInAbortException(2, CBuiltInDisplayResponseStatus::FailureText(m_communication, command, status.code));
}

bool CHARTBuiltInComBase::IsCarriedOut(std::int32_t command, std::uint8_t code) const
{
    // For a communication that is not command based the cast gives null, and JudgeCode is handed a
    // null assembler.
    auto* commands = dynamic_cast<ICommandBasedCommunication*>(m_communication);
    return CDeviceAnswer::JudgeCode(commands ? commands->GetCommandAssembler() : nullptr, command, code).IsCarriedOut();
}

void CHARTBuiltInComBase::CheckRetryMasks(const CDataExchangeStatus& status)
{
    if (m_masks->Matches(CHARTBuiltInMasks::DeviceStatusRetry, status.deviceStatus)) RetryAfterPause();
    // The kind picks the mask, since the same code field holds either a communication status or a
    // response code.
    const auto codeMask = status.kind == CDataExchangeStatus::CommunicationStatus ? CHARTBuiltInMasks::CommunicationStatusRetry
                                                                                 : CHARTBuiltInMasks::ResponseCodeRetry;
    if (m_masks->Matches(codeMask, status.code)) RetryAfterPause();
}

// Judges only the device status of the more status answer; its code is not looked at.
void CHARTBuiltInComBase::CheckMoreStatusMasks(const CDataExchangeStatus& status)
{
    if (m_masks->Matches(CHARTBuiltInMasks::MoreStatusAbort, status.deviceStatus))
        throw CBuiltInAbortException(2, L"The device status " + Hex(status.deviceStatus) + L" of the more status ends the method");
    if (m_masks->Matches(CHARTBuiltInMasks::MoreStatusRetry, status.deviceStatus)) RetryAfterPause();
}

std::wstring CHARTBuiltInComBase::ReadMoreStatus(IHARTCommunication& hart, CDataExchangeStatus& status)
{
    return hart.ExecuteCommandRaw(CCommandIdentifier(kMoreStatusCommand, 0), status);
}

void CHARTBuiltInComBase::RunCommand(IHARTCommunication& hart, const CCommandIdentifier& identifier,
                                     std::uint8_t* statusBuffer, bool moreStatusOnlyWithBuffer)
{
    const CDataExchangeStatus status = hart.ExecuteCommand(identifier);
    // Aborts go before retries, so a status that matches both ends the method instead of repeating
    // the command. The throw also comes before this run fills the status buffer.
    CheckAbortMasks(status, identifier.GetCommandNumber());
    CheckRetryMasks(status);
    FillStatusBuffer(statusBuffer, status);
    if (moreStatusOnlyWithBuffer && !statusBuffer) return;
    // The extra command is sent only when more status is enabled and this answer's device status
    // has the flag set.
    if (hart.IsMoreStatusEnabled() && (status.deviceStatus & kMoreStatusAvailable)) {
        CDataExchangeStatus moreStatus;
        // Only the status is wanted here; the returned text is dropped.
        ReadMoreStatus(hart, moreStatus);
        CheckMoreStatusMasks(moreStatus);
    }
}

void CHARTBuiltInComBase::RetryAfterPause()
{
    ::Sleep(kRetryPauseMilliseconds);
    // Virtual, so the derived built-in runs again from its start, including the retry limit check.
    Execute();
}

IHARTCommunication& CHARTBuiltInComBase::Hart()
{
    // A null communication also casts to null and ends with the same code 1. The built-ins call
    // this before they enter ErrorScope, which would change the code to 5.
    auto* hart = dynamic_cast<IHARTCommunication*>(m_communication);
    if (!hart) throw CBuiltInAbortException(1, L"Wrong communication protocol selected");
    return *hart;
}

void CHARTBuiltInComBase::ErrorScope(LocationLine where, const std::function<void()>& work)
{
    CBaseException caught;
    try {
        work();
        return;
    } catch (const CBuiltInAbortException& abort) {
        // This also catches an abort from a retry nested in the work, so the retry limit's code 3
        // leaves as 5 with its text kept.
        throw CBuiltInAbortException(5, abort.GetText());
    } catch (...) {
        // The conversion needs the exception still being handled, so it runs inside the catch;
        // only its description is carried on to the abort thrown below.
        caught = ConvertCurrentException(where);
    }
    throw CBuiltInAbortException(5, caught.GetDescription().str());
}
