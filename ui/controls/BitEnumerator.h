// One bit entry of a bit-enumerated parameter (its label, help text and the bit or bits of the
// value it stands for) and the ordered list of them. The mask is unsigned: bit 31 is a bit like
// any other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/xml/XmlNode.h"

class CBitEnumerator {
public:
    CBitEnumerator() = default;
    CBitEnumerator(std::wstring label, std::wstring tooltip, std::uint32_t mask)
        : m_label(std::move(label)), m_tooltip(std::move(tooltip)), m_mask(mask)
    {
    }
    const std::wstring& GetLabel() const { return m_label; }
    const std::wstring& GetTooltip() const { return m_tooltip; }
    std::uint32_t GetMask() const { return m_mask; }

private:
    std::wstring m_label;
    std::wstring m_tooltip;
    std::uint32_t m_mask = 0;
};

class CBitEnumeratorList {
public:
    void Add(const CBitEnumerator& entry) { m_entries.push_back(entry); }
    void CopyFrom(const CBitEnumeratorList& other) { m_entries = other.m_entries; }
    void Clear() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const CBitEnumerator& GetAt(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<CBitEnumerator> m_entries;
};
