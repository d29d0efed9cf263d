/*
 * Answers requests for view and parameter documents and writes entered values back to parameters.
 * The constructor creates a standard builder, one for the offline data set and a view builder that
 * borrows both. A document request takes the service lock, points the shared builders at the
 * requested store and returns their text; if the builder it needs is gone, it logs an error and
 * answers an empty element. Setting a value goes to the parameter directly, under the device-model
 * lock and the service lock, while the edit actions run under neither.
 */
#include "DeviceModel/ui/UIServiceBase.h"

#include <stdexcept>

#include "DeviceModel/model/IAuditTrailService.h"
#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "DeviceModel/ui/ViewBuilder.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/AuditTrailEvent.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

constexpr const wchar_t* kEmptyViewData = L"<ViewData />";
constexpr const wchar_t* kEmptyControlData = L"<ControlData />";
constexpr auto kSeverityError = DeviceModelSeverity::Error;
constexpr std::int32_t kAuditTrailFlag = 1;

// The offline store, or none while the registry holds none yet: the instance-dataset builder
// always describes the offline data set.
IVirtualMemory* OfflineStore(IParameters* parameters)
{
    // A std::exception from the registry becomes "no store", so construction and requests for
    // other stores go on without the offline data.
    try {
        return parameters ? parameters->GetVirtualMemory(kOfflineStore) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// An absent attribute reads as an empty string, the same as one that is present but empty.
std::wstring Attribute(const XmlNode& element, const wchar_t* name)
{
    XmlNode attribute = element.getAttributeNode(name);
    return attribute ? attribute.text() : std::wstring();
}

}  // namespace

CUIServiceBase::CUIServiceBase(IParameters* parameters, ICommunication* communication, ICommonServices* commonServices,
                               IDocumentationService* documentation, IAuditTrailService* auditTrail,
                               IDTMNotification* dtmBase, IOperations* operations)
    : m_parameters(parameters),
      m_communication(communication),
      m_commonServices(commonServices),
      m_documentation(documentation),
      m_dtmBase(dtmBase),
      m_auditTrail(auditTrail),
      m_operations(operations)
{
    // Without a registry no builder is made. The document requests test only for a builder and
    // then use m_parameters unchecked, so a builder must never exist without a registry.
    if (!m_parameters) return;
    m_standardBuilder = std::make_unique<CParameterDescriptionBuilder>(m_parameters->GetCurrentVirtualMemory());
    m_instanceDatasetBuilder = std::make_unique<CParameterDescriptionBuilder>(OfflineStore(m_parameters));
    m_viewBuilder = std::make_unique<CViewBuilder>(m_parameters->GetCurrentVirtualMemory(), m_standardBuilder.get(),
                                                   m_instanceDatasetBuilder.get(), m_operations);
}

CUIServiceBase::~CUIServiceBase() { ReleaseBaseBuilders(); }

// May run more than once, as a derived service can call it before the destructor does; resetting
// an empty pointer does nothing. From then on document requests answer empty elements.
void CUIServiceBase::ReleaseBaseBuilders()
{
    CAutoLock lock(m_serviceLock);
    m_standardBuilder.reset();
    m_instanceDatasetBuilder.reset();
    m_viewBuilder.reset();
}

// Does nothing without common services or a logger, so error paths can call it without checking
// first.
void CUIServiceBase::LogError(const std::wstring& description, const std::wstring& detail) const
{
    if (!m_commonServices) return;
    if (IDeviceModelLogger* logger = m_commonServices->GetLogger()) logger->Log(kSeverityError, description, detail);
}

// The caller holds the service lock and has checked m_viewBuilder, which is used here untested.
// The instance-dataset builder gets the offline store whichever store is requested, looked up anew
// each time because it may not have existed at construction.
void CUIServiceBase::SelectStore(IVirtualMemory* store)
{
    m_viewBuilder->SetVirtualMemory(store);
    if (m_instanceDatasetBuilder) m_instanceDatasetBuilder->SetVirtualMemory(OfflineStore(m_parameters));
}

std::wstring CUIServiceBase::GetViewData(std::int32_t storeId, const std::wstring& listOfControls)
{
    CAutoLock lock(m_serviceLock);
    if (!m_viewBuilder) {
        LogError(L"Error in CUIServiceBase::GetViewData - there is no view builder available");
        return kEmptyViewData;
    }
    // The builders remember the store, so selecting it and building must stay under the one lock;
    // otherwise a request for another store could slip in between and this view would show that
    // store's data.
    SelectStore(m_parameters->GetVirtualMemory(storeId));
    return m_viewBuilder->GetViewData(listOfControls);
}

// The layout comes from the virtual GetViewLayoutDescription, so the derived service decides which
// controls the view holds. That call is made with the service lock held.
std::wstring CUIServiceBase::GetViewData(const CUserInfo* userInfo, const std::wstring& progId, std::int32_t storeId,
                                         std::int32_t viewId)
{
    CAutoLock lock(m_serviceLock);
    if (!m_viewBuilder) {
        LogError(L"Error in CUIServiceBase::GetViewData - there is no view builder available");
        return kEmptyViewData;
    }
    // A view the user may not see comes back as the bare template, which lists no controls: the
    // answer is then an empty view, never a view of another request.
    const std::wstring layout = GetViewLayoutDescription(userInfo, progId, storeId, viewId);
    // Selected after the layout is written, so the data comes from storeId whatever the layout
    // call did with the builders.
    SelectStore(m_parameters->GetVirtualMemory(storeId));
    return m_viewBuilder->GetViewData(layout, viewId);
}

// Reports the type of control along with the description. Without a usable builder the type is
// still set, to "not primitive", so the caller never reads an undefined one; with a null pointer
// nothing is looked up at all.
std::wstring CUIServiceBase::GetParameterDescription(std::int32_t storeId, std::int32_t parameterId,
                                                     std::int32_t* parameterType)
{
    CAutoLock lock(m_serviceLock);
    if (!parameterType) {
        LogError(L"Error in CUIServiceBase::GetParameterDescription - the pointer for ParameterType is NULL");
        return kEmptyControlData;
    }
    if (!m_standardBuilder) {
        LogError(
            L"Error in CUIServiceBase::GetParameterDescription - there is no parameter description builder "
            L"available");
        *parameterType = EParameterTypeNotPrimitive;
        return kEmptyControlData;
    }
    // The default builder can report the type, but one passed to SetParameterDescriptionBuilder
    // has to offer only the plain interface, so the cast may fail.
    auto* custom = dynamic_cast<ICustomParameterDescriptionBuilder*>(m_standardBuilder.get());
    if (!custom) {
        LogError(
            L"Error in CUIServiceBase::GetParameterDescription - there is no custom parameter description "
            L"builder available");
        *parameterType = EParameterTypeNotPrimitive;
        return kEmptyControlData;
    }
    m_standardBuilder->SetVirtualMemory(m_parameters->GetVirtualMemory(storeId));
    return custom->GetCustomParameterDescription(static_cast<std::uint32_t>(parameterId), *parameterType);
}

// Needs only the plain builder interface, so it also works with a replaced builder that cannot
// report a type.
std::wstring CUIServiceBase::GetParameterDescription(std::int32_t storeId, std::int32_t parameterId)
{
    CAutoLock lock(m_serviceLock);
    if (!m_standardBuilder) {
        LogError(
            L"Error in CUIServiceBase::GetParameterDescription - there is no parameter description builder "
            L"available");
        return kEmptyControlData;
    }
    m_standardBuilder->SetVirtualMemory(m_parameters->GetVirtualMemory(storeId));
    return m_standardBuilder->GetParameterDescription(static_cast<std::uint32_t>(parameterId), true);
}

// The returned text is the result: empty means the value was taken, anything else is a message for
// the user. Exceptions from the work below are turned into such a message too.
std::wstring CUIServiceBase::SetEngineeringValue(std::int32_t storeId, std::int32_t parameterId,
                                                 const std::wstring& value)
{
    // The device-model lock before the service lock, the order of every caller that holds the
    // device-model lock while it asks for a document.
    CAutoLock modelLock(m_parameters ? m_parameters->GetLock() : nullptr);
    CAutoLock lock(m_serviceLock);
    std::wstring errorText;
    try {
        // Thrown as runtime_error so that it ends in the last handler as an unknown error, not in
        // the one for a view that does not exist.
        if (!m_parameters) throw std::runtime_error("no parameter registry");
        IVirtualMemory* store = m_parameters->GetVirtualMemory(storeId);
        CParameterBase* parameter = store ? store->GetParameter(parameterId) : nullptr;
        if (!parameter) {
            errorText = GetLanguageText(L"UISERVICE_NONEXISTENT_PARAM").str();
            LogError(errorText, L"ParameterID: " + std::to_wstring(parameterId));
            return errorText;
        }
        // A value the device only reports (a measurement, an identity) is not the user's to set:
        // set offline it would be stored and shown as if the device could take it.
        if (const auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
            primitive && (primitive->GetHandling() == EParameterHandlingRead ||
                          primitive->GetHandling() == EParameterHandlingNone)) {
            errorText = GetLanguageText(L"UISERVICE_READONLY_PARAM").str();
            return errorText;
        }
        // Read before the change, because the audit trail needs the old value and it cannot be had
        // afterwards.
        const std::wstring before = parameter->GetEngineeringValue();
        // The text has to agree with the outcome, since the caller sees nothing else. On success
        // it is cleared, so a leftover remark does not look like a failure; a failure without text
        // gets a general message, because an empty one would mean success.
        if (parameter->SetFromEngineeringValue(value, errorText)) {
            errorText.clear();
            if (m_auditTrail) {
                CAuditTrailEvent event;
                // The new value is read back from the parameter, so the trail records what was
                // stored rather than what was typed.
                event.InitVariableEvent(GetLanguageText(parameter->GetLabel().c_str()), before.c_str(),
                                        parameter->GetEngineeringValue().c_str());
                m_auditTrail->AuditTrailEvent(event.GetXML().str(), kAuditTrailFlag);
            }
        } else if (errorText.empty()) {
            errorText = GetLanguageText(L"UISERVICE_UNKNOWN_FAIL").str();
        }
    } catch (const std::invalid_argument&) {
        // An invalid_argument from any call in the block above is reported this way, whether or
        // not it came from the store lookup.
        errorText = GetLanguageText(L"UISERVICE_NONEXISTENT_VIEW").str();
        LogError(CurrentFunction(), errorText);
    } catch (...) {
        errorText = GetLanguageText(L"UISERVICE_UNKNOWN_ERROR").str();
        LogError(CurrentFunction(), errorText);
    }
    return errorText;
}

// Takes ownership of the builder. A null builder leaves the service without a standard one, and
// GetParameterDescription then answers an empty element until another is set.
void CUIServiceBase::SetParameterDescriptionBuilder(std::unique_ptr<IParameterDescriptionBuilder> builder)
{
    CAutoLock lock(m_serviceLock);
    // The view builder must never keep the builder that goes here.
    if (m_viewBuilder) m_viewBuilder->SetParameterDescriptionBuilder(nullptr);
    m_standardBuilder.reset();
    // Without a view builder the new one is refused and destroyed on return. This keeps the rule
    // that a builder implies a registry, on which the requests rely.
    if (!builder || !m_viewBuilder) return;
    m_standardBuilder = std::move(builder);
    m_viewBuilder->SetParameterDescriptionBuilder(m_standardBuilder.get());
}

void CUIServiceBase::RunPreEditAction(IVirtualMemory* store, const std::wstring& tag)
{
    // One control that fails is passed over; the others still get their actions.
    try {
        const std::int32_t id = CConversions::to_long(tag.c_str());
        // Ids the store lacks and parameters that are not primitive are passed over silently.
        if (!store->ExistsParameter(id)) return;
        if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(store->GetParameter(id)))
            primitive->ExecutePreEditAction();
    } catch (...) {
    }
}

