// The outcome of one HART exchange as the answer reports it: the field device's status byte and
// either the communication status (the device could not take the request) or the command's
// response code.
#pragma once

#include "platform/com/Bstr.h"

class CDataExchangeStatus {
public:
    // What the code byte holds.
    enum Kind : LONG { CommunicationStatus = 0, CommandResponse = 1 };

    CDataExchangeStatus() = default;
    // From the two status bytes of a HART answer: a first byte with bit 7 set is a communication
    // status, any other a response code.
    CDataExchangeStatus(BYTE deviceStatus, BYTE firstStatusByte);
    CDataExchangeStatus(const CDataExchangeStatus&) = default;
    CDataExchangeStatus& operator=(const CDataExchangeStatus&) = default;
    virtual ~CDataExchangeStatus() = default;

    BYTE deviceStatus = 0;
    LONG kind = CommandResponse;
    BYTE code = 0;
};
