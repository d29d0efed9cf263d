// One section of a documentation definition: a name and the parameters it documents, in order
// (an id may be listed more than once).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class CDocumentSection {
public:
    CDocumentSection(std::int32_t id, std::wstring name) : m_id(id), m_name(std::move(name)) {}

    void AddEntry(std::int32_t parameterId) { m_entries.push_back(parameterId); }
    // Every occurrence.
    void RemoveEntry(std::int32_t parameterId) { std::erase(m_entries, parameterId); }
    void ClearEntries() { m_entries.clear(); }
    void SetName(const std::wstring& name) { m_name = name; }
    std::int32_t GetId() const { return m_id; }
    const std::wstring& GetName() const { return m_name; }
    const std::vector<std::int32_t>& GetEntries() const { return m_entries; }

private:
    std::int32_t m_id;
    std::wstring m_name;
    std::vector<std::int32_t> m_entries;
};
