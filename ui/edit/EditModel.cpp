#include "ui/edit/EditModel.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <utility>

#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "dtm/interfaces/NotificationIds.h"
#include "platform/com/ComError.h"
#include "ui/controls/Choice.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/ControlLog.h"
#include "ui/shell/IActionArea.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/IIdentificationArea.h"
#include "ui/shell/INavigationArea.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IToolbarArea.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/NavigationArea.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Edit-session request after a parameter changed: the offline control recomputes its view states.
constexpr LONG kParameterChangedRequest = 16;
// Edit-session requests: cancel a running job, end the control's edit session.
constexpr LONG kCancelRequest = 1;
constexpr LONG kCloseRequest = 14;
// Edit-session requests after a value was set: its post-edit action, a value applied at once.
constexpr LONG kPostEditRequest = 13;
// Edit-session request of a view about to show: the DTM runs its pre-edit actions.
constexpr LONG kPreEditRequest = 12;
constexpr LONG kApplyDirectRequest = 15;
// The share of the control's width the navigation tree starts with.
constexpr double kNavigationShare = 0.25;
// The DTM's print of the online user interface.
constexpr int kOnlinePrint = 3;
// Actions: the Close button, the toolbar's navigation-tree and print buttons.
constexpr int kCloseAction = 400;
constexpr int kNavigationTreeAction = 10;
constexpr int kPrintAction = 11;
// The data target "Device".
constexpr int kDeviceTarget = 2;
// Icons: the navigation tree's in the resource library, the print icon of the control library.
constexpr int kNavigationTreeIcon = 20;
constexpr int kPrintIcon = 202;
// The control window's message that sends the print request.
constexpr UINT kPrintRequestMessage = 0x9020;
// Edit-session request that opens the control's session once the DTM can reach the device.
constexpr LONG kOpenSessionRequest = 0;
// The toolbar action that asks for a refresh and nothing else.
constexpr int kRefreshAction = 12;
// The status text of the consistency upload stays this long after its end.
constexpr unsigned int kStatusTextDelay = 5000;

// Shown when the DTM would not queue the device write of an accepted value.
constexpr const wchar_t* kWriteRefusedText = L"ONLINEUI_WRITE_NOT_QUEUED";
constexpr const wchar_t* kWriteRefusedFallback = L"The value was not written to the device: the DTM is busy.";
constexpr const wchar_t* kEditFailedFallback = L"The value could not be set.";
// A value the device reports: one it only takes has none to read.
constexpr const wchar_t* kReadable =
    L"not(@handling='ParameterHandlingWrite') and not(@handling='ParameterHandlingNone')";

// A parameter control's tag: the parameter id in decimal digits; a sign only where the control
// kind allows one. Anything else is no parameter id.
std::optional<long> ParseTag(const std::wstring& tag, bool signedTag)
{
    std::size_t start = signedTag && !tag.empty() && tag[0] == L'-' ? 1 : 0;
    if (tag.size() <= start || tag.size() - start > 10) return std::nullopt;
    for (std::size_t i = start; i < tag.size(); ++i)
        if (!std::iswdigit(tag[i])) return std::nullopt;
    const long long value = std::stoll(tag);
    if (value > 0xFFFFFFFFLL || value < -0x80000000LL) return std::nullopt;
    return static_cast<long>(value);
}

void Check(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
}

// A device's answer of an error class (data entry, mode, process and other errors): the command
// was not carried out.
bool IsRefusal(const std::wstring& responseCodeInformation)
{
    const XmlDocument answer = CreateXmlDocument(responseCodeInformation);
    const std::wstring type = answer ? GetXmlNodeValue(answer, L"//@responseCodeType", L"") : L"";
    return type == L"3" || type == L"4" || type == L"5" || type == L"6";
}

std::wstring ErrorText(const _com_error& error)
{
    const std::wstring description = error.Description().str();
    return description.empty() ? kEditFailedFallback : description;
}

}  // namespace

CEditModel::CEditModel(long dataSetId) : m_dataSetId(dataSetId) {}

void CEditModel::SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm,
                            const std::wstring& invokeId, const std::wstring& progId)
{
    CEditModelBase2::SetContext(controller, textProvider, dtm, invokeId, progId);
    m_dtm = dtm;
    m_methodProxy.Init(controller, dtm, this);
    m_methodProxy.SetProgId(progId);
    // Lent before anything is built, so that the first layout finds the custom control kinds.
    if (m_controller && DtmInterface<IParameterAccess>())
        m_controller->SetCustomControlFactory(&m_customControlFactory);
}

void CEditModel::Init()
{
    if (!m_controller) return;
    // The offline control has an edit model of its own (COfflineEditModel).
    m_startRequest = true;
    if (IStatusArea* status = m_controller->GetStatusArea()) status->ShowProgress(false);
    m_consistencyProxy.Init(m_controller, m_dtm.get(), m_textProvider, m_progId);
    if (const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>())
        m_descriptionFactory = std::make_unique<CParameterDescriptionFactory>(access.get());
    m_controller->SetSplitterRatio(kNavigationShare);
    ReadCyclicInterval();
    m_timerView = std::make_unique<CTimerView>([this](unsigned int timerId) { OnTimer(timerId); });
    m_timerView->CreateHidden(m_controller->GetViewParentWindow());
    InstallNavigationPopup();
    BuildUserInterface();
    m_onlineNoticed = m_dtmOnline;
    CheckIdentityAndConsistency();
    m_controller->OnViewStateChanged(m_controller->GetActiveViewId());
}

