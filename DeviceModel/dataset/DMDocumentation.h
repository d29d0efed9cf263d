// What the documentation of one function holds: a title (empty: the device type's name and
// version) and numbered sections in the order they were added, section 0 always first.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DeviceModel/dataset/DocumentSection.h"

class CDMDocumentation {
public:
    CDMDocumentation(std::wstring title, const std::wstring& defaultSectionName);

    // False when the id exists.
    bool AddSection(std::int32_t id, const std::wstring& name);
    // False when absent.
    bool RemoveSection(std::int32_t id);
    void SetDefaultSectionName(const std::wstring& name);
    void Clear();
    const std::wstring& GetTitle() const { return m_title; }
    CDocumentSection* GetSection(std::int32_t id);
    const std::vector<std::int32_t>& GetSectionOrder() const { return m_order; }

private:
    std::wstring m_title;
    std::map<std::int32_t, CDocumentSection> m_sections;
    std::vector<std::int32_t> m_order;
};
