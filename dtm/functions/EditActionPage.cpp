/*
 * Builds the page from an empty skeleton that the layout writer fills with a view and its caption,
 * and returns the document's text.
 */
#include "dtm/functions/EditActionPage.h"

#include "dtm/functions/UILayoutDescription.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"

namespace {

constexpr const wchar_t* kTemplate =
    L"<MethodPage>\t<UILayoutDescription>\t</UILayoutDescription>\t<ControlData>\t"
    L"</ControlData>\t<Response>\t</Response></MethodPage>";

}  // namespace

std::wstring CEditActionPage::Build()
{
    // Parsed anew for each call, so the writer fills a document that no other page shares.
    XmlDocument page = GetXMLLoader()->LoadFromString(kTemplate, false, GetNullNamespaceManager());
    CUILayoutDescription writer(page);
    writer.AddGenericView(1, CUILayoutDescription::kSingleColumnLayout, false, 0);
    writer.AddCaptionControl(1, CStringUtilities::Trim(GetLanguageText(L"DTMCOREIMPL_EDITACTION_RUN")));
    return page.xml();
}
