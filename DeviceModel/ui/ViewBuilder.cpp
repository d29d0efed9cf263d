/*
 * Collects the descriptions of a set of controls into one ViewData document. Both GetViewData
 * overloads walk their input, pass each tag to DescribeControl, join the returned fragments as
 * text and end in Translate, which rewrites only the user-facing attributes. DescribeControl tries
 * the tag as a parameter id first and falls back to DescribeMethod. The store, the builders and
 * the operations are borrowed pointers, so they must outlive their use here.
 */
#include "DeviceModel/ui/ViewBuilder.h"

#include "DeviceModel/model/IMethod.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/Translator.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

constexpr const wchar_t* kEmptyViewData = L"<ViewData />";
constexpr const wchar_t* kMethodTemplate = L"<ControlData tag='' label='' name='' tooltip='' />";

XmlDocument Load(const std::wstring& text)
{
    return GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
}

std::wstring Attribute(const XmlNode& element, const wchar_t* name)
{
    XmlNode attribute = element.getAttributeNode(name);
    // A missing attribute and an empty one both come back as an empty string, so callers test only
    // for empty.
    return attribute ? attribute.text() : std::wstring();
}

// Only texts meant for the user are keys; a parameter's value or name that looks like one is data.
std::wstring Translate(const std::wstring& text)
{
    XmlDocument document = Load(text);
    CTranslator().TranslateAttributeValues(document.documentElement(),
                                           {L"label", L"tooltip", L"unit", L"caption", L"semanticError"});
    return document.xml();
}

}  // namespace

CViewBuilder::CViewBuilder(IVirtualMemory* store, IParameterDescriptionBuilder* standard,
                           IParameterDescriptionBuilder* instanceDataset, IOperations* operations)
    : m_store(store), m_standard(standard), m_instanceDataset(instanceDataset), m_operations(operations)
{
    // The standard builder must read from the same store that HasPreEditAction asks, so the two
    // are set together here and in SetVirtualMemory. The instance-dataset builder is left on
    // whatever store it already has.
    if (m_standard) m_standard->SetVirtualMemory(store);
}

void CViewBuilder::SetVirtualMemory(IVirtualMemory* store)
{
    m_store = store;
    if (m_standard) m_standard->SetVirtualMemory(store);
}

std::wstring CViewBuilder::DescribeMethod(const std::wstring& tag) const
{
    // An empty tag or a missing operations object skips the lookup; the empty string returned then
    // simply adds nothing to the view.
    IMethod* method = !tag.empty() && m_operations ? m_operations->GetMethodByName(tag) : nullptr;
    if (!method) return std::wstring();
    XmlDocument document = Load(kMethodTemplate);
    XmlNode element = document.documentElement();
    // Set through the document rather than by joining text, so characters such as & or < in a tag
    // or label are escaped.
    element.setAttribute(L"tag", tag.c_str());
    element.setAttribute(L"label", GetLanguageText(method->GetLabel().c_str()));
    if (!method->GetHelp().empty()) element.setAttribute(L"tooltip", GetLanguageText(method->GetHelp().c_str()));
    element.setAttribute(L"onlineMethod", L"1");
    return element.xml();
}

// A tag that is not a parameter id names a method, or nothing.
std::wstring CViewBuilder::DescribeControl(const std::wstring& tag, bool enabled,
                                           IParameterDescriptionBuilder* builder) const
{
    try {
        // The conversion and the description share one try block: an exception from either, not
        // just a tag that is no number, leads to the method lookup. A null builder goes there
        // directly.
        if (builder) return builder->GetParameterDescription(CConversions::to_unsigned_long(tag.c_str()), enabled);
    } catch (...) {
    }
    return DescribeMethod(tag);
}

bool CViewBuilder::HasPreEditAction(const std::wstring& tag) const
{
    try {
        const std::int32_t id = static_cast<std::int32_t>(CConversions::to_unsigned_long(tag.c_str()));
        if (!m_store || !m_store->ExistsParameter(id)) return false;
        // The cast gives null for a parameter of another kind, which then counts as having no
        // action.
        auto* primitive = dynamic_cast<CPrimitiveParameter*>(m_store->GetParameter(id));
        return primitive && primitive->GetPreEditAction() != 0;
    } catch (...) {
        // A method's tag may end here. Letting the exception out would make GetViewData drop the
        // whole view for one control.
        return false;
    }
}

std::wstring CViewBuilder::GetViewData(const std::wstring& layoutDescription, std::int32_t viewId)
{
    try {
        std::wstring text = L"<ViewData>";
        XmlDocument layout = Load(layoutDescription);
        // The id is compared here, not put into a selection.
        XmlNodeList views = layout.selectNodes(L"//UILayoutDescription/ApplicationArea/GenericView");
        for (long i = 0; i < views.length(); ++i) {
            XmlNode view = views.item(i);
            // Compared as decimal text, so a viewId of 07 does not match 7.
            if (Attribute(view, L"viewId") != std::to_wstring(viewId)) continue;
            XmlNodeList tags = view.selectNodes(L".//*[@tag]");
            for (long c = 0; c < tags.length(); ++c) {
                const XmlNode control = tags.item(c);
                const std::wstring enabled = Attribute(control, L"enabled");
                // A control without an enabled attribute counts as enabled.
                text += DescribeControl(Attribute(control, L"tag"),
                                        enabled.empty() || CConversions::to_bool(enabled.c_str()), m_standard);
            }
            // The first view with the id wins; if none matches, the result is a ViewData element
            // without children.
            break;
        }
        return Translate(text + L"</ViewData>");
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L"Error in GetViewData()");
    }
    return kEmptyViewData;
}

std::wstring CViewBuilder::GetViewData(const std::wstring& listOfControls)
{
    try {
        bool preEdit = false;
        std::wstring text = L"<ViewData preEditActionFlag='0'>";
        XmlDocument list = Load(listOfControls);
        XmlNodeList controls = list.selectNodes(L"/ListOfControls/Control");
        for (long c = 0; c < controls.length(); ++c) {
            const XmlNode control = controls.item(c);
            const std::wstring tag = Attribute(control, L"tag");
            const std::wstring instance = Attribute(control, L"showInstanceDatasetIcon");
            const bool offline = !instance.empty() && CConversions::to_bool(instance.c_str());
            // Once one control has an action the flag stays set and the later tags are no longer
            // looked up.
            preEdit = preEdit || HasPreEditAction(tag);
            text += DescribeControl(tag, true, offline ? m_instanceDataset : m_standard);
        }
        // The flag is known only after the last control, so the joined text is parsed again to set
        // it on the root.
        XmlDocument data = Load(text + L"</ViewData>");
        data.documentElement().setAttribute(L"preEditActionFlag", preEdit ? L"1" : L"0");
        return Translate(data.xml());
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L"Error in GetViewData()");
    }
    // Reached only after an exception; the fragments gathered so far are dropped, and this
    // document carries no preEditActionFlag.
    return kEmptyViewData;
}
