#include "dtm/device/InformationCache.h"

std::shared_ptr<const CInformationCache::Entry> CInformationCache::Get(const std::wstring& key, const _bstr_t& source,
                                                                       const std::function<Entry()>& make)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_entries.find(key);
        // A branding file changed since is made again.
        if (found != m_entries.end() && found->second->source == source) return found->second;
    }
    // Made outside the lock: making it calls back into the DTM.
    Entry made = make();
    made.source = source;
    auto entry = std::make_shared<const Entry>(std::move(made));
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.insert_or_assign(key, entry);
    return entry;
}
