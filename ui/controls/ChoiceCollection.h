// The ordered choices of a combo box, custom combo box or option control, with the one that
// the DTM's current value selects. Look-ups that miss answer the collection's empty choice.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/xml/XmlNode.h"
#include "ui/controls/Choice.h"

class CChoiceCollection {
public:
    CChoiceCollection() = default;
    CChoiceCollection(const CChoiceCollection& other) { CopyFrom(other); }
    CChoiceCollection& operator=(const CChoiceCollection& other);
    virtual ~CChoiceCollection() = default;

    // Appends a copy and answers its index.
    int Add(const CChoice& choice);
    int GetCount() const { return static_cast<int>(m_choices.size()); }
    // The choice at the index, or the empty choice for an index outside the list. The
    // reference holds until the collection changes.
    const CChoice& GetAt(int index) const;
    // Selects the first choice with this value text and answers its index; none: -1.
    int SelectByValue(const std::wstring& value);
    const CChoice& GetSelected() const { return GetAt(m_selectedIndex); }
    int GetSelectedIndex() const { return m_selectedIndex; }
    // Same choices in the same order (value texts, then display texts); the selection does
    // not count.
    bool Equals(const CChoiceCollection& other) const;
    void CopyFrom(const CChoiceCollection& other);
    // Deletes every choice; the selected index stays as it was.
    void Clear() { m_choices.clear(); }

private:
    std::vector<std::unique_ptr<CChoice>> m_choices;
    int m_selectedIndex = -1;
    CChoice m_emptyChoice{true};
};

// The node's ".//Choice" elements in document order ("./@caption" shown, "./@tag" the value,
// a missing attribute empty), nothing selected.
CChoiceCollection ReadChoices(const XmlNode& node);
