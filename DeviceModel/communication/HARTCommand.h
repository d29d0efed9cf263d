// A HART command: named by its number, with transaction 0 from construction and the response
// codes the device may answer with.
#pragma once

#include <memory>

#include "DeviceModel/communication/Command.h"
#include "DeviceModel/communication/ResponseCodeTable.h"

class CHARTCommand : public CCommand {
public:
    explicit CHARTCommand(std::uint32_t commandNumber);

    std::uint32_t GetCommandNumber() const { return commandNumber_; }
    // Number 0 takes the next automatic number (1 after construction); any other number is
    // used as it is. A transaction filed under the number is replaced by an empty one.
    // Returns the number of the new transaction.
    std::int32_t AddTransaction(std::int32_t number);
    // Replaces an existing code of the same value.
    void AddResponseCode(std::unique_ptr<CHARTResponseCode> responseCode)
    {
        responseCodes_.Add(std::move(responseCode));
    }
    // The code, or null.
    const CHARTResponseCode* FindResponseCode(std::int32_t code) const { return responseCodes_.Find(code); }
    // Takes codes built once for every DTM of the device type in place of its own.
    void ShareResponseCodes(std::shared_ptr<const CResponseCodeTable::Codes> codes)
    {
        responseCodes_.Share(std::move(codes));
    }

private:
    std::uint32_t commandNumber_;
    CResponseCodeTable responseCodes_;
};
