/*
 * Keeps response codes either in a shared, read-only map or in a private one, and copies the
 * shared codes before the first change.
 */
#include "DeviceModel/communication/ResponseCodeTable.h"

void CResponseCodeTable::Add(std::unique_ptr<CHARTResponseCode> responseCode)
{
    if (shared_) {
        // The codes are cloned, since other tables may still use the shared ones.
        for (const auto& [code, shared] : *shared_) codes_.emplace(code, std::make_unique<CHARTResponseCode>(*shared));
        shared_.reset();
    }
    const std::int32_t code = responseCode->GetCode();
    codes_[code] = std::move(responseCode);
}

const CHARTResponseCode* CResponseCodeTable::Find(std::int32_t code) const
{
    const Codes& codes = shared_ ? *shared_ : codes_;
    auto found = codes.find(code);
    return found == codes.end() ? nullptr : found->second.get();
}

void CResponseCodeTable::Share(std::shared_ptr<const Codes> codes)
{
    // Add relies on the private map being empty while codes are shared.
    codes_.clear();
    shared_ = std::move(codes);
}
