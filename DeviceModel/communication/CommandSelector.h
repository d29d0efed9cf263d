// Which commands read and which write each parameter. The first identifier registered for a
// parameter in a direction is the one used; later ones stay listed but are never chosen.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "DeviceModel/communication/CommandIdentifier.h"

class ICommonServices;

class CCommandSelector {
public:
    // The common services are not owned and may be null (no log entry).
    explicit CCommandSelector(ICommonServices* commonServices) : commonServices_(commonServices) {}
    virtual ~CCommandSelector() = default;

    void RegisterCommand(std::int32_t parameterId, const CCommandIdentifier& identifier, bool write);
    void RegisterCommand(std::int32_t parameterId, std::int32_t commandNumber, std::int32_t transactionNumber,
                         bool write);
    bool HasReadCommand(std::int32_t parameterId) const { return reads_.count(parameterId) != 0; }
    bool HasWriteCommand(std::int32_t parameterId) const { return writes_.count(parameterId) != 0; }
    // A copy of the first identifier; none logs an error and raises CBaseException (512) with the
    // text of "COMMAND_SELECTOR_NO_COMMAND_READ" or "..._WRITE".
    CCommandIdentifier GetCommandIdentifierForParameter(std::int32_t parameterId, bool write) const;

private:
    using Map = std::map<std::int32_t, std::vector<CCommandIdentifier>>;

    ICommonServices* commonServices_;
    Map reads_;
    Map writes_;
};