// The online tree's right click offers to collapse or expand the whole tree.
void CEditModel::InstallNavigationPopup()
{
    INavigationArea* navigation = m_controller->GetNavigationArea();
    if (navigation) navigation->SetPopupHandler(std::make_unique<CDefaultPopupHandler>(navigation, m_textProvider));
}

// Also run on a language change and by the rebuild.
void CEditModel::BuildUserInterface()
{
    if (!m_controller) return;
    BuildAreas();
    FillIdentificationArea();
    ReadDtmState();
    LoadLayout();
    m_controller->HideToolbarArea(false);
    ApplyNavigationVisibility();
    CreateToolbarButtons();
}

// The first build keeps the navigation tree's visibility as it is; later builds restore it.
void CEditModel::ApplyNavigationVisibility()
{
    if (!m_navigationSaved) {
        m_navigationHidden = m_controller->IsNavigationAreaHidden();
        m_navigationSaved = true;
        return;
    }
    // The layout expanded a visible tree already; a tree shown again here is expanded now.
    const bool wasHidden = m_controller->IsNavigationAreaHidden();
    m_controller->HideNavigationArea(m_navigationHidden);
    INavigationArea* navigation = m_controller->GetNavigationArea();
    if (navigation && wasHidden && !m_navigationHidden) navigation->ExpandAll();
}

void CEditModel::ReadDtmState()
{
    if (!m_baseServices) return;
    BSTR info = nullptr;
    if (FAILED(m_baseServices->GetDTMInfo(&info))) return;
    const XmlDocument notice = CreateXmlDocument(_bstr_t(info, false).str());
    if (!notice) return;
    m_lastState = GetXmlNodeValue(notice, L"//@state", L"");
    OnDTMState(m_lastState);
}

// The first state, and every later "CommunicationSet", opens the control's edit session, which
// brings the DTM online to the device. A first state without a channel to the device waits for
// "CommunicationSet": the DTM would check the identity of no device, tell the user it failed and
// close the connection a frame may be setting at that moment.
void CEditModel::OnDTMState(const std::wstring& state)
{
    m_dtmOnline = state == L"Online";
    const bool reachable = state == L"CommunicationSet" || state == L"GoingOnline" || state == L"Online";
    // The DTM lets go of the writes still queued with its connection to the device: they never end.
    if (!reachable && state != L"GoingOffline" && state != L"Aborted") m_writesUnderWay.clear();
    if (state != L"CommunicationSet" && !(m_startRequest && reachable)) return;
    m_startRequest = false;
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) return;
    VARIANT_BOOL done = VARIANT_FALSE;
    access->ManageEditSession(m_dataSetId, kOpenSessionRequest, _bstr_t(L""), &done);
}

bool CEditModel::IsEditAllowed()
{
    if (!CEditModelBase2::IsEditAllowed()) return false;
    return m_dataSetId != kOnlineDataSet || m_dtmOnline || m_methodProxy.IsRunning();
}

bool CEditModel::DtmSays(const wchar_t* name) const
{
    const std::optional<std::wstring> text = DtmProperty(name);
    try {
        return text && !text->empty() && StringToBool(*text);
    } catch (...) {
        return false;
    }
}

bool CEditModel::DtmFlag(const wchar_t* name) const
{
    const std::optional<std::wstring> text = DtmProperty(name);
    if (!text || text->empty()) return true;
    try {
        return StringToBool(*text);
    } catch (...) {
        return true;
    }
}

void CEditModel::CheckIdentityAndConsistency()
{
    if (!m_controller) return;
    if (DtmFlag(L"IsIdentityCheckNeeded") || DtmFlag(L"IsConsistencyUploadNeeded")) {
        m_controller->HideNavigationArea(false);
        m_controller->HideToolbarArea(true);
        const bool upload = DtmSays(L"IsConsistencyUploadNeeded");
        m_consistencyProxy.OnUpdateUI(CConsistencyUploaderProxy::kStartSignal,
                                      upload ? CConsistencyUploaderProxy::kUploadFollows : L"");
        return;
    }
    m_consistencyProxy.Restore();
}

void CEditModel::OnConsistencyUploadFinished()
{
    // While a method or an edit action runs its pages stay in front: the user interface built at
    // the start stands, and the method's end gives the user's view back as it was. Rebuilding it
    // then would replace the view the user is looking at.
    if (!m_methodProxy.IsRunning()) BuildUserInterface();
    m_readClaim = m_consistencyProxy.SaidValuesRead();
    // The upload's word that the values were read is made true of the view the user now sees at
    // once: its values may still be under way.
    if (m_readClaim) SayReadClaim();
    SayWhatWasRead();
    if (m_timerView) m_timerView->SetTimer(kStatusTextDelay, kStatusTextTimer);
}

void CEditModel::SayWhatWasRead()
{
    IStatusArea* status = m_controller ? m_controller->GetStatusArea() : nullptr;
    if (m_dataSetId != kOnlineDataSet || !status || m_consistencyProxy.GetState() != CConsistencyUploaderProxy::Idle)
        return;
    const bool unread = !m_unreadEnded.empty();
    if (m_readClaim) {
        SayReadClaim();
        return;
    }
    if (unread == m_saidUnread) return;
    m_saidUnread = unread;
    status->SetFreeText(unread && m_textProvider ? m_textProvider->GetTextByName(L"ONLINE_CONSISTENCY_PARTIAL") : L"");
}

