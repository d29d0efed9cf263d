// Reads a command identifier from its XML form, the element CommandIdentifier with the
// attributes commandNumber and commandTransaction (decimal, 0 to 255).
#pragma once

#include <cstdint>

#include "DeviceModel/communication/CommandIdentifier.h"
#include "platform/com/Bstr.h"

class CCommandIdentifierHelper {
public:
    virtual ~CCommandIdentifierHelper() = default;

    // Raises the loader's 526 for text that is not XML, and CBaseException 545 "Missing attribute
    // in XML" when the element or one of its numbers is missing, so that a caller never acts on
    // an identifier that was not given. A number that is no decimal below 256 raises the
    // conversion's error.
    void ReadFromXML(const _bstr_t& text);

    std::int32_t GetCommandNumber() const { return commandNumber_; }
    std::int32_t GetTransactionNumber() const { return transactionNumber_; }
    CCommandIdentifier GetIdentifier() const { return {commandNumber_, transactionNumber_}; }

private:
    std::int32_t commandNumber_ = -1;
    std::int32_t transactionNumber_ = -1;
};
