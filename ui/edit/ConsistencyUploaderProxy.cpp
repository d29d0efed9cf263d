#include "ui/edit/ConsistencyUploaderProxy.h"

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "dtm/interfaces/NotificationIds.h"
#include "platform/ui/TreeView.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/INavigationArea.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/IUIController.h"

namespace {

// The online data set, and the edit-session request that reports a failed upload.
constexpr LONG kOnlineDataSet = 2;
constexpr LONG kUploadFailedRequest = 11;
constexpr int kFullProgress = 100;

}  // namespace

CConsistencyUploaderProxy::CConsistencyUploaderProxy(CEditModelBase2& editModel) : m_editModel(editModel) {}

void CConsistencyUploaderProxy::Init(IUIController* controller, IUnknown* dtm, ITextResource* textProvider,
                                     const std::wstring&)
{
    m_controller = controller;
    m_textProvider = textProvider;
    // A model bound again starts without the work of its earlier binding.
    m_state = Idle;
    m_pending = NoFollowUp;
    m_uploadAwaited = false;
    m_dtm = dtm;
    m_userInteraction = nullptr;
    if (m_dtm) m_dtm.As(m_userInteraction);
}

void CConsistencyUploaderProxy::Release()
{
    m_userInteraction = nullptr;
    m_dtm = nullptr;
    m_controller = nullptr;
}

bool CConsistencyUploaderProxy::OnUpdateUI(int notificationId, const std::wstring& text)
{
    switch (notificationId) {
    case kStartSignal:
        if (m_state == Idle) {
            m_state = Started;
            m_uploadAwaited = text == kUploadFollows;
            SetStatusText(L"ONLINE_CONSISTENCY_LOADING");
        }
        return true;
    case NotificationId::ConsistencyStarted: OnUploadStarted(); return true;
    case NotificationId::ConsistencyProgress: OnProgress(text); return true;
    case NotificationId::ConsistencyEnded: OnUploadEnded(text); return true;
    case NotificationId::IdentityCheckStarted: OnIdentityCheckStarted(); return true;
    case NotificationId::IdentityCheckResult: OnIdentityCheckEnded(text); return true;
    case NotificationId::ReloadLayout:
        if (m_state == Idle) return false;
        if (m_pending != RebuildFollowUp) m_pending = ReloadFollowUp;
        return true;
    case NotificationId::ParameterValueChanged:
        if (m_state == Idle) return false;
        m_pending = RebuildFollowUp;
        return true;
    default: return false;
    }
}

void CConsistencyUploaderProxy::OnUploadStarted()
{
    m_saidRead = false;
    if (m_state == Idle) m_state = Started;
    m_editModel.EnableToolbarActions(false);
    EnableNavigation(false);
    ShowProgress(true);
    if (IStatusArea* status = m_controller ? m_controller->GetStatusArea() : nullptr)
        status->SetProgressRange(0, kFullProgress);
    SetProgress(0);
    SetStatusText(L"ONLINE_CONSISTENCY_START");
}

// A progress text that is no number raises to the edit model, which drops it: the bar stays
// where it was.
void CConsistencyUploaderProxy::OnProgress(const std::wstring& text)
{
    m_state = InProgress;
    const auto percent = static_cast<int>(StringToUInt(text, 10));
    SetProgress(percent);
    SetStatusText(L"ONLINE_CONSISTENCY_INPROGRESS");
}

void CConsistencyUploaderProxy::OnUploadEnded(const std::wstring& text)
{
    m_uploadAwaited = false;
    m_editModel.EnableToolbarActions(true);
    m_state = Started;
    m_saidRead = text == L"success" || text == L"partial";
    m_saidPartial = text == L"partial";
    if (text == L"success")
        SetStatusText(L"ONLINE_CONSISTENCY_SUCCESS");
    else if (text == L"partial")
        SetStatusText(L"ONLINE_CONSISTENCY_PARTIAL");
    else if (text == L"error")
        ReportFailure();
    ShowProgress(false);
    EnableNavigation(true);
    Finish();
}

void CConsistencyUploaderProxy::OnIdentityCheckStarted()
{
    m_saidRead = false;
    m_editModel.EnableToolbarActions(false);
    m_state = InProgress;
    EnableNavigation(false);
    ShowProgress(true);
    SetProgress(0);
    SetStatusText(L"ONLINE_CHECKING_IDENTITY_START");
}