void CEditModel::SayReadClaim()
{
    if (m_dataSetId != kOnlineDataSet) return;
    using ViewRead = CConsistencyUploaderProxy::ViewRead;
    const ViewRead read = !m_unreadEnded.empty() ? ViewRead::SomeNot
                          : ViewHasUnreadValue() ? ViewRead::UnderWay
                                                 : ViewRead::All;
    m_consistencyProxy.SayValuesRead(read);
    // Once the reads under way have ended, the line's word on them stands for the whole delay.
    const bool wasUnderWay = std::exchange(m_claimUnderWay, read == ViewRead::UnderWay);
    if (wasUnderWay && !m_claimUnderWay && m_timerView) m_timerView->SetTimer(kStatusTextDelay, kStatusTextTimer);
}

bool CEditModel::ViewHasUnreadValue()
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    IApplicationView* view = m_controller ? m_controller->GetView(m_controller->GetActiveViewId()) : nullptr;
    if (!access || !view) return false;
    BSTR answer = nullptr;
    Check(access->GetViewData(m_dataSetId, _bstr_t(view->GetListOfControls().c_str()), &answer));
    const XmlDocument viewData = CreateXmlDocument(_bstr_t(answer, false).str());
    // A value the device only takes has none to read.
    return viewData && viewData.selectSingleNode(L"//ControlData[@available='0' and " + std::wstring(kReadable) + L"]");
}

void CEditModel::NoteReadEnded(unsigned long id, const std::wstring& description)
{
    const XmlDocument data = CreateXmlDocument(description);
    if (!data) return;
    const auto awaited = m_readsAwaited.find(id);
    if (!data.selectSingleNode(L"//ControlData[@available='0']")) {
        m_unreadEnded.erase(id);
        if (awaited != m_readsAwaited.end()) m_readsAwaited.erase(awaited);
    } else if (awaited != m_readsAwaited.end() && m_onlineNoticed &&
               (m_writesUnderWay.empty() || m_refusalsHeard > awaited->second) &&
               data.selectSingleNode(L"//ControlData[" + std::wstring(kReadable) + L"]")) {
        // The mark may be one the DTM made when it took no read of the value (one asked for while
        // its queue was full, say), which reaches the control after a read asked for later: the
        // read is asked for once more. The DTM does not take it while a read of the value waits,
        // and the value is awaited on; a second mark without a value ends the read.
        const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
        if (access && m_readsAskedAgain.insert(id).second) {
            RequestReads(*access, {id});
            return;
        }
        m_unreadEnded.insert(id);
        m_readsAwaited.erase(awaited);
    }
    SayWhatWasRead();
}

void CEditModel::OnWriteEnded(const std::wstring& notice)
{
    const XmlDocument ended = CreateXmlDocument(notice);
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!ended || !access) return;
    const long id = ParseTag(GetXmlNodeValue(ended, L"//@parameterId", L""), false).value_or(-1);
    if (id < 0) return;
    // Every control hears every write's end; only its own ends one of its writes.
    if (GetXmlNodeValue(ended, L"//@controlKey", L"") == m_progId)
        if (const auto mine = m_writesUnderWay.find(static_cast<unsigned long>(id)); mine != m_writesUnderWay.end())
            m_writesUnderWay.erase(mine);
    LONG kind = 0;
    BSTR text = nullptr;
    Check(access->GetParameterDescription(m_dataSetId, id, &kind, &text));
    const XmlDocument data = CreateXmlDocument(_bstr_t(text, false).str());
    // The DTM marks a value it could not write as not current and reads it only when asked: the
    // view's own read was asked for while the value was still current, and was not taken.
    if (data && data.selectSingleNode(L"//ControlData[@available='0' and " + std::wstring(kReadable) + L"]"))
        RequestReads(*access, {static_cast<unsigned long>(id)});
}

void CEditModel::ReloadLayout()
{
    if (!m_controller) return;
    const int viewId = m_controller->GetActiveViewId();
    m_controller->RemoveView(viewId);
    if (const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>()) {
        BSTR layout = nullptr;
        if (SUCCEEDED(access->GetControlLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, viewId, &layout)))
            HandLayout(layout);
        m_controller->ActivateView(viewId);
    }
    m_noRefresh = false;
}

void CEditModel::RebuildUserInterface()
{
    if (!m_controller) return;
    if (m_methodProxy.IsRunning()) {
        // Replayed by the method proxy when the method ends.
        m_methodProxy.OnUpdateUI(NotificationId::ParameterValueChanged, L"");
        return;
    }
    HWND views = m_controller->GetViewParentWindow();
    LockWindowUpdate(views);
    BuildAreas();
    FillIdentificationArea();
    const int viewId = m_controller->GetActiveViewId();
    POINT offset{};
    const IApplicationView* active = m_controller->GetView(viewId);
    const bool scrolled = active && active->GetScrollOffset(offset);
    m_controller->RemoveAllViews();
    BuildUserInterface();
    INavigationArea* navigation = m_controller->GetNavigationArea();
    if (navigation && navigation->FindItem(viewId)) {
        m_controller->ActivateView(viewId);
        ReloadLayout();
        if (IApplicationView* view = scrolled ? m_controller->GetView(viewId) : nullptr) view->SetScrollOffset(offset);
    } else if (const TreeItemInfo* root = navigation ? navigation->FindEntryByTag(L"RootItem") : nullptr) {
        m_controller->ActivateView(root->viewId);
    }
    m_controller->SetSplitterRatio(kNavigationShare);
    LockWindowUpdate(nullptr);
}

