/*
 * Keeps a function's documentation sections in a map by id, with a separate list for their order.
 * Adding, removing and clearing change both together, so every id in the order list has a section
 * in the map.
 */
#include "DeviceModel/dataset/DMDocumentation.h"

#include <algorithm>

CDMDocumentation::CDMDocumentation(std::wstring title, const std::wstring& defaultSectionName)
    : m_title(std::move(title))
{
    AddSection(0, defaultSectionName);
}

bool CDMDocumentation::AddSection(std::int32_t id, const std::wstring& name)
{
    // A known id changes nothing, neither the name nor the order.
    if (!m_sections.try_emplace(id, id, name).second) return false;
    m_order.push_back(id);
    return true;
}

bool CDMDocumentation::RemoveSection(std::int32_t id)
{
    if (m_sections.erase(id) == 0) return false;
    m_order.erase(std::find(m_order.begin(), m_order.end(), id));
    return true;
}

void CDMDocumentation::SetDefaultSectionName(const std::wstring& name)
{
    if (CDocumentSection* section = GetSection(0)) section->SetName(name);
}

void CDMDocumentation::Clear()
{
    m_sections.clear();
    m_order.clear();
}

CDocumentSection* CDMDocumentation::GetSection(std::int32_t id)
{
    const auto found = m_sections.find(id);
    return found == m_sections.end() ? nullptr : &found->second;
}
