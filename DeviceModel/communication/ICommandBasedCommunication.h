// The device model's command-level entry to device communication: the command table, the
// selection of a parameter's commands and their execution.
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceModel/communication/CommandIdentifier.h"

class CCommandAssembler;
class CCommandSelector;

class ICommandBasedCommunication {
public:
    virtual ~ICommandBasedCommunication() = default;

    virtual CCommandAssembler* GetCommandAssembler() = 0;
    virtual CCommandSelector* GetCommandSelector() = 0;
    // Runs the command with the actions of the parameters it carries; errors leave as CBaseException.
    virtual void ExecuteReadCommand(const CCommandIdentifier& identifier) = 0;
    virtual void ExecuteWriteCommand(const CCommandIdentifier& identifier) = 0;
    // The command that reads or writes the parameter; a parameter without one raises CBaseException.
    virtual CCommandIdentifier GetCommandIdentifierForParameterRead(std::int32_t parameterId) = 0;
    virtual CCommandIdentifier GetCommandIdentifierForParameterWrite(std::int32_t parameterId) = 0;
};

// The parameters that travel with the parameters: those the commands that write them send, or
// the commands that read them answer, each once, in the parameters' and then the commands' order;
// none for a parameter that has no such command or whose command the table lacks.
std::vector<std::int32_t> CarriedParameters(ICommandBasedCommunication& commands,
                                            const std::vector<std::int32_t>& parameterIds, bool write);
