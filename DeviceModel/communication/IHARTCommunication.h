// The HART face of the communication service: one command by its identifier, with busy retries,
// more status and the report of response codes, or raw without them.
#pragma once

#include <string>

#include "DeviceModel/communication/CommandIdentifier.h"

class CDataExchangeStatus;

class IHARTCommunication {
public:
    virtual ~IHARTCommunication() = default;

    // The status of the last exchange (after busy retries). A failed exchange raises CBaseException;
    // a response code or communication status other than 0 is returned, not raised.
    virtual CDataExchangeStatus ExecuteCommand(const CCommandIdentifier& identifier) = 0;
    // While on, response codes are neither notified to the controls nor shown to the user.
    virtual void SetMethodMode(bool on) = 0;
    // One exchange without retries, analysis or failure counting; the answer's data bytes as hex
    // text. Command numbers 0 to 255 only. Failures raise CBaseException.
    virtual std::wstring ExecuteCommandRaw(const CCommandIdentifier& identifier, CDataExchangeStatus& status) = 0;
    virtual void SetMoreStatusEnabled(bool enabled) = 0;
    virtual bool IsMoreStatusEnabled() = 0;
};
