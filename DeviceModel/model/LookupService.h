// Name lookup of the device model: parameter and method names to ids and back.
//
// Both maps keep the first entry made for their key, so they need not mirror each other:
// registering (5, "a") and then (5, "b") leaves id 5 named "a" while both names lead to 5.
// A device type registers some hundred names once, and looks them up often: sorted tables
// hold them with few allocations.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "DeviceModel/model/INameLookup.h"

class CLookupService : public INameLookup {
public:
    CLookupService() = default;
    ~CLookupService() override;

    std::wstring GetNameForID(std::int32_t id) const override;
    std::int32_t GetIDForName(const std::wstring& name) const override;
    void RegisterName(std::int32_t id, const std::wstring& name) override;
    void RemoveName(const std::wstring& name) override;
    bool HasName(const std::wstring& name) const override;
    bool HasID(std::int32_t id) const override;

private:
    // Sorted by their first member. The names are pooled (SharedText): every DTM of the device
    // type registers the same ones.
    std::vector<std::pair<std::int32_t, const std::wstring*>> namesById_;
    std::vector<std::pair<std::wstring_view, std::int32_t>> idsByName_;
};