// A device confirmed ("1") is read next where the start said so: what the person types meanwhile
// waits for the values, so the tree stays greyed until then.
void CConsistencyUploaderProxy::OnIdentityCheckEnded(const std::wstring& result)
{
    m_editModel.EnableToolbarActions(true);
    if (m_controller) m_controller->HideToolbarArea(false);
    SetProgress(kFullProgress);
    SetStatusText(L"ONLINE_CHECKING_IDENTITY_END");
    ShowProgress(false);
    Finish();
    m_uploadAwaited = m_uploadAwaited && result == L"1";
    if (!m_uploadAwaited) EnableNavigation(true);
}

// The DTM tells the user and hands the message on to its device model; the user interface is
// restored all the same.
void CConsistencyUploaderProxy::ReportFailure()
{
    SetStatusText(L"ONLINE_CONSISTENCY_FAILURE");
    const std::wstring caption = Text(L"ONLINEUI_MSGBOX_TITLE");
    const std::wstring message = Text(L"ERROR_CREATING_ONLINE_CONSISTENCY");
    if (m_userInteraction)
        ShowUserMessage(*m_userInteraction, MessageType::Exclamation, caption.c_str(), message.c_str());
    ComPtr<IParameterAccess> access;
    if (m_dtm) m_dtm.As(access);
    if (!access) return;
    VARIANT_BOOL ignored = VARIANT_FALSE;
    access->ManageEditSession(kOnlineDataSet, kUploadFailedRequest, _bstr_t(message.c_str()), &ignored);
}

void CConsistencyUploaderProxy::Finish()
{
    Restore();
    m_state = Idle;
    const int pending = m_pending;
    m_pending = NoFollowUp;
    if (pending == RebuildFollowUp) m_editModel.RebuildUserInterface();
    if (pending == ReloadFollowUp) m_editModel.ReloadLayout();
}

void CConsistencyUploaderProxy::Restore()
{
    m_editModel.OnConsistencyUploadFinished();
    // A method's pages stay in front; its end selects the user's view.
    if (!m_editModel.IsMethodRunning()) SelectReturnView();
}

// The remembered view when it still exists, else the view of the tree's first entry.
void CConsistencyUploaderProxy::SelectReturnView()
{
    INavigationArea* navigation = m_controller ? m_controller->GetNavigationArea() : nullptr;
    if (!navigation) return;
    if (m_controller->GetView(m_returnViewId)) {
        navigation->SelectView(m_returnViewId);
        return;
    }
    const auto root = reinterpret_cast<HTREEITEM>(SendMessageW(navigation->GetWindow(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (const TreeItemInfo* entry = root ? navigation->GetEntry(root) : nullptr) navigation->SelectView(entry->viewId);
}

std::wstring CConsistencyUploaderProxy::Text(const wchar_t* key) const
{
    return m_textProvider ? m_textProvider->GetTextByName(key) : std::wstring(key);
}

void CConsistencyUploaderProxy::SayValuesRead(ViewRead read)
{
    if (!m_saidRead) return;
    // "Read" only of a view with no value marked unread; values still under way are being read,
    // unless the upload itself said some were not.
    if (read == ViewRead::All)
        SetStatusText(L"ONLINE_CONSISTENCY_SUCCESS");
    else if (read == ViewRead::SomeNot || m_saidPartial)
        SetStatusText(L"ONLINE_CONSISTENCY_PARTIAL");
    else
        SetStatusText(L"ONLINE_CONSISTENCY_INPROGRESS");
}

void CConsistencyUploaderProxy::SetStatusText(const wchar_t* key)
{
    if (IStatusArea* status = m_controller ? m_controller->GetStatusArea() : nullptr) status->SetFreeText(Text(key));
}

void CConsistencyUploaderProxy::ShowProgress(bool show)
{
    if (IStatusArea* status = m_controller ? m_controller->GetStatusArea() : nullptr) status->ShowProgress(show);
}

void CConsistencyUploaderProxy::SetProgress(int position)
{
    if (IStatusArea* status = m_controller ? m_controller->GetStatusArea() : nullptr) status->SetProgressPos(position);
}

void CConsistencyUploaderProxy::EnableNavigation(bool enable)
{
    // A running method keeps the tree locked until its end.
    if (enable && m_editModel.IsMethodRunning()) return;
    if (INavigationArea* navigation = m_controller ? m_controller->GetNavigationArea() : nullptr)
        navigation->Enable(enable);
}
