#include "dtm/device/InformationCache.h"

std::shared_ptr<const CInformationCache::Entry> CInformationCache::Get(const std::wstring& key,
                                                                       const std::function<Entry()>& make)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_entries.find(key);
        if (found != m_entries.end()) return found->second;
    }
    // Made outside the lock: making it calls back into the DTM.
    auto entry = std::make_shared<const Entry>(make());
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries.emplace(key, std::move(entry)).first->second;
}
