/*
 * Asks the device for command 0 and compares three bytes of the answer with the expected identity.
 * The check takes the HART access, reconnects if needed, runs the exchange and hands the answer's
 * hex text to the comparison. A failing step leaves its reason in the shared error text, and an
 * exception from the exchange ends as false. The expected bytes start at zero, so they must be set
 * before the first check.
 */
#include "DeviceModel/communication/HARTIdentificationService.h"

#include "DeviceModel/communication/AutoHARTAccessRelease.h"
#include "DeviceModel/communication/CommunicationTexts.h"
#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/communication/HARTCommunicationService.h"
#include "dtm/HART/HartAccessSynchron.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/BinaryData.h"
#include "platform/win32/Threads.h"

CHARTIdentificationService::CHARTIdentificationService(CHartAccessSynchron* hartAccess)
    : hartAccess_(hartAccess), errorText_(CommunicationTexts::kIdentification.Text())
{
}

void CHARTIdentificationService::SetExpectedIdentity(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte5)
{
    expected1_ = byte1;
    expected2_ = byte2;
    expected5_ = byte5;
}

bool CHARTIdentificationService::IsExpectedDeviceTypeConnected()
{
    bool result = false;
    errorText_ = identificationText_.Text();
    // The kept confirmation is taken and cleared before the device is asked, so it serves this one
    // check only.
    const bool kept = keep_ && confirmed_;
    keep_ = false;
    try {
        // Held until the try block is left, so the connection test, the reconnect and the exchange
        // run under one hold of the access.
        CAutoHARTAccessRelease access(hartAccess_, kAccessTimeout);
        // A kept confirmation counts only while the connection stands; confirmed_ is already true
        // here and stays so.
        if (kept && hartAccess_->IsConnected()) return true;
        if (!hartAccess_->IsConnected()) {
            hartAccess_->Reconnect();
            if (!hartAccess_->IsConnected()) errorText_ = CommunicationTexts::kCannotConnect.Text();
        }
        result = CheckIdentity(PerformDataExchange());
    } catch (...) {
        errorText_ = CommunicationTexts::kCannotConnect.Text();
        LogCaughtException(1, _bstr_t());
    }
    // After an exception result is still false, so a failed check can't be kept for the next one.
    confirmed_ = result;
    return result;
}

std::wstring CHARTIdentificationService::PerformDataExchange()
{
    const CCommandIdentifier identity(0, 0);
    try {
        // A busy device is asked again as every command is; whatever data came with an answer
        // that did not carry the command out identifies nothing, and the device's words say why.
        for (std::uint32_t retries = 0;; ++retries) {
            CDataExchangeStatus status(0, 0);
            const std::wstring answer = hartAccess_->DataExchange(0, status, L"").str();
            const CDeviceAnswer judged = CDeviceAnswer::Judge(nullptr, identity, status);
            if (judged.IsCarriedOut()) return answer;
            // Only a busy answer is asked again. Any other verdict, or too many retries, returns
            // an empty string, which CheckIdentity turns into false without touching the words
            // appended here.
            if (judged.GetVerdict() != EAnswerVerdict::Busy || retries > CHARTCommunicationService::kBusyRetryLimit) {
                errorText_ += L" " + judged.Words();
                return {};
            }
            Sleep(CHARTCommunicationService::kBusyPause);
        }
    } catch (...) {
        errorText_ = CommunicationTexts::kErrorReadingCommand0.Text();
        throw ConvertCurrentException(FixedLocation(L"CHARTIdentificationService::PerformDataExchange"));
    }
}

bool CHARTIdentificationService::CheckIdentity(const std::wstring& answer)
{
    if (answer.empty()) return false;
    CBinaryData bytes;
    bytes.SetFromHexString(answer.c_str(), false);
    const std::int32_t received1 = bytes[1];
    const std::int32_t received2 = bytes[2];
    const std::int32_t received5 = bytes[5];
    if (received1 == expected1_ && received2 == expected2_ && received5 == expected5_) return true;
    errorText_ = CommunicationTexts::kMismatchCommand0.Format({static_cast<std::int32_t>(expected1_),
                                                              static_cast<std::int32_t>(expected2_),
                                                              static_cast<std::int32_t>(expected5_), received1,
                                                              received2, received5});
    return false;
}
