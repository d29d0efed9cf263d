/*
 * Keeps an ordered list of choices with one selected index, and reads such a list from XML.
 * ReadChoices fills a collection through Add, and SelectByValue then marks an entry by its value
 * text.
 */
#include "ui/controls/ChoiceCollection.h"

#include "platform/xml/XmlNodeList.h"
#include "ui/shell/UIUtilities.h"

CChoiceCollection& CChoiceCollection::operator=(const CChoiceCollection& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

int CChoiceCollection::Add(const CChoice& choice)
{
    // Each choice is copied into its own allocation, so a reference from GetAt survives later
    // additions.
    m_choices.push_back(std::make_unique<CChoice>(choice));
    return GetCount() - 1;
}

const CChoice& CChoiceCollection::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) return m_emptyChoice;
    return *m_choices[static_cast<std::size_t>(index)];
}

int CChoiceCollection::SelectByValue(const std::wstring& value)
{
    // No match leaves -1, not the earlier selection; among duplicates the first wins.
    m_selectedIndex = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_choices[static_cast<std::size_t>(i)]->GetValue() == value) {
            m_selectedIndex = i;
            break;
        }
    }
    return m_selectedIndex;
}

bool CChoiceCollection::Equals(const CChoiceCollection& other) const
{
    // Order counts, but the selected index and the empty flag are not compared.
    if (GetCount() != other.GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i) {
        const CChoice& mine = GetAt(i);
        const CChoice& theirs = other.GetAt(i);
        if (mine.GetValue() != theirs.GetValue() || mine.GetDisplayText() != theirs.GetDisplayText()) return false;
    }
    return true;
}

void CChoiceCollection::CopyFrom(const CChoiceCollection& other)
{
    // Without this, Clear would empty the source before it is copied.
    if (this == &other) return;
    Clear();
    m_selectedIndex = other.m_selectedIndex;
    for (const auto& choice : other.m_choices) Add(*choice);
}

CChoiceCollection ReadChoices(const XmlNode& node)
{
    CChoiceCollection choices;
    // Finds Choice elements at any depth below the node, in document order.
    for (const XmlNode& choice : node.selectNodes(L".//Choice"))
        choices.Add(CChoice(GetXmlNodeValue(choice, L"./@caption", L""), GetXmlNodeValue(choice, L"./@tag", L"")));
    return choices;
}
