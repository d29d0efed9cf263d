/*
 * Builds the whole page in the constructor: the layout gets an empty text control and an OK
 * button, while the expanded message goes into the ControlData.
 */
#include "DeviceModel/methods/BuiltInPutMessage.h"

#include "dtm/functions/UILayoutDescription.h"

CBuiltInPutMessage::CBuiltInPutMessage(const std::wstring& title, CMethodEnvironment* environment,
                                       ILocalVariableAccess* locals, const std::wstring& message,
                                       const VariableIds& ids)
    : CBuiltInUIBase(title), CBuiltInEmbedVarBase(environment, locals, ids)
{
    const std::wstring text = StripLeadingLineBreak(ExpandMessage(message));
    CUILayoutDescription writer(Page());
    AddMessageControls(writer, 400);
    AddButton(writer, 3, L"ok");
    SetStaticText(text);
    // Prefilled with the page's only button.
    SetResponseAttribute(L"clicked", L"ok");
}
