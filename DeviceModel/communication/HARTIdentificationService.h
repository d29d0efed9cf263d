// Whether the connected device is the device type this DTM serves: command 0 is read straight
// through the HART access object and its bytes 1, 2 and 5 are compared with the identity the
// device content sets at start-up. On false, GetErrorText tells the user why.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceModel/communication/CommunicationTexts.h"
#include "DeviceModel/communication/IIdentificationService.h"
#include "DeviceModel/parameters/KeptLanguageText.h"

class CHartAccessSynchron;

class CHARTIdentificationService : public IIdentificationService {
public:
    static constexpr std::uint32_t kAccessTimeout = 10000;

    // The access object is not owned; the error text starts as the text of "ERROR_IDENTIFICATION".
    explicit CHARTIdentificationService(CHartAccessSynchron* hartAccess);

    void SetExpectedIdentity(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte5);
    // Never throws; the channel is held for the whole check.
    bool IsExpectedDeviceTypeConnected() override;
    std::wstring GetErrorText() override { return errorText_; }
    void KeepConfirmation(bool keep) override { keep_ = keep; }
    // The comparison of a command-0 answer (hex text of its data); fewer than 6 bytes raise.
    virtual bool CheckIdentity(const std::wstring& answer);
    // Command 0 with empty request data, asked again while the device is busy; the answer's
    // data as hex text, empty when the device did not carry the command out (the error text
    // then ends with the device's words).
    std::wstring PerformDataExchange();

private:
    CHartAccessSynchron* hartAccess_;
    std::uint8_t expected1_ = 0;
    std::uint8_t expected2_ = 0;
    std::uint8_t expected5_ = 0;
    std::wstring errorText_;
    // The text a check starts with, made before every check: looked up once per language.
    CKeptLanguageText identificationText_{CommunicationTexts::kIdentification};
    bool confirmed_ = false;  // the last check found the expected device
    bool keep_ = false;
};
