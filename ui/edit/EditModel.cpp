#include "ui/edit/EditModel.h"

#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "platform/com/ComError.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/TextProvider.h"

namespace {

// Notifications of a device method: a page, and its end.
constexpr int kMethodPage = 5000;
constexpr int kMethodEnded = 5001;
// Edit-session requests: cancel a running job, end the control's edit session.
constexpr LONG kCancelRequest = 1;
constexpr LONG kCloseRequest = 14;
// The share of the control's width the navigation tree starts with.
constexpr double kNavigationShare = 0.25;
// The user-interaction message type of an information.
constexpr LONG kInformation = 1;
// The DTM's print of the online user interface.
constexpr int kOnlinePrint = 3;

}  // namespace

CEditModel::CEditModel(long dataSetId) : m_dataSetId(dataSetId) {}

template <class I>
ComPtr<I> CEditModel::DtmInterface() const
{
    ComPtr<I> part;
    if (m_dtm) m_dtm.As(part);
    return part;
}

void CEditModel::SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm,
                            const std::wstring& invokeId, const std::wstring& progId)
{
    CEditModelBase2::SetContext(controller, textProvider, dtm, invokeId, progId);
    m_dtm = dtm;
    // Lent before anything is built, so that the first layout finds the custom control kinds.
    if (m_controller && DtmInterface<IParameterAccess>())
        m_controller->SetCustomControlFactory(&m_customControlFactory);
}

void CEditModel::Init()
{
    if (m_controller) m_controller->SetSplitterRatio(kNavigationShare);
}

void CEditModel::OnUpdateUI(int notificationId, const std::wstring&)
{
    if (notificationId == kMethodPage) m_methodRunning = true;
    if (notificationId == kMethodEnded) m_methodRunning = false;
}

void CEditModel::TellCannotClose()
{
    const ComPtr<IUserInteraction> user = DtmInterface<IUserInteraction>();
    if (!user || !m_textProvider) return;
    const std::wstring title = m_textProvider->GetTextByName(L"ONLINEUI_MSGBOX_TITLE");
    const std::wstring text = m_textProvider->GetTextByName(L"ONLINEUI_CANNOT_CLOSE_UI");
    user->ShowUserMessage(kInformation, _bstr_t(title), _bstr_t(text));
}

bool CEditModel::CanClose()
{
    if (m_methodRunning) {
        TellCannotClose();
        return false;
    }
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) _com_issue_error(E_POINTER);
    VARIANT_BOOL answer = VARIANT_FALSE;
    access->ManageEditSession(m_dataSetId, kCloseRequest, _bstr_t(L""), &answer);
    return true;
}

void CEditModel::RequestPrint()
{
    if (!m_baseServices) return;
    VARIANT print;
    VariantInit(&print);
    print.vt = VT_INT;
    print.intVal = kOnlinePrint;
    VARIANT_BOOL done = VARIANT_FALSE;
    m_baseServices->SetItem(_bstr_t(L"PrintRequest"), print, &done);
}

void CEditModel::Detach()
{
    if (m_methodRunning) {
        if (const ComPtr<IMethodInteraction> methods = DtmInterface<IMethodInteraction>()) {
            VARIANT_BOOL done = VARIANT_FALSE;
            methods->CancelMethod(_bstr_t(L""), &done);
        }
        m_methodRunning = false;
    }
    if (const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>()) {
        VARIANT_BOOL done = VARIANT_FALSE;
        access->CancelParameterReads(_bstr_t(m_progId), VARIANT_FALSE, &done);
        // The consistency upload is the online control's; the offline control leaves it alone, as
        // an online control may still be waiting for it.
        if (m_dataSetId == kOnlineDataSet)
            access->ManageEditSession(m_dataSetId, kCancelRequest, _bstr_t(L"CancelConsistencyUpload"), &done);
    }
    m_dtm = nullptr;
    if (m_controller && m_controller->GetCustomControlFactory() == &m_customControlFactory)
        m_controller->SetCustomControlFactory(nullptr);
    CEditModelBase2::Detach();
}