void CEditModel::BuildAreas()
{
    if (IActionArea* actions = m_controller->GetActionArea()) {
        actions->RemoveAction(kCloseAction);
        const std::wstring close = m_textProvider ? m_textProvider->GetTextByName(L"BUTTON_LABEL_CLOSE") : L"";
        actions->AddActionAutoSize(kCloseAction, close, 0, false);
    }
    if (IStatusArea* status = m_controller->GetStatusArea()) {
        status->SetDataTarget(kDeviceTarget);
        status->SetDirectMode(true);
    }
}

// None for a property the DTM does not answer: the area keeps what it shows.
std::optional<std::wstring> CEditModel::DtmProperty(const wchar_t* name) const
{
    if (!m_baseServices) return std::nullopt;
    _variant_t value;
    if (FAILED(m_baseServices->GetItem(_bstr_t(name), &value))) return std::nullopt;
    _variant_t text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return std::nullopt;
    return text.bstrVal ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : std::wstring();
}

void CEditModel::FillIdentificationArea()
{
    IIdentificationArea* area = m_controller->GetIdentificationArea();
    if (!area) return;
    using Setter = void (IIdentificationArea::*)(const std::wstring&);
    const std::pair<const wchar_t*, Setter> properties[] = {
        {L"CompanyLogoPath", &IIdentificationArea::SetCompanyLogoFile},
        {L"DeviceImagePath", &IIdentificationArea::SetDevicePictureFile},
        {L"DeviceCategory", &IIdentificationArea::SetSecondLine},
        {L"Manufacturer", &IIdentificationArea::SetThirdLine},
        {L"CompanyHomePageURL", &IIdentificationArea::SetHomePage},
    };
    for (const auto& [name, set] : properties)
        if (const std::optional<std::wstring> value = DtmProperty(name)) (area->*set)(*value);
    area->SetController(m_controller);
}

void CEditModel::CreateToolbarButtons()
{
    IToolbarArea* toolbar = m_controller->GetToolbarArea();
    if (!toolbar || !m_textProvider) return;
    toolbar->RemoveButton(kNavigationTreeAction);
    toolbar->RemoveButton(kPrintAction);
    const int treeKind = m_controller->IsNavigationAreaHidden() ? 1 : 0;
    toolbar->AddIconButton(kNavigationTreeAction, GetResourceIcon(kNavigationTreeIcon), treeKind,
                           m_textProvider->GetTextByName(L"TOOLBAR_SHOW_NAV_TREE"));
    auto print =
        static_cast<HICON>(LoadImageW(GetControlModuleInstance(), MAKEINTRESOURCEW(kPrintIcon), IMAGE_ICON, 16, 16, 0));
    toolbar->AddIconButton(kPrintAction, print, 2, m_textProvider->GetTextByName(L"TOOLBAR_PRINT_UI"));
    if (print) DestroyIcon(print);
}

// The Close button and the toolbar's buttons leave the view as it is; the refresh action and a
// method button refresh it after.
bool CEditModel::OnAction(CActionEvent& event)
{
    m_noRefresh = false;
    switch (event.GetActionId()) {
    case kCloseAction: RequestClose(); break;
    case kNavigationTreeAction:
        if (m_controller) {
            m_controller->HideNavigationArea(event.GetButtonState() != 0);
            m_navigationHidden = m_controller->IsNavigationAreaHidden();
            m_navigationSaved = true;
        }
        break;
    case kPrintAction:
        if (HWND views = m_controller ? m_controller->GetViewParentWindow() : nullptr)
            PostMessageW(GetParent(views), kPrintRequestMessage, 0, 0);
        event.SetButtonState(CActionEventImpl::kPlainButton);
        break;
    case kRefreshAction: return true;
    default: StartMethod(event.GetActionText()); return true;
    }
    m_noRefresh = true;
    return true;
}

void CEditModel::StartMethod(const std::wstring& argument)
{
    try {
        m_methodProxy.StartMethod(argument);
    } catch (const _com_error& error) {
        LogControlMessage(L"The method " + argument + L" could not be started: " + ErrorText(error));
    }
}

void CEditModel::EnableToolbarActions(bool enabled)
{
    if (m_methodProxy.IsRunning() || !m_controller) return;
    if (IToolbarArea* toolbar = m_controller->GetToolbarArea()) {
        toolbar->EnableButton(kPrintAction, enabled);
        toolbar->EnableButton(kNavigationTreeAction, enabled);
    }
}

void CEditModel::OnViewStateChanged(int viewId)
{
    CEditModelBase2::OnViewStateChanged(viewId);
    if (!m_controller) return;
    const IApplicationView* active = m_controller->GetView(m_controller->GetActiveViewId());
    constexpr int kErrorState = 4;
    if (active) m_methodProxy.EnableOkButton(active->GetState() != kErrorState);
}

// While a device method runs, closing asks the user first. A control that asked the frame to
// close now would be refused by its own close rule, so "Yes" cancels the method and the request
// follows its end.
void CEditModel::RequestClose()
{
    if (IActionArea* actions = m_controller ? m_controller->GetActionArea() : nullptr)
        actions->EnableAction(kCloseAction, 0);
    if (!m_baseServices) return;
    if (m_methodProxy.IsRunning()) {
        const ComPtr<IUserInteraction> user = DtmInterface<IUserInteraction>();
        if (!user || !m_textProvider) return;
        MessageAnswer answer = MessageAnswer::NoButton;
        ShowUserQuestion(*user, MessageType::Question, m_textProvider->GetTextByName(L"ONLINEUI_MSGBOX_TITLE").c_str(),
                         m_textProvider->GetTextByName(L"ONLINEUI_CANNOT_CLOSE_UI").c_str(), MessageButtons::YesNo,
                         DefaultButton::No, answer);
        if (answer != MessageAnswer::Yes) return;
        m_closeAfterMethod = true;
        try {
            m_methodProxy.RequestCancel();
        } catch (const _com_error& error) {
            LogControlMessage(L"The method could not be cancelled: " + ErrorText(error));
        }
        return;
    }
    SendCloseRequest();
}

