#include "DeviceModel/model/LookupService.h"

#include "dtm/runtime/errors/BaseException.h"

CLookupService::~CLookupService()
{
    namesById_.clear();
    idsByName_.clear();
}

std::wstring CLookupService::GetNameForID(std::int32_t id) const
{
    auto found = namesById_.find(id);
    if (found != namesById_.end()) {
        return found->second;
    }
    return L"No name for " + std::to_wstring(id);
}

std::int32_t CLookupService::GetIDForName(const std::wstring& name) const
{
    auto found = idsByName_.find(name);
    if (found == idsByName_.end()) {
        throw CBaseException(FormatLocation(L"CLookupService::GetIDForName"),
                             _bstr_t(L"no id for name " + name + L" found"), _bstr_t());
    }
    return found->second;
}

void CLookupService::RegisterName(std::int32_t id, const std::wstring& name)
{
    namesById_.try_emplace(id, name);
    idsByName_.try_emplace(name, id);
}

void CLookupService::RemoveName(const std::wstring& name)
{
    auto found = idsByName_.find(name);
    if (found == idsByName_.end()) {
        return;
    }
    namesById_.erase(found->second);
    idsByName_.erase(found);
}

bool CLookupService::HasName(const std::wstring& name) const
{
    return idsByName_.count(name) != 0;
}

bool CLookupService::HasID(std::int32_t id) const
{
    return namesById_.count(id) != 0;
}
