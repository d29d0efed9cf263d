/*
 * Resolves ids to names and names to ids by binary search over two vectors, so each must stay
 * sorted by its key. Registering inserts at the place the search returns, which keeps that order
 * without sorting again. Both vectors only refer to pooled text and own no characters.
 */
#include "DeviceModel/model/LookupService.h"

#include <algorithm>

#include "DeviceModel/model/SharedText.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"

namespace {

// The position of the key in a table sorted by its first member, or where it would go.
template <class Table, class Key>
auto Position(Table& table, const Key& key)
{
    return std::lower_bound(table.begin(), table.end(), key,
                            [](const auto& entry, const Key& wanted) { return entry.first < wanted; });
}

template <class Table, class Key>
auto Find(Table& table, const Key& key)
{
    // The search yields the first entry not less than the key, which may be another one: among the
    // ids 3 and 7, looking for 5 lands on 7, and the equality test turns that into end().
    auto found = Position(table, key);
    return found != table.end() && found->first == key ? found : table.end();
}

}  // namespace

// Drops the entries only; the texts they refer to belong to the pool.
CLookupService::~CLookupService()
{
    namesById_.clear();
    idsByName_.clear();
}

// An unknown id gives a placeholder text, whereas GetIDForName throws for an unknown name; HasID
// tells the two outcomes apart.
std::wstring CLookupService::GetNameForID(std::int32_t id) const
{
    auto found = Find(namesById_, id);
    if (found != namesById_.end()) {
        return *found->second;
    }
    return L"No name for " + std::to_wstring(id);
}

std::int32_t CLookupService::GetIDForName(const std::wstring& name) const
{
    auto found = Find(idsByName_, std::wstring_view(name));
    if (found == idsByName_.end()) {
        throw CBaseException(FixedLocation(L"CLookupService::GetIDForName"),
                             _bstr_t(L"no id for name " + name + L" found"), _bstr_t());
    }
    return found->second;
}

void CLookupService::RegisterName(std::int32_t id, const std::wstring& name)
{
    // Both places are found before either insert. They stay valid because each insert touches only
    // its own vector.
    auto byId = Position(namesById_, id);
    const bool newId = byId == namesById_.end() || byId->first != id;
    auto byName = Position(idsByName_, std::wstring_view(name));
    const bool newName = byName == idsByName_.end() || byName->first != name;
    if (!newId && !newName) {
        return;
    }
    // The tables outlive the caller's string, so they must refer to the pooled copy and not to
    // name.
    const std::wstring& pooled = SharedText::Intern(name);
    if (newId) {
        namesById_.emplace(byId, id, &pooled);
    }
    if (newName) {
        idsByName_.emplace(byName, std::wstring_view(pooled), id);
    }
}

void CLookupService::RemoveName(const std::wstring& name)
{
    auto found = Find(idsByName_, std::wstring_view(name));
    if (found == idsByName_.end()) {
        return;
    }
    // The id is read from the name's entry, so that entry must be erased last.
    auto named = Find(namesById_, found->second);
    if (named != namesById_.end()) {
        namesById_.erase(named);
    }
    idsByName_.erase(found);
}

bool CLookupService::HasName(const std::wstring& name) const
{
    return Find(idsByName_, std::wstring_view(name)) != idsByName_.end();
}

bool CLookupService::HasID(std::int32_t id) const
{
    return Find(namesById_, id) != namesById_.end();
}
