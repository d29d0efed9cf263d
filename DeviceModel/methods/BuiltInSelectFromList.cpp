/*
 * Builds a combo box page from a ";"-separated list and later reads the chosen index out of the
 * answer that took the page's place. The choices' values, the preselected value and the prefilled
 * Response share one numbering, so they must change together.
 */
#include "DeviceModel/methods/BuiltInSelectFromList.h"

#include <sstream>

#include "dtm/functions/UILayoutDescription.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/xml/XMLUtilities.h"

CBuiltInSelectFromList::CBuiltInSelectFromList(const std::wstring& title, CMethodEnvironment* environment,
                                               ILocalVariableAccess* locals, const std::wstring& prompt,
                                               const VariableIds& ids, const std::wstring& choices,
                                               std::int32_t initial)
    : CBuiltInUIBase(title), CBuiltInEmbedVarBase(environment, locals, ids)
{
    const std::wstring text = StripLeadingLineBreak(ExpandMessage(prompt));
    CUILayoutDescription writer(Page());
    AddViewAndCaption(writer);
    writer.AddComboBoxControl(2, L"user_selection", text.c_str(), false);
    writer.SetOverwriteLabelLines(5 * CountLines(text));
    std::wistringstream entries(choices);
    std::wstring entry;
    unsigned index = 0;
    while (std::getline(entries, entry, L';')) {
        // Empty entries take no index: "a;;b" gives a = 0 and b = 1.
        if (entry.empty()) continue;
        writer.AddChoice(entry.c_str(), std::to_wstring(index++).c_str());
    }
    AddButton(writer, 3, L"ok");
    AddButton(writer, 4, L"cancel");
    // Needs the loop's final count: with two entries, 1 stays 1, while 2 and -1 become 0.
    const std::wstring first = std::to_wstring(initial >= 0 && static_cast<unsigned>(initial) < index ? initial : 0);
    XmlNode data = Page().selectSingleNode(L"//ControlData");
    data.setAttribute(L"tag", L"user_selection");
    data.setAttribute(L"value", first.c_str());
    const std::wstring tag = L"user_selection";
    AddResponseValue(&tag, first.c_str());
    SetResponseAttribute(L"clicked", L"ok");
}

void CBuiltInSelectFromList::ProcessAnswer()
{
    // By now the page is the user's answer, so this is no longer the prefilled value.
    m_selection = static_cast<std::int32_t>(
        CConversions::to_unsigned_long(CXMLUtilities::GetNodeValue(Page(), L"//Value/@value", false)));
}
