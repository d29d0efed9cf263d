/*
 * Holds channels in a vector of id and pointer pairs, so that insertion order gives the position
 * and a linear search gives the id lookup. Item chooses between Find and At by the key's type;
 * both return borrowed pointers, and Item adds the reference its caller must release.
 */
#include "dtm/services/Ravelin/ChannelDictionary.h"

#include <algorithm>

namespace {

// The integer types a frame may pass as a position.
bool ReadPosition(const VARIANT& key, LONG& position)
{
    switch (key.vt) {
    case VT_I1: position = key.cVal; return true;
    case VT_UI1: position = key.bVal; return true;
    case VT_I2: position = key.iVal; return true;
    case VT_UI2: position = key.uiVal; return true;
    case VT_I4: position = key.lVal; return true;
    case VT_INT: position = key.intVal; return true;
    case VT_UI4:
    case VT_UINT:
        // 0x7FFFFFFF still fits a LONG; 0x80000000 would turn negative, so it is refused and Item
        // answers E_INVALIDARG.
        if (key.ulVal > 0x7FFFFFFFu) return false;
        position = static_cast<LONG>(key.ulVal);
        return true;
    default: return false;
    }
}

}  // namespace

HRESULT CChannelDictionary::Item(VARIANT* key, IFdtChannel** channel)
{
    if (!key || !channel) return E_POINTER;
    *channel = nullptr;
    IFdtChannel* found = nullptr;
    LONG position = 0;
    // The true asks for a copy, so the caller's BSTR is not freed here.
    if (key->vt == VT_BSTR)
        found = Find(_bstr_t(key->bstrVal, true).str());
    else if (ReadPosition(*key, position))
        found = At(position);
    else
        return E_INVALIDARG;
    if (found) {
        found->AddRef();
        *channel = found;
    }
    return S_OK;
}

HRESULT CChannelDictionary::Count(LONG* count)
{
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(m_channels.size());
    return S_OK;
}

HRESULT CChannelDictionary::Add(BSTR channelId, IFdtChannel* channel)
{
    if (!channel) return E_INVALIDARG;
    const std::wstring id = _bstr_t(channelId, true).str();
    const auto same = std::find_if(m_channels.begin(), m_channels.end(),
                                   [&](const Entry& entry) { return entry.first == id; });
    // Replacing in place keeps positions stable: after A and B, adding A again leaves A at 1 and
    // Count at 2.
    if (same != m_channels.end())
        same->second = channel;
    else
        m_channels.emplace_back(id, ComPtr<IFdtChannel>(channel));
    return S_OK;
}

HRESULT CChannelDictionary::Clear()
{
    // The channels may call back into the DTM while they go: release them outside the list.
    std::vector<Entry> released;
    // A channel calling back during the release finds the list already empty.
    released.swap(m_channels);
    return S_OK;
}

IFdtChannel* CChannelDictionary::Find(const std::wstring& channelId) const
{
    for (const Entry& entry : m_channels)
        if (entry.first == channelId) return entry.second.get();
    return nullptr;
}

IFdtChannel* CChannelDictionary::At(LONG position) const
{
    // With three channels, 1 to 3 map to index 0 to 2; 0 and 4 give null.
    if (position < 1 || static_cast<size_t>(position) > m_channels.size()) return nullptr;
    return m_channels[static_cast<size_t>(position) - 1].second.get();
}
