/*
 * Keeps the device's methods in a map that owns them. Adding a method also enters its name in the
 * lookup, through which a caller gets from a name to the id.
 */
#include "DeviceModel/methods/MethodStore.h"

#include <string>

#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/model/IMethod.h"

CMethodStore::~CMethodStore() = default;

void CMethodStore::LogError(const std::wstring& description, const std::wstring& detail)
{
    if (m_commonServices) m_commonServices->GetLogger()->Log(DeviceModelSeverity::Error, description, detail);
}

void CMethodStore::AddMethod(std::int32_t id, IMethod* method)
{
    // Owned before the map is touched, so the method is freed if the insertion throws.
    std::unique_ptr<IMethod> owned(method);
    auto& entry = m_methods[id];
    if (entry)
        LogError(L"Access violation!",
                 L"There is already a method with id " + std::to_wstring(id) + L" ! The old one was overwritten.");
    entry = std::move(owned);
    // RegisterName replaces nothing: when a second method takes an id under a new name, the id
    // still answers with the first name.
    if (m_commonServices && entry) m_commonServices->GetNameLookup()->RegisterName(id, entry->GetName());
}

IMethod* CMethodStore::GetMethod(std::int32_t id)
{
    const auto found = m_methods.find(id);
    if (found != m_methods.end()) return found->second.get();
    LogError(L"Access violation!", L"Method with id " + std::to_wstring(id) + L" does not exist");
    return nullptr;
}
