/*
 * Supplies the skeleton documents that CMenuBuilder fills and the closing step that turns a filled
 * document into text.
 */
#include "DeviceModel/ui/LayoutDescriptionDocument.h"

#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/Translator.h"
#include "dtm/xml/XMLLoader.h"

namespace {

// The placeholder view has id 0 and no content, which is what CMenuBuilder's test for empty views
// looks for.
constexpr const wchar_t* kNavigationTemplate =
    L"<UILayoutDescription><NavigationArea/><ApplicationArea enableIconTooltip='1'>\t"
    L"<GenericView viewId='0' layoutManager='SingleColumnLayout'/></ApplicationArea></UILayoutDescription>";
constexpr const wchar_t* kViewStateTemplate = L"<UILayoutDescription><NavigationArea/></UILayoutDescription>";

XmlDocument Load(const wchar_t* text) { return GetXMLLoader()->LoadFromString(text, false, GetNullNamespaceManager()); }

}  // namespace

XmlDocument CLayoutDescriptionDocument::CreateNavigationDocument() { return Load(kNavigationTemplate); }

XmlDocument CLayoutDescriptionDocument::CreateViewStateDocument() { return Load(kViewStateTemplate); }

std::wstring CLayoutDescriptionDocument::Finish(const XmlDocument& document)
{
    // Translates the nodes in place, so the document itself is changed before its text is taken.
    CTranslator().TranslateAttributeValues(document.documentElement());
    return document.xml();
}
