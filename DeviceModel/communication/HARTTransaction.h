// A HART transaction with response codes of its own, which take precedence over the command's.
#pragma once

#include <memory>

#include "DeviceModel/communication/ResponseCodeTable.h"
#include "DeviceModel/communication/Transaction.h"

class CHARTTransaction : public CTransaction {
public:
    using CTransaction::CTransaction;

    // Replaces an existing code of the same value.
    void AddResponseCode(std::unique_ptr<CHARTResponseCode> responseCode)
    {
        responseCodes_.Add(std::move(responseCode));
    }
    // The code, or null.
    const CHARTResponseCode* FindResponseCode(std::int32_t code) const { return responseCodes_.Find(code); }

private:
    CResponseCodeTable responseCodes_;
};
