#include "DeviceModel/communication/ResponseCodeTable.h"

void CResponseCodeTable::Add(std::unique_ptr<CHARTResponseCode> responseCode)
{
    const std::int32_t code = responseCode->GetCode();
    codes_[code] = std::move(responseCode);
}

const CHARTResponseCode* CResponseCodeTable::Find(std::int32_t code) const
{
    auto found = codes_.find(code);
    return found == codes_.end() ? nullptr : found->second.get();
}