void CEditModel::SendCloseRequest()
{
    m_closeAfterMethod = false;
    RequestFrameClose();
}

void CEditModel::LoadLayout()
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) return;
    BSTR layout = nullptr;
    if (FAILED(access->GetLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, &layout))) return;
    HandLayout(layout);
    INavigationArea* navigation = m_controller->GetNavigationArea();
    if (navigation && !m_controller->IsNavigationAreaHidden()) navigation->ExpandAll();
}

void CEditModel::HandLayout(BSTR layout)
{
    const _bstr_t text(layout, false);
    const std::wstring xml = text.str();
    if (!CreateXmlDocument(xml)) return;
    try {
        m_controller->LoadLayout(xml);
    } catch (...) {
        // A layout the controls cannot read leaves what was built before it.
    }
}

void CEditModel::ReadCyclicInterval()
{
    if (!m_baseServices) return;
    try {
        _variant_t interval;
        if (SUCCEEDED(m_baseServices->GetItem(_bstr_t(L"CyclicTimeInterval"), &interval))) {
            _variant_t number;
            Check(VariantChangeType(&number, &interval, 0, VT_UI4));
            m_cyclicInterval = number.ulVal;
        }
    } catch (...) {
        m_cyclicInterval = 5000;
    }
}

bool CEditModel::OnViewRequest(CViewRequestEvent& event)
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access || !m_controller) return true;
    BSTR layout = nullptr;
    if (SUCCEEDED(access->GetControlLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, event.GetViewId(),
                                                      &layout)))
        HandLayout(layout);
    m_noRefresh = true;
    return true;
}

void CEditModel::OnUpdateUI(int notificationId, const std::wstring& text)
{
    // The consistency upload's proxy first, then the method proxy; a notice whose handling fails
    // leaves the user interface as it was.
    try {
        if (m_dataSetId == kOnlineDataSet && m_consistencyProxy.OnUpdateUI(notificationId, text)) return;
    } catch (...) {
        return;
    }
    if (OfferToMethodProxy(notificationId, text)) return;
    try {
        HandleNotice(notificationId, text);
    } catch (...) {
    }
}

void CEditModel::HandleNotice(int notificationId, const std::wstring& text)
{
    if (notificationId == NotificationId::ParameterNotice ||
        notificationId == NotificationId::ParameterAttributesChanged) {
        ShowParameter(text, notificationId == NotificationId::ParameterNotice);
        return;
    }
    // The offline control follows the rest of the DTM's notices in its own way.
    if (m_dataSetId != kOnlineDataSet || !m_controller) return;
    switch (notificationId) {
    case NotificationId::StatusNotice: OnDTMInfo(text); break;
    case NotificationId::ReloadLayout: ReloadLayout(); break;
    case NotificationId::ParameterValueChanged: RebuildUserInterface(); break;
    case NotificationId::ViewStates:
        if (dynamic_cast<CNavigationArea*>(m_controller->GetNavigationArea()))
            m_controller->OnViewStateChanged(m_controller->GetActiveViewId());
        break;
    case NotificationId::DownloadEnded:
    case NotificationId::UploadEnded: RefreshView(); break;
    case NotificationId::WriteEnded: OnWriteEnded(text); break;
    case NotificationId::CommunicationStatus: ++m_refusalsHeard; break;
    case NotificationId::ResponseCodeInformation:
        if (IsRefusal(text)) ++m_refusalsHeard;
        break;
    default: break;
    }
}

void CEditModel::OnDTMInfo(const std::wstring& notice)
{
    const XmlDocument document = CreateXmlDocument(notice);
    if (!document) return;
    const std::wstring state = GetXmlNodeValue(document, L"//@state", L"");
    if (!state.empty()) {
        m_onlineNoticed = state == L"Online";
        OnDTMState(state);
        // The DTM sends its notice whenever it starts or stops talking to the device, also for
        // the reads a refresh asks for: refreshing on every notice would read the device without
        // end (and ask the view's pre-edit action again each time). A new state refreshes.
        if (state != std::exchange(m_lastState, state)) {
            if (IApplicationView* view = m_controller->GetView(m_controller->GetActiveViewId()))
                view->RefreshControlsEnabled();
            RefreshView();
        }
    }
    if (GetXmlNodeValue(document, L"/DTMInfo/@languageChanged", L"0") != L"1") return;
    if (IActionArea* actions = m_controller->GetActionArea()) actions->RemoveAction(kCloseAction);
    BuildUserInterface();
}

bool CEditModel::OfferToMethodProxy(int notificationId, const std::wstring& text)
{
    bool taken = true;
    try {
        taken = m_methodProxy.OnUpdateUI(notificationId, text);
    } catch (...) {
        // A page that cannot be shown leaves the method view as it was.
    }
    if (m_closeAfterMethod && !m_methodProxy.IsRunning()) SendCloseRequest();
    return taken;
}

void CEditModel::ShowParameter(const std::wstring& idText, bool changed)
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    const std::optional<long> id = ParseTag(idText, true);
    if (!access || !m_controller || !id) return;
    LONG kind = 0;
    BSTR data = nullptr;
    Check(access->GetParameterDescription(m_dataSetId, *id, &kind, &data));
    const std::wstring description = _bstr_t(data, false).str();
    m_controller->SetViewData(m_controller->GetActiveViewId(), description);
    if (changed && *id >= 0) NoteReadEnded(static_cast<unsigned long>(*id), description);
    if (!changed) return;
    VARIANT_BOOL done = VARIANT_FALSE;
    Check(access->ManageEditSession(m_dataSetId, kParameterChangedRequest, _bstr_t(idText.c_str()), &done));
}

