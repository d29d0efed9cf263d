// Response codes by value, owned; a command and each of its transactions keep one.
//
// A device type's codes are the same for every DTM of the type, so a table can share codes
// built once (Share); the first change to a shared table makes it a private copy first.
#pragma once

#include <map>
#include <memory>

#include "DeviceModel/communication/HARTResponseCode.h"

class CResponseCodeTable {
public:
    using Codes = std::map<std::int32_t, std::unique_ptr<CHARTResponseCode>>;

    // Replaces an existing code of the same value.
    void Add(std::unique_ptr<CHARTResponseCode> responseCode);
    // The code, or null.
    const CHARTResponseCode* Find(std::int32_t code) const;
    // Uses the given codes in place of the table's own.
    void Share(std::shared_ptr<const Codes> codes);

private:
    std::shared_ptr<const Codes> shared_;
    Codes codes_;
};
