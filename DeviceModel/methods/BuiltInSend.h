// send: one HART command for a method, with the answer's status in the method's three-byte
// buffer and the more status read when the device has some.
#pragma once

#include "DeviceModel/communication/CommandIdentifier.h"
#include "DeviceModel/methods/HARTBuiltInComBase.h"

class CBuiltInSend : public CHARTBuiltInComBase {
public:
    using CHARTBuiltInComBase::CHARTBuiltInComBase;

    void SetStatusBuffer(std::uint8_t* buffer) { m_statusBuffer = buffer; }
    void SetCommandIdentifier(const CCommandIdentifier& identifier) { m_identifier = identifier; }
    void Execute() override;

private:
    std::uint8_t* m_statusBuffer = nullptr;
    CCommandIdentifier m_identifier;
};