void CEditModel::TellCannotClose()
{
    const ComPtr<IUserInteraction> user = DtmInterface<IUserInteraction>();
    if (!user || !m_textProvider) return;
    const std::wstring title = m_textProvider->GetTextByName(L"ONLINEUI_MSGBOX_TITLE");
    const std::wstring text = m_textProvider->GetTextByName(L"ONLINEUI_CANNOT_CLOSE_UI");
    ShowUserMessage(*user, MessageType::Information, title.c_str(), text.c_str());
}

bool CEditModel::CanClose()
{
    if (m_methodProxy.IsRunning()) {
        TellCannotClose();
        return false;
    }
    // What the user typed goes to the device as leaving the field sends it.
    CommitTypedValue(m_dataSetId, L"ONLINEUI_MSGBOX_TITLE");
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) _com_issue_error(E_POINTER);
    VARIANT_BOOL answer = VARIANT_FALSE;
    access->ManageEditSession(m_dataSetId, kCloseRequest, _bstr_t(L""), &answer);
    return true;
}

void CEditModel::RequestPrint()
{
    RequestFramePrint(kOnlinePrint);
}

void CEditModel::Detach()
{
    if (m_methodProxy.IsRunning()) {
        try {
            m_methodProxy.CancelMethod();
        } catch (const _com_error& error) {
            LogControlMessage(L"The method could not be cancelled: " + ErrorText(error));
        }
    }
    m_closeAfterMethod = false;
    if (const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>()) {
        VARIANT_BOOL done = VARIANT_FALSE;
        access->CancelParameterReads(_bstr_t(m_progId), VARIANT_FALSE, &done);
        // The consistency upload is the online control's; the offline control leaves it alone, as
        // an online control may still be waiting for it.
        if (m_dataSetId == kOnlineDataSet)
            access->ManageEditSession(m_dataSetId, kCancelRequest, _bstr_t(L"CancelConsistencyUpload"), &done);
    }
    StopCyclicTimer();
    m_timerView.reset();
    m_descriptionFactory.reset();
    m_methodProxy.Release();
    m_consistencyProxy.Release();
    m_dtm = nullptr;
    if (m_controller && m_controller->GetCustomControlFactory() == &m_customControlFactory)
        m_controller->SetCustomControlFactory(nullptr);
    CEditModelBase2::Detach();
}

std::wstring CEditModel::ApplyDataText(unsigned long parameterId, const std::wstring& value)
{
    XmlDocument document = CreateXmlDocument(L"<ApplyData/>");
    XmlNode root = document.documentElement();
    root.setAttribute(L"parameterId", _variant_t(FormatUnsigned(parameterId).c_str()));
    root.setAttribute(L"newValue", _variant_t(value.c_str()));
    return root.xml();
}

bool CEditModel::OnUIEvent(CUIEventBase& event)
{
    try {
        if (m_methodProxy.OnUIEvent(event)) return true;
    } catch (const _com_error& error) {
        // The page's answer did not reach the DTM: the page stays for another try.
        LogControlMessage(L"The method page could not be answered: " + ErrorText(error));
        return true;
    }
    const bool handled = CEditModelBase2::OnUIEvent(event);
    if (handled && !m_noRefresh) RefreshView();
    return handled;
}

void CEditModel::RequestWrite(CUIEventBase& event, IParameterAccess& access, unsigned long parameterId)
{
    VARIANT_BOOL queued = VARIANT_FALSE;
    Check(
        access.RequestParameterWrite(m_dataSetId, _bstr_t(m_progId.c_str()), static_cast<LONG>(parameterId),
                                     VARIANT_FALSE, &queued));
    if (queued == VARIANT_FALSE) {
        // The value sits in the DTM's store but will not reach the device: the control shows it
        // as not written rather than as a value the device holds.
        std::wstring text = m_textProvider ? m_textProvider->GetTextByName(kWriteRefusedText) : L"";
        if (text.empty() || text == kWriteRefusedText) text = kWriteRefusedFallback;
        event.SetEditError(text);
        m_noRefresh = true;
        return;
    }
    m_writesUnderWay.insert(parameterId);
    if (m_methodProxy.IsRunning()) return;
    VARIANT_BOOL locked = VARIANT_FALSE;
    Check(access.ManageEditSession(m_dataSetId, kPostEditRequest,
                                                   _bstr_t(FormatUnsigned(parameterId).c_str()), &locked));
    if (locked == VARIANT_TRUE) m_methodProxy.LockUserInterface();
}

void CEditModel::ApplyValue(CUIEventBase& event, unsigned long parameterId, const std::wstring& value,
                            bool applyDirect)
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (applyDirect) {
        VARIANT_BOOL done = VARIANT_FALSE;
        Check(access->ManageEditSession(m_dataSetId, kApplyDirectRequest,
                                                        _bstr_t(ApplyDataText(parameterId, value).c_str()), &done));
        return;
    }
    BSTR answer = nullptr;
    Check(access->SetEngineeringValue(m_dataSetId, static_cast<LONG>(parameterId),
                                                      _bstr_t(value.c_str()), &answer));
    const std::wstring message = _bstr_t(answer, false).str();
    if (!message.empty()) {
        event.SetEditError(message);
        m_noRefresh = true;
        return;
    }
    RequestWrite(event, *access, parameterId);
}

