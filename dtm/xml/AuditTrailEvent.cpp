/*
 * Builds audit trail events by loading a fixed XML template and filling in its attributes.
 * InitFunctionEvent and InitVariableEvent run InitEvent to load the template, CheckLoaded to turn
 * a failed load into an exception, then write their values. The document and its kind are shared
 * by the methods, and GetXML needs a successful load before it. Another Init call starts from a
 * fresh template.
 */
#include "dtm/xml/AuditTrailEvent.h"

#include <string_view>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"

namespace {

// The templates, one line each; four tabs and a blank stand between their tags.
constexpr std::wstring_view kFunctionEventTemplate =
    L"<?xml version='1.0'?>\t\t\t\t "
    L"<FDT xmlns='x-schema:DTMAuditTrailSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t\t\t\t "
    L"<AuditTrailEvent>\t\t\t\t "
    L"<AuditTrailFunctionEvent fdt:display=''/>\t\t\t\t "
    L"</AuditTrailEvent>\t\t\t\t "
    L"</FDT>";
// Old and new value use the same AuditTrailVariable element, so code that fills them has to
// address it through ChangedFrom or ChangedTo.
constexpr std::wstring_view kVariableEventTemplate =
    L"<?xml version='1.0'?>\t\t\t\t "
    L"<FDT xmlns='x-schema:DTMAuditTrailSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t\t\t\t "
    L"<AuditTrailEvent>\t\t\t\t "
    L"<AuditTrailVariableEvent fdt:name=''>\t\t\t\t "
    L"<ChangedFrom>\t\t\t\t "
    L"<AuditTrailVariable fdt:display=''/>\t\t\t\t "
    L"</ChangedFrom>\t\t\t\t "
    L"<ChangedTo>\t\t\t\t "
    L"<AuditTrailVariable fdt:display=''/>\t\t\t\t "
    L"</ChangedTo>\t\t\t\t "
    L"</AuditTrailVariableEvent>\t\t\t\t "
    L"</AuditTrailEvent>\t\t\t\t "
    L"</FDT>";
constexpr std::wstring_view kDeviceStatusEventTemplate =
    L"<?xml version='1.0'?>\t\t\t\t "
    L"<FDT xmlns='x-schema:DTMAuditTrailSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t\t\t\t "
    L"<AuditTrailEvent>\t\t\t\t "
    L"<AuditTrailDeviceStatusEvent fdt:statusFlag=''/>\t\t\t\t "
    L"</AuditTrailEvent>\t\t\t\t "
    L"</FDT>";
// Pins the template lengths, blanks included. The device status template is 7 longer than the
// function one, 225 against 218: four more characters in the element name and three in the
// attribute name.
static_assert(kFunctionEventTemplate.size() == 218);
static_assert(kVariableEventTemplate.size() == 397);
static_assert(kDeviceStatusEventTemplate.size() == 225);

std::wstring_view TemplateOf(std::int32_t kind)
{
    switch (kind) {
    case CAuditTrailEvent::FunctionEvent:
        return kFunctionEventTemplate;
    case CAuditTrailEvent::VariableEvent:
        return kVariableEventTemplate;
    case CAuditTrailEvent::DeviceStatusEvent:
        return kDeviceStatusEventTemplate;
    default:
        return {};
    }
}

}  // namespace

void CAuditTrailEvent::InitEvent(std::int32_t kind)
{
    // Dropped before loading, so a failed load leaves no document of an earlier event behind.
    m_document = nullptr;
    try {
        m_document = GetXMLLoader()->LoadFromString(_bstr_t(TemplateOf(kind)), false, GetNullNamespaceManager());
        // Set after the load succeeded; the old kind can outlive a failure, which is why
        // CheckLoaded tests the document first.
        m_kind = kind;
    } catch (...) {
        // The exception ends here; the Init methods notice it through the null document in
        // CheckLoaded.
        LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), FixedLocation(L""));  // the handlers' line names no function
    }
}

void CAuditTrailEvent::CheckLoaded(std::int32_t kind, const _bstr_t& location) const
{
    if (!m_document) throw CBaseException(location, ErrorCode::ClassNotInitialized, _bstr_t());
    if (m_kind != kind) throw CBaseException(location, ErrorCode::NotSupported, L"Invalid method call for this object.");
}

void CAuditTrailEvent::InitFunctionEvent(const _bstr_t& display)
{
    InitEvent(FunctionEvent);
    // Stops before the attribute is written when InitEvent only logged its failure.
    CheckLoaded(FunctionEvent, CurrentLocation());
    CXMLUtilities::SetAttributeValue(m_document, L"//AuditTrailFunctionEvent", L"fdt:display", display);
}

void CAuditTrailEvent::InitVariableEvent(const _bstr_t& name, const _bstr_t& oldDisplay, const _bstr_t& newDisplay)
{
    InitEvent(VariableEvent);
    CheckLoaded(VariableEvent, CurrentLocation());
    CXMLUtilities::SetAttributeValue(m_document, L"//AuditTrailVariableEvent", L"fdt:name", name);
    CXMLUtilities::SetAttributeValue(m_document, L"//ChangedFrom/AuditTrailVariable", L"fdt:display", oldDisplay);
    CXMLUtilities::SetAttributeValue(m_document, L"//ChangedTo/AuditTrailVariable", L"fdt:display", newDisplay);
}

_bstr_t CAuditTrailEvent::GetXML()
{
    if (!m_document)
        throw CBaseException(FixedLocation(L"CAuditTrailEvent::GetXML"), ErrorCode::ClassNotInitialized, _bstr_t());
    // Validation and caller get the same text, taken once.
    const _bstr_t text = m_document.xml();
    GetXMLLoader()->Validate(FixedLocation(L"CAuditTrailEvent::GetXML").Function().c_str(), text, true);
    return text;
}