// The edit actions use no builder and run without the service lock: an action's method may wait
// for a control, and the control asks for its views (another thread's requests to this service)
// while it waits.
void CUIServiceBase::ExecutePreEditActions(std::int32_t storeId, const std::wstring& layoutDescription,
                                           std::int32_t viewId)
{
    try {
        XmlDocument layout =
            GetXMLLoader()->LoadFromString(layoutDescription.c_str(), false, GetNullNamespaceManager());
        // Ids are compared as text: 7 matches viewId="7" but not viewId="07".
        const std::wstring wanted = std::to_wstring(viewId);
        XmlNodeList views = layout.selectNodes(L"//UILayoutDescription/ApplicationArea/GenericView");
        for (long i = 0; i < views.length(); ++i) {
            XmlNode view = views.item(i);
            if (Attribute(view, L"viewId") != wanted) continue;
            // Fetched only once the view is found, so a layout without that view does nothing.
            IVirtualMemory* store = m_parameters ? m_parameters->GetVirtualMemory(storeId) : nullptr;
            if (!store) return;
            // Collects the tags at any depth within the view. A tag that occurs twice runs its
            // action twice.
            XmlNodeList tags = view.selectNodes(L".//@tag");
            for (long t = 0; t < tags.length(); ++t) RunPreEditAction(store, tags.item(t).text());
            // Only the first view with the id is handled.
            return;
        }
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L"Error in ExecutePreEditActions()");
    }
}

