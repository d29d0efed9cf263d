/*
 * Keeps the parameter stores by id and acts as a front for one of them. A parameter call made on
 * the registry goes through Current(), which takes the innermost store scope of the calling thread
 * and otherwise the store selected for the whole registry. Stores must be added before they can be
 * selected or scoped, and an unknown one ends in an exception. The free functions at the end copy
 * values from the offline to the online store under the registry's lock, collect the changed ids
 * and report them once the lock is released.
 */
#include "DeviceModel/parameters/Parameters.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/interfaces/NotificationIds.h"

// The map holds plain pointers, so clearing it forgets the stores without deleting them.
CParameters::~CParameters()
{
    stores_.clear();
}

// Does not return, which is why callers can use the store pointer right after their check and
// GetCurrentVirtualMemoryId can end with this call. The text is translated at the moment of the
// throw.
void CParameters::UnknownStore()
{
    throw std::runtime_error(ParameterTexts::kUnknownStore.Message());
}

namespace {

// The stores named by the calling thread's scopes, innermost last.
thread_local std::vector<std::pair<const CParameters*, IVirtualMemory*>> t_scopedStores;

}  // namespace

// The lookup runs before the entry is added. For an unknown id it throws, the scope object does
// not come into being, its destructor does not run, and the thread's list stays balanced.
CParameters::CStoreScope::CStoreScope(CParameters& registry, std::int32_t storeId)
{
    t_scopedStores.emplace_back(&registry, registry.GetVirtualMemory(storeId));
}

// Removes the last entry whatever it is, so scopes must end in reverse order and on the thread
// that opened them. Local variables do this by themselves.
CParameters::CStoreScope::~CStoreScope() { t_scopedStores.pop_back(); }

IVirtualMemory* CParameters::GetCurrentVirtualMemory()
{
    // One list serves all registries of the thread, hence the comparison with this. With entries
    // (A, offline) and (B, online), registry A skips the last one and gets its offline store; a
    // registry without an entry falls back to its selected store.
    for (auto scoped = t_scopedStores.rbegin(); scoped != t_scopedStores.rend(); ++scoped)
        if (scoped->first == this) return scoped->second;
    return current_;
}

// For callers that need a store: with neither a scope nor a selection it throws instead of
// returning null as GetCurrentVirtualMemory does.
IVirtualMemory& CParameters::Current()
{
    IVirtualMemory* current = GetCurrentVirtualMemory();
    if (current == nullptr) {
        UnknownStore();
    }
    return *current;
}

bool CParameters::AddVirtualMemory(IVirtualMemory* store, std::int32_t id)
{
    // A taken id is refused rather than replaced, and the refused store is left untouched: its
    // registry and id are set only after it was entered.
    if (store == nullptr || stores_.count(id) != 0) {
        return false;
    }
    stores_.emplace(id, store);
    store->SetRegistry(this);
    store->SetId(id);
    return true;
}

IVirtualMemory* CParameters::GetVirtualMemory(std::int32_t id)
{
    auto found = stores_.find(id);
    if (found == stores_.end()) {
        UnknownStore();
    }
    return found->second;
}

void CParameters::SelectVirtualMemory(std::int32_t id)
{
    // GetVirtualMemory throws before the assignment, so an unknown id leaves the previous
    // selection in force. Open scopes on a thread still take precedence over the new selection.
    current_ = GetVirtualMemory(id);
}

void CParameters::SelectVirtualMemory(IVirtualMemory* store)
{
    if (store == nullptr) {
        UnknownStore();
    }
    // The match goes by name, not by address: the argument may be another object, and the
    // registered store of the same name becomes current. Store names must therefore differ within
    // one registry.
    const std::wstring name = store->GetName();
    for (auto& [id, registered] : stores_) {
        if (registered->GetName() == name) {
            current_ = registered;
            return;
        }
    }
    UnknownStore();
}

std::int32_t CParameters::GetCurrentVirtualMemoryId()
{
    // Starts from the effective store, so inside a scope this gives the id of the scoped store,
    // not of the selected one.
    const std::wstring name = Current().GetName();
    for (auto& [id, registered] : stores_) {
        if (registered->GetName() == name) {
            return id;
        }
    }
    UnknownStore();
}

bool CParameters::IsChanged(std::int32_t id)
{
    CAutoLock guard(&lock_);
    IParameterBufferAdministration* administration = GetVirtualMemory(id)->GetAdministration();
    // A store without buffer administration counts as unchanged; an unknown id throws.
    return administration != nullptr && administration->IsChanged();
}

