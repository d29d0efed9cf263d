// Response codes by value, owned; a command and each of its transactions keep one.
#pragma once

#include <map>
#include <memory>

#include "DeviceModel/communication/HARTResponseCode.h"

class CResponseCodeTable {
public:
    // Replaces an existing code of the same value.
    void Add(std::unique_ptr<CHARTResponseCode> responseCode);
    // The code, or null.
    const CHARTResponseCode* Find(std::int32_t code) const;

private:
    std::map<std::int32_t, std::unique_ptr<CHARTResponseCode>> codes_;
};