// Works from a flat list instead of a layout: only Control elements directly below the
// ListOfControls root count, and there is no view to choose.
void CUIServiceBase::ExecutePreEditActions(std::int32_t storeId, const std::wstring& listOfControls)
{
    try {
        XmlDocument list = GetXMLLoader()->LoadFromString(listOfControls.c_str(), true, GetNullNamespaceManager());
        IVirtualMemory* store = m_parameters ? m_parameters->GetVirtualMemory(storeId) : nullptr;
        if (!store) return;
        XmlNodeList controls = list.selectNodes(L"/ListOfControls/Control");
        for (long i = 0; i < controls.length(); ++i) RunPreEditAction(store, Attribute(controls.item(i), L"tag"));
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L"Error in ExecutePreEditActions()");
    }
}

// Answers false when the store, the id or a primitive parameter is missing, so the caller cannot
// tell that from an action that itself returned false. Exceptions reach the caller, unlike those
// of the pre-edit actions.
bool CUIServiceBase::ExecutePostEditAction(std::int32_t storeId, std::int32_t parameterId)
{
    IVirtualMemory* store = m_parameters ? m_parameters->GetVirtualMemory(storeId) : nullptr;
    if (!store || !store->ExistsParameter(parameterId)) return false;
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(store->GetParameter(parameterId));
    return primitive && primitive->ExecutePostEditAction();
}

void CUIServiceBase::SetBrandingManager(CBrandingManager* branding)
{
    CAutoLock lock(m_serviceLock);
    m_branding = branding;
}

void CUIServiceBase::SetDescriptionOption(std::uint32_t maximumValueAge)
{
    CAutoLock lock(m_serviceLock);
    // Kept here as well as passed on, so GetDescriptionOption has an answer even when there is no
    // standard builder.
    m_descriptionOption = maximumValueAge;
    if (m_standardBuilder) m_standardBuilder->SetDescriptionOption(maximumValueAge);
}

std::uint32_t CUIServiceBase::GetDescriptionOption()
{
    CAutoLock lock(m_serviceLock);
    return m_descriptionOption;
}
