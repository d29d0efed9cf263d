/*
 * Builds the whole acknowledge page in the constructor. The message is expanded first, so a bad
 * placeholder throws before any control is written, and the response is preset to ok.
 */
#include "DeviceModel/methods/BuiltInAcknowledge.h"

#include "dtm/functions/UILayoutDescription.h"

namespace {

// Line height of a static text.
constexpr long kLineHeight = 16;

}  // namespace

CBuiltInAcknowledge::CBuiltInAcknowledge(const std::wstring& title, CMethodEnvironment* environment,
                                         ILocalVariableAccess* locals, const std::wstring& message,
                                         const VariableIds& ids)
    : CBuiltInUIBase(title), CBuiltInEmbedVarBase(environment, locals, ids)
{
    const std::wstring text = StripLeadingLineBreak(ExpandMessage(message));
    CUILayoutDescription writer(Page());
    AddMessageControls(writer, 600);
    AddButton(writer, 3, L"ok");
    AddButton(writer, 4, L"cancel");
    SetStaticText(text);
    // Ten lines need 160. The control's height is overwritten only when this exceeds
    // kStaticTextHeight, so a short message keeps the size it was laid out with.
    const long height = kLineHeight * CountLines(text);
    if (height > kStaticTextHeight)
        Page().selectSingleNode(L"//FdtStaticTextControl[@tag='static_control']/OverwriteSize")
            .setAttribute(L"controlHeight", height);
    SetResponseAttribute(L"clicked", L"ok");
}