// The common road of a committed value: the precondition of its kind, the tag, the value text,
// then the DTM. A failure shows at the control and leaves the view as the user sees it.
template <class Event>
bool CEditModel::HandleEvent(Event& event, bool signedTag, bool resultWhenIgnored, bool precondition,
                             const std::function<std::wstring()>& value)
{
    m_noRefresh = false;
    if (!precondition || !DtmInterface<IParameterAccess>()) return resultWhenIgnored;
    const std::optional<long> id = ParseTag(event.GetTag(), signedTag);
    if (!id) return resultWhenIgnored;
    try {
        ApplyValue(event, static_cast<unsigned long>(*id), value(), event.IsApplyDirect());
    } catch (const _com_error& error) {
        event.SetEditError(ErrorText(error));
        m_noRefresh = true;
        return resultWhenIgnored;
    } catch (...) {
        event.SetEditError(kEditFailedFallback);
        m_noRefresh = true;
        return resultWhenIgnored;
    }
    return true;
}

bool CEditModel::OnTextDataSet(CTextDataSetEvent& event)
{
    return HandleEvent(event, true, false, event.IsValid(), [&event] { return event.GetText(); });
}

bool CEditModel::OnGenericSet(CGenericSetEvent& event)
{
    return HandleEvent(event, false, false, event.IsValid(), [&event] { return event.GetText(); });
}

bool CEditModel::OnBitEnumSet(CBitEnumSetEvent& event)
{
    return HandleEvent(event, false, true, event.IsValid(), [&event] { return FormatUnsigned(event.GetValue()); });
}

bool CEditModel::OnComboBoxSet(CComboBoxSetEvent& event)
{
    const CChoice choice = event.GetChoice();
    return HandleEvent(event, false, false, !choice.IsEmpty(), [choice] { return choice.GetValue(); });
}

bool CEditModel::OnOptionSet(COptionSetEvent& event)
{
    const CChoice choice = event.GetChoice();
    return HandleEvent(event, false, false, !choice.IsEmpty(), [choice] { return choice.GetValue(); });
}

namespace {

struct ListedControl {
    unsigned long id;
    bool instanceDataSet;
};

std::vector<ListedControl> ListedControls(const std::wstring& list)
{
    std::vector<ListedControl> controls;
    const XmlDocument document = CreateXmlDocument(list);
    if (!document) return controls;
    const XmlNodeList all = document.selectNodes(L"/ListOfControls/Control");
    for (long i = 0; i < all.length(); ++i) {
        const std::wstring tag = GetXmlNodeValue(all.item(i), L"./@tag", L"");
        const std::optional<long> id = ParseTag(tag, false);
        if (!id) continue;
        const std::wstring icon = GetXmlNodeValue(all.item(i), L"./@showInstanceDatasetIcon", L"0");
        controls.push_back({static_cast<unsigned long>(*id), icon == L"1" || icon == L"true"});
    }
    return controls;
}

// Values the device is about to be asked for are shown stale, and their controls wait for them
// (keys typed at one are kept until its value came); write-only parameters are enabled with no
// value; instance-data-set parameters keep what the DTM says.
void MarkStale(const XmlDocument& viewData, const std::vector<ListedControl>& controls)
{
    const XmlNodeList all = viewData.selectNodes(L"//ControlData");
    for (long i = 0; i < all.length(); ++i) {
        XmlNode data = all.item(i);
        const std::wstring handling = GetXmlNodeValue(data, L"./@handling", L"");
        if (handling == L"ParameterHandlingWrite" || handling == L"ParameterHandlingNone") {
            data.setAttribute(L"enabled", _variant_t(L"1"));
            data.setAttribute(L"available", _variant_t(L"0"));
            continue;
        }
        const unsigned long id = BstrToULong(GetXmlNodeValue(data, L"./@parameterID", L""));
        bool instance = false;
        for (const ListedControl& control : controls)
            instance = instance || (control.instanceDataSet && control.id == id);
        if (instance || !data.getAttributeNode(L"enabled")) continue;
        const std::wstring enabled = GetXmlNodeValue(data, L"./@enabled", L"");
        if (enabled != L"0" && enabled != L"false") data.setAttribute(L"reading", _variant_t(L"1"));
        data.setAttribute(L"enabled", _variant_t(L"0"));
    }
}

}  // namespace

std::wstring CEditModel::MarkedViewData(const std::wstring& viewData, const std::wstring& listOfControls)
{
    const XmlDocument document = CreateXmlDocument(viewData);
    if (!document) return L"";
    MarkStale(document, ListedControls(listOfControls));
    return document.documentElement().xml();
}

void CEditModel::RequestReads(IParameterAccess& access, const std::vector<unsigned long>& ids)
{
    for (const unsigned long id : ids) {
        VARIANT_BOOL queued = VARIANT_FALSE;
        access.RequestParameterRead(m_dataSetId, _bstr_t(m_progId.c_str()), static_cast<LONG>(id), VARIANT_FALSE,
                                    &queued);
        // Only a read the DTM took ends with the device's answer; one it did not take is either
        // brought by another read's command or marked not current at once, with no read tried.
        if (queued == VARIANT_TRUE) m_readsAwaited[id] = m_refusalsHeard;
    }
}

