// send_command: one HART command for a method, judged by the masks only.
#pragma once

#include "DeviceModel/communication/CommandIdentifier.h"
#include "DeviceModel/methods/HARTBuiltInComBase.h"

class CBuiltInSendCommand : public CHARTBuiltInComBase {
public:
    using CHARTBuiltInComBase::CHARTBuiltInComBase;

    void SetCommandIdentifier(const CCommandIdentifier& identifier) { m_identifier = identifier; }
    void Execute() override;

private:
    CCommandIdentifier m_identifier;
};
