#include "DeviceModel/methods/BuiltInSelectFromList.h"

#include <sstream>

#include "dtm/functions/UILayoutDescription.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/xml/XMLUtilities.h"

CBuiltInSelectFromList::CBuiltInSelectFromList(const std::wstring& title, CMethodEnvironment* environment,
                                               ILocalVariableAccess* locals, const std::wstring& prompt,
                                               const VariableIds& ids, const std::wstring& choices)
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
        if (entry.empty()) continue;
        writer.AddChoice(entry.c_str(), std::to_wstring(index++).c_str());
    }
    AddButton(writer, 3, L"ok");
    AddButton(writer, 4, L"cancel");
    XmlNode data = Page().selectSingleNode(L"//ControlData");
    data.setAttribute(L"tag", L"user_selection");
    data.setAttribute(L"value", L"0");
    const std::wstring tag = L"user_selection";
    AddResponseValue(&tag, L"0");
    SetResponseAttribute(L"clicked", L"ok");
}

void CBuiltInSelectFromList::ProcessAnswer()
{
    m_selection = static_cast<std::int32_t>(
        CConversions::to_unsigned_long(CXMLUtilities::GetNodeValue(Page(), L"//Value/@value", false)));
}