void CEditModel::RefreshView()
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!m_controller || !access) return;
    const int viewId = m_controller->GetActiveViewId();
    IApplicationView* view = m_controller->GetView(viewId);
    if (!view) return;
    const std::wstring list = view->GetListOfControls();
    BSTR answer = nullptr;
    Check(access->GetViewData(m_dataSetId, _bstr_t(list.c_str()), &answer));
    const XmlDocument viewData = CreateXmlDocument(_bstr_t(answer, false).str());
    if (!viewData) return;
    const std::vector<ListedControl> controls = ListedControls(list);
    MarkStale(viewData, controls);
    m_controller->SetViewData(viewId, viewData.documentElement().xml());
    // A pre-edit action runs on every visit of a view that has one; the view an action's end
    // shows again would otherwise start it once more, and the user could never leave it.
    if (!m_methodProxy.IsRunning() && !m_methodProxy.IsEnding()) {
        VARIANT_BOOL locked = VARIANT_FALSE;
        Check(access->ManageEditSession(m_dataSetId, kPreEditRequest, _bstr_t(list.c_str()), &locked));
        if (locked == VARIANT_TRUE) m_methodProxy.LockUserInterface();
    }
    m_refreshing.clear();
    const XmlNodeList refreshing = viewData.selectNodes(L"//*[@refreshing='1']/@parameterID");
    for (long i = 0; i < refreshing.length(); ++i)
        m_refreshing.push_back(BstrToULong(GetXmlNodeValue(refreshing.item(i), L".", L"")));
    std::vector<unsigned long> reads;
    for (const ListedControl& control : controls)
        if (!control.instanceDataSet) reads.push_back(control.id);
    RequestReads(*access, reads);
    if (!m_refreshing.empty()) RestartCyclicTimer();
}

void CEditModel::PruneViews()
{
    constexpr std::size_t kBudget = 20;
    constexpr std::size_t kKept = 5;
    // Only the shown views count here. The other sign of a low budget, the process's GDI or USER
    // objects within five percent of their quota, needs the quotas the window system keeps in its
    // registry ("GDIProcessHandleQuota", "USERProcessHandleQuota"); this window layer has no such
    // registry and no quota, so the objects GetGuiResources counts are never near one, as a quota
    // that cannot be read counts as not low.
    if (m_recentViews.size() < kBudget || !m_controller) return;
    while (m_recentViews.size() > kKept) {
        m_controller->RemoveView(m_recentViews.back());
        m_recentViews.pop_back();
    }
}

bool CEditModel::OnViewActivated(CViewActivatedEvent& event)
{
    std::erase(m_recentViews, event.GetViewId());
    m_recentViews.push_front(event.GetViewId());
    PruneViews();
    if (const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>()) {
        VARIANT_BOOL done = VARIANT_FALSE;
        access->CancelParameterReads(_bstr_t(m_progId.c_str()), VARIANT_FALSE, &done);
    }
    StopCyclicTimer();
    m_noRefresh = false;
    // The new view's values are read anew: the line says nothing of them until their reads end.
    m_readsAwaited.clear();
    m_readsAskedAgain.clear();
    m_unreadEnded.clear();
    SayWhatWasRead();
    // The user level or the data-set lock may have changed while the view was hidden.
    if (IApplicationView* view = m_controller ? m_controller->GetView(event.GetViewId()) : nullptr)
        view->RefreshControlsEnabled();
    m_consistencyProxy.SetReturnViewId(event.GetViewId());
    return true;
}

void CEditModel::RestartCyclicTimer()
{
    if (!m_timerView) return;
    m_timerView->KillTimer(kCyclicTimer);
    m_timerView->SetTimer(m_cyclicInterval, kCyclicTimer);
}

void CEditModel::StopCyclicTimer()
{
    if (m_timerView) m_timerView->KillTimer(kCyclicTimer);
}

void CEditModel::OnTimer(unsigned int timerId)
{
    if (timerId == kStatusTextTimer) {
        // The upload's word waits for the view's reads the control still awaits: the timer ticks
        // on until they have ended.
        if (m_readClaim && m_claimUnderWay && !m_readsAwaited.empty()) return;
        m_readClaim = false;
        m_claimUnderWay = false;
        m_saidUnread = false;
        if (IStatusArea* status = m_controller ? m_controller->GetStatusArea() : nullptr) status->SetFreeText(L"");
        if (m_timerView) m_timerView->KillTimer(kStatusTextTimer);
        // Values the view shows unread are still said.
        SayWhatWasRead();
        return;
    }
    if (timerId != kCyclicTimer) return;
    // The device is busy with the consistency upload; its end refreshes the view anyway.
    if (m_consistencyProxy.GetState() != CConsistencyUploaderProxy::Idle) return;
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) return;
    // The DTM asks the device for a parameter once until the control's reads are cancelled: each
    // round starts afresh, and a round the device has not finished does not pile up. The cancel
    // also drops the view's own reads a slow device has not served yet: asked for again first,
    // or their values would stay unread until the view is shown anew.
    std::vector<unsigned long> reads = UnservedViewReads();
    reads.insert(reads.end(), m_refreshing.begin(), m_refreshing.end());
    VARIANT_BOOL done = VARIANT_FALSE;
    access->CancelParameterReads(_bstr_t(m_progId.c_str()), VARIANT_FALSE, &done);
    RequestReads(*access, reads);
}

std::vector<unsigned long> CEditModel::UnservedViewReads() const
{
    std::vector<unsigned long> reads;
    // A value whose write is under way is read once the write has ended.
    for (const auto& [id, refusals] : m_readsAwaited)
        if (std::find(m_refreshing.begin(), m_refreshing.end(), id) == m_refreshing.end() &&
            !m_writesUnderWay.contains(id))
            reads.push_back(id);
    return reads;
}
