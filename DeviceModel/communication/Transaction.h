// One transaction of a command: its request items and its response items, each in the order of
// their bytes on the wire.
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceModel/communication/TransactionItem.h"

using TransactionItems = std::vector<CTransactionItem>;

class CTransaction {
public:
    explicit CTransaction(std::int32_t number) : number_(number) {}
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    virtual ~CTransaction() = default;

    std::int32_t GetNumber() const { return number_; }
    TransactionItems& GetRequestItems() { return requestItems_; }
    TransactionItems& GetResponseItems() { return responseItems_; }
    const TransactionItems& GetRequestItems() const { return requestItems_; }
    const TransactionItems& GetResponseItems() const { return responseItems_; }

private:
    std::int32_t number_;
    TransactionItems requestItems_;
    TransactionItems responseItems_;
};
