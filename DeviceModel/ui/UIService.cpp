/*
 * Serves control layouts from a layout file. The constructor loads the file into a layout builder,
 * and GetLayoutDescription points that builder at the requested store before asking it for the
 * control's layout. If loading fails, the base's builders are released too, so requests that need
 * a builder find none, log an error and answer an empty document.
 */
#include "DeviceModel/ui/UIService.h"

#include <exception>

#include "DeviceModel/parameters/IParameters.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/runtime/errors/BaseException.h"

namespace {

constexpr const wchar_t* kEmptyLayout = L"<UILayoutDescription />";

}  // namespace

CUIService::CUIService(IParameters* parameters, ICommunication* communication, ICommonServices* commonServices,
                       IDocumentationService* documentation, IAuditTrailService* auditTrail,
                       const std::wstring& layoutFile, IDTMNotification* dtmBase, IOperations* operations)
    : CUIServiceBase(parameters, communication, commonServices, documentation, auditTrail, dtmBase, operations)
{
    std::wstring failure;
    try {
        // Becomes the member only after Initialize has returned: an exception destroys the local
        // builder and leaves m_layoutBuilder empty, which is what GetLayoutDescription tests.
        auto builder = std::make_unique<CLayoutBuilder>();
        builder->Initialize(layoutFile);
        m_layoutBuilder = std::move(builder);
        return;
    } catch (const CBaseException& error) {
        failure = error.GetDescription().str();
    } catch (const std::exception& error) {
        failure = _bstr_t(error.what()).str();
    } catch (...) {
        failure = L"Unknown error in UI Service Constructor";
    }
    LogError(failure);
    if (GetDTMBase()) GetDTMBase()->SignalError(L"Error Loading UI Description! DTM's User Interfaces won't work!");
    ReleaseBuilders();
}

CUIService::~CUIService() { ReleaseBuilders(); }

void CUIService::ReleaseBuilders()
{
    CAutoLock lock(GetServiceLock());
    ReleaseBaseBuilders();
    m_layoutBuilder.reset();
}

std::wstring CUIService::GetLayoutDescription(const CUserInfo*, const std::wstring& progId, std::int32_t storeId)
{
    CAutoLock lock(GetServiceLock());
    if (!m_layoutBuilder) {
        LogError(L"Error in CUIService::GetLayoutDescription - there is no layout builder available");
        return kEmptyLayout;
    }
    // Set on each call because the one builder serves requests for different stores; without a
    // parameter registry it gets nullptr.
    m_layoutBuilder->SetVirtualMemory(GetParameters() ? GetParameters()->GetVirtualMemory(storeId) : nullptr);
    return m_layoutBuilder->GetLayoutDescription(progId);
}

std::wstring CUIService::GetViewLayoutDescription(const CUserInfo*, const std::wstring&, std::int32_t, std::int32_t)
{
    return kEmptyLayout;
}