// The forwarders from here on determine the current store anew at each call. A sequence that must
// stay in one store needs a CStoreScope around it, since another thread may change the selection
// between two calls.
bool CParameters::AddParameter(CParameterBase* parameter, std::int32_t id) { return Current().AddParameter(parameter, id); }
bool CParameters::ExistsParameter(std::int32_t id) { return Current().ExistsParameter(id); }
CParameterBase* CParameters::GetParameter(std::int32_t id) { return Current().GetParameter(id); }
// Takes the same way as GetParameter, so on the registry the two give the same answer.
CParameterBase* CParameters::LookupParameter(std::int32_t id) { return Current().GetParameter(id); }
std::int32_t CParameters::GetParameterCount() { return Current().GetParameterCount(); }
CPrimitiveParameter* CParameters::FindPrimitiveParameter(std::int32_t id) { return Current().FindPrimitiveParameter(id); }
CPrimitiveParameter* CParameters::GetPrimitiveParameter(std::int32_t id) { return Current().GetPrimitiveParameter(id); }
CPrimitiveParameter* CParameters::GetNumericParameter(std::int32_t id) { return Current().GetNumericParameter(id); }
void CParameters::SetBuffer(CBinaryBuffer* buffer) { Current().SetBuffer(buffer); }
CBinaryBuffer* CParameters::GetBuffer(bool current) { return Current().GetBuffer(current); }
void CParameters::OnValueChanged(std::int32_t id) { Current().OnValueChanged(id); }
void CParameters::SetTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count)
{
    Current().SetTransmittedData(id, bytes, count);
}
ParameterIds CParameters::TakeTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count)
{
    return Current().TakeTransmittedData(id, bytes, count);
}
void CParameters::SetUIManager(IUIManager* manager) { Current().SetUIManager(manager); }
IUIManager* CParameters::GetUIManager() { return Current().GetUIManager(); }
std::wstring CParameters::GetName() { return Current().GetName(); }
IParameterBufferAdministration* CParameters::GetAdministration() { return Current().GetAdministration(); }
bool CParameters::IsOnline() { return Current().IsOnline(); }
ParameterIds CParameters::GetDifferentParameterIds(IVirtualMemory* other) { return Current().GetDifferentParameterIds(other); }
ParameterIds CParameters::GetModifiedParameterIds() { return Current().GetModifiedParameterIds(); }
ParameterIds CParameters::GetParameterIds() { return Current().GetParameterIds(); }
void CParameters::PassToUpdaters(std::int32_t value) { Current().PassToUpdaters(value); }
void CParameters::PassToUpdaters(IMenuBuilder* menuBuilder) { Current().PassToUpdaters(menuBuilder); }
void CParameters::RunUpdaters(bool written) { Current().RunUpdaters(written); }
ParameterIds CParameters::GetUpdatedParameterIds() { return Current().GetUpdatedParameterIds(); }
ParameterIds CParameters::GetReadableParameterIds() { return Current().GetReadableParameterIds(); }
void CParameters::NotifyParameterChanged(std::int32_t code, std::int32_t id) { Current().NotifyParameterChanged(code, id); }
void CParameters::NotifyParameterChanged(std::int32_t code, const std::wstring& id)
{
    Current().NotifyParameterChanged(code, id);
}
void CParameters::SetId(std::int32_t id) { Current().SetId(id); }
std::int32_t CParameters::GetId() { return Current().GetId(); }
void CParameters::AddObserver(const std::wstring& key) { Current().AddObserver(key); }
std::vector<std::wstring> CParameters::GetObservers() { return Current().GetObservers(); }
void CParameters::SetFilter(INotificationFilter* filter) { Current().SetFilter(filter); }
std::uint32_t CParameters::MarkPendingWrite(std::int32_t id) { return Current().MarkPendingWrite(id); }
std::uint32_t CParameters::GetPendingWrite(std::int32_t id) { return Current().GetPendingWrite(id); }
void CParameters::ClearPendingWrite(std::int32_t id, std::uint32_t mark) { Current().ClearPendingWrite(id, mark); }

// Takes no lock and notifies nobody by itself: the caller holds the lock and afterwards passes the
// returned ids to TellChanged, as TakeOfflineValuesOnline does.
ParameterIds CopyOfflineValuesOnline(IParameters& stores, const std::vector<std::int32_t>& ids)
{
    IVirtualMemory* offline = stores.GetVirtualMemory(kOfflineStore);
    IVirtualMemory* online = stores.GetVirtualMemory(kOnlineStore);
    ParameterIds told;
    for (const std::int32_t id : ids) {
        const CPrimitiveParameter* moved = offline->FindPrimitiveParameter(id);
        // An id is copied only when both stores have it as a primitive parameter; others are
        // skipped without an error.
        if (!moved || !online->FindPrimitiveParameter(id)) continue;
        // Taking one value can report several ids. If 4 reports 4 and 9, and 5 reports 5 and 9,
        // the result is 4, 9, 5, with 9 listed once.
        for (const std::int32_t changed :
             online->TakeTransmittedData(id, moved->GetTransmitData(), moved->GetTransmitSize()))
            AddOnce(told, changed);
    }
    // Runs once after the loop, so the updaters find all values copied instead of a half-filled
    // store. The argument false marks the values as received, not written.
    online->RunUpdaters(false);
    return told;
}

void TakeOfflineValuesOnline(IParameters& stores, const std::vector<std::int32_t>& ids)
{
    ParameterIds told;
    {
        // The inner block ends the lock before TellChanged runs, so receivers of the notifications
        // are not called while this function holds it.
        CAutoLock lock(stores.GetLock());
        told = CopyOfflineValuesOnline(stores, ids);
    }
    TellChanged(*stores.GetVirtualMemory(kOnlineStore), told);
}

void AddOnce(ParameterIds& ids, std::int32_t id)
{
    // A linear search keeps the order in which ids first appeared, which is also the order of the
    // notifications.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// Notifies through the store it is given, independent of the current selection; an empty list
// sends nothing.
void TellChanged(IVirtualMemory& store, const ParameterIds& ids)
{
    for (const std::int32_t id : ids) store.NotifyParameterChanged(NotificationId::ParameterNotice, id);
}
