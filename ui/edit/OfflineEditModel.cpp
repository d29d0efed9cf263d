#include "ui/edit/OfflineEditModel.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <utility>

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "dtm/interfaces/NotificationIds.h"
#include "platform/com/ComError.h"
#include "ui/controls/Choice.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/IActionArea.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/IIdentificationArea.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IToolbarArea.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/NavigationArea.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Edit-session requests: open the session, cancel what runs, commit or discard the working copy.
constexpr LONG kOpenSession = 0;
constexpr LONG kCancelSession = 1;
constexpr LONG kCommit = 2;
constexpr LONG kDiscard = 3;
// View states of the navigation: valid modifications only; invalid and valid ones.
constexpr int kValidModifications = 3;
constexpr int kInvalidModifications = 7;
// The icon of the resource library shown for state 7, and the control library's print icon.
constexpr int kInvalidStateIcon = 30;
constexpr int kPrintIcon = 202;
// The DTM's print of the offline user interface.
constexpr int kOfflinePrint = 2;
// A view in this state holds an error: the method page's OK button is off.
constexpr int kErrorState = 4;
// The status area's data targets.
constexpr int kDataSetTarget = 0;
constexpr int kDataSetLockedTarget = 1;
constexpr double kNavigationShare = 0.25;
constexpr std::size_t kViewsKept = 5;

constexpr wchar_t kTitle[] = L"OFFLINEUI_MSGBOX_TITLE";
constexpr wchar_t kObserver[] = L"observer";

void Check(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
}

// A notice whose work fails leaves the control as it was.
template <class Work>
void Quietly(const Work& work)
{
    try {
        work();
    } catch (...) {
    }
}

std::wstring Take(BSTR text) { return _bstr_t(text, false).str(); }

// A parameter control's tag is the parameter id in decimal digits and nothing else.
unsigned long ParameterIdOf(const std::wstring& tag)
{
    if (tag.empty() || !std::all_of(tag.begin(), tag.end(), [](wchar_t c) { return std::iswdigit(c) != 0; }))
        throw std::runtime_error("not a parameter id");
    return StringToULong(tag, 10);
}

// Window updates of the views' parent stay locked until the rebuild is over, however it ends.
class WindowUpdateLock {
public:
    explicit WindowUpdateLock(HWND window) { LockWindowUpdate(window); }
    ~WindowUpdateLock() { LockWindowUpdate(nullptr); }
    WindowUpdateLock(const WindowUpdateLock&) = delete;
    WindowUpdateLock& operator=(const WindowUpdateLock&) = delete;
};

}  // namespace

ComPtr<IParameterAccess> COfflineEditModel::RequireParameterAccess() const
{
    ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) _com_issue_error(E_POINTER);
    return access;
}

std::wstring COfflineEditModel::Text(const wchar_t* key) const
{
    return m_textProvider ? m_textProvider->GetTextByName(key) : std::wstring(key);
}

void COfflineEditModel::SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm,
                                   const std::wstring& invokeId, const std::wstring& progId)
{
    CEditModelBase2::SetContext(controller, textProvider, dtm, invokeId, progId);
    m_dtm = dtm;
}

// --- start and end

void COfflineEditModel::Init()
{
    m_dataSetId = kOfflineDataSet;
    m_methodProxy.Init(m_controller, m_dtm.get(), this);
    m_methodProxy.SetProgId(m_progId);
    if (!m_controller) return;
    if (const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>()) {
        m_descriptionFactory = std::make_unique<CParameterDescriptionFactory>(access.get());
        m_controller->SetCustomControlFactory(&m_customControlFactory);
        if (INavigationArea* navigation = m_controller->GetNavigationArea()) {
            navigation->SetIconMode(1);
            navigation->AddStateIcon(kInvalidModifications, kInvalidStateIcon);
        }
        RebuildUserInterface();
        ManageEditSession(kOpenSession);
    }
    CreatePrintButton();
    m_controller->OnViewStateChanged(m_controller->GetActiveViewId());
    m_controller->HideNavigationArea(true);
}

void COfflineEditModel::Detach()
{
    CancelMethod();
    if (const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>()) {
        VARIANT_BOOL done = VARIANT_FALSE;
        access->ManageEditSession(m_dataSetId, kCancelSession, _bstr_t(L""), &done);
    }
    if (m_controller && m_controller->GetCustomControlFactory() == &m_customControlFactory)
        m_controller->SetCustomControlFactory(nullptr);
    m_descriptionFactory.reset();
    m_methodProxy.Release();
    m_dtm = nullptr;
    CEditModelBase2::Detach();
}

void COfflineEditModel::SetUserLevel(const std::wstring& userLevel)
{
    CEditModelBase2::SetUserLevel(userLevel);
    if (userLevel != kObserver || !m_controller) return;
    if (IActionArea* actions = m_controller->GetActionArea()) {
        actions->EnableAction(kApplyAction, false);
        actions->EnableAction(kOkAction, false);
    }
}

// --- building

void COfflineEditModel::CreatePrintButton()
{
    IToolbarArea* toolbar = m_controller->GetToolbarArea();
    if (!toolbar) return;
    auto icon =
        static_cast<HICON>(LoadImageW(GetControlModuleInstance(), MAKEINTRESOURCEW(kPrintIcon), IMAGE_ICON, 16, 16, 0));
    toolbar->AddIconButton(kPrintAction, icon, 2, Text(L"TOOLBAR_PRINT_UI"));
    if (icon) DestroyIcon(icon);
}

void COfflineEditModel::CreateActionButtons()
{
    IActionArea* actions = m_controller->GetActionArea();
    if (!actions) return;
    actions->AddActionAutoSize(kOkAction, Text(L"BUTTON_LABEL_OK"), 0, false);
    actions->AddActionAutoSize(kCancelAction, Text(L"BUTTON_LABEL_CANCEL"), 0, false);
    actions->AddActionAutoSize(kApplyAction, Text(L"BUTTON_LABEL_APPLY"), 0, false);
    actions->EnableAction(kApplyAction, false);
    actions->EnableAction(kOkAction, false);
}

void COfflineEditModel::FillIdentification()
{
    IIdentificationArea* area = m_controller->GetIdentificationArea();
    if (!area) return;
    using Setter = void (IIdentificationArea::*)(const std::wstring&);
    const std::pair<const wchar_t*, Setter> properties[] = {
        {L"CompanyLogoPath", &IIdentificationArea::SetCompanyLogoFile},
        {L"DeviceImagePath", &IIdentificationArea::SetDevicePictureFile},
        {L"DeviceCategory", &IIdentificationArea::SetSecondLine},
        {L"Manufacturer", &IIdentificationArea::SetThirdLine},
        {L"CompanyHomePageURL", &IIdentificationArea::SetCompanyLogoLink},
    };
    for (const auto& [name, set] : properties) {
        _variant_t value;
        _variant_t text;
        if (!m_baseServices || FAILED(m_baseServices->GetItem(_bstr_t(name), &value))) continue;
        if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) continue;
        (area->*set)(text.bstrVal ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : std::wstring());
    }
    area->SetController(m_controller);
}

void COfflineEditModel::RebuildUserInterface()
{
    if (!m_controller) return;
    if (m_methodProxy.IsRunning()) {
        // Replayed by the method proxy when the method ends.
        m_methodProxy.OnUpdateUI(NotificationId::ParameterValueChanged, L"");
        return;
    }
    const WindowUpdateLock lock(m_controller->GetViewParentWindow());
    try {
        CreateActionButtons();
        if (IStatusArea* status = m_controller->GetStatusArea())
            status->SetDataTarget(m_controller->IsDataSetLocked() ? kDataSetTarget : kDataSetLockedTarget);
        FillIdentification();
        m_currentViewId = m_controller->GetActiveViewId();
        m_controller->RemoveAllViews();
        LoadLayoutAndNavigation();
        INavigationArea* navigation = m_controller->GetNavigationArea();
        if (navigation && navigation->FindItem(m_currentViewId)) {
            m_controller->ActivateView(m_currentViewId);
            GoToView(m_currentViewId);
        } else if (const TreeItemInfo* root = navigation ? navigation->FindEntryByTag(L"RootItem") : nullptr) {
            m_controller->ActivateView(root->viewId);
        }
        m_controller->SetSplitterRatio(kNavigationShare);
    } catch (...) {
        // A rebuild that fails leaves what it got to; the user can still close or cancel.
    }
}

void COfflineEditModel::LoadLayoutAndNavigation()
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) return;
    BSTR layout = nullptr;
    Check(access->GetLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, &layout));
    const XmlDocument document = CreateXmlDocument(Take(layout));
    if (!document) _com_issue_error(E_POINTER);
    m_controller->LoadLayout(document.xml());
    ReadViewStates();
    if (INavigationArea* navigation = m_controller->GetNavigationArea()) navigation->ExpandAll();
}

void COfflineEditModel::ReadViewStates()
{
    if (!m_baseServices || !m_controller) return;
    _variant_t states;
    _variant_t text;
    if (SUCCEEDED(m_baseServices->GetItem(_bstr_t(L"OfflineUIIcons"), &states)) &&
        SUCCEEDED(VariantChangeType(&text, &states, 0, VT_BSTR)))
        ShowViewStates(text.bstrVal ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : std::wstring());
}

// The view states reach only the control's own navigation tree, which shows them as icons.
void COfflineEditModel::ShowViewStates(const std::wstring& document)
{
    auto* navigation = dynamic_cast<CNavigationArea*>(m_controller->GetNavigationArea());
    if (!navigation) return;
    navigation->UpdateViewStates(document);
    m_viewStatesDue = false;
    OnViewStateChanged(m_currentViewId);
}

void COfflineEditModel::GoToView(int viewId)
{
    const ComPtr<IParameterAccess> access = RequireParameterAccess();
    BSTR layout = nullptr;
    Check(access->GetControlLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, viewId, &layout));
    const std::wstring text = Take(layout);
    if (const XmlDocument document = CreateXmlDocument(text)) {
        m_controller->LoadLayout(text);
        const std::wstring path = L"//GenericView[@viewId='" + IntToString(viewId) + L"']";
        if (document.documentElement().selectSingleNode(_bstr_t(path.c_str())))
            m_controller->ActivateView(viewId);
        else if (INavigationArea* navigation = m_controller->GetNavigationArea())
            navigation->ExpandAll();
    }
    RefreshView(m_controller->GetActiveViewId());
}

void COfflineEditModel::ReloadLayout()
{
    const ComPtr<IParameterAccess> access = RequireParameterAccess();
    if (!m_controller) return;
    const int viewId = m_controller->GetActiveViewId();
    BSTR layout = nullptr;
    Check(access->GetControlLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, viewId, &layout));
    m_controller->LoadLayout(Take(layout));
    m_controller->ActivateView(viewId);
    RefreshView(m_controller->GetActiveViewId());
}

// The data set's values as they stand in the working copy; nothing is read from the device.
void COfflineEditModel::RefreshView(int viewId)
{
    IApplicationView* view = m_controller ? m_controller->GetView(viewId) : nullptr;
    if (!view) return;
    const std::wstring list = view->GetListOfControls();
    const ComPtr<IParameterAccess> access = RequireParameterAccess();
    BSTR data = nullptr;
    Check(access->GetViewData(m_dataSetId, _bstr_t(list.c_str()), &data));
    m_controller->SetViewDataText(viewId, Take(data));
}

// --- events

bool COfflineEditModel::OnUIEvent(CUIEventBase& event)
{
    try {
        if (m_methodProxy.OnUIEvent(event)) return true;
    } catch (const _com_error&) {
        // The page's answer did not reach the DTM: the page stays for another try.
        return true;
    }
    const bool handled = CEditModelBase2::OnUIEvent(event);
    if (handled && event.GetType() != UIEventType::ViewRequest && m_controller) {
        try {
            RefreshView(m_controller->GetActiveViewId());
        } catch (...) {
            // The view keeps what it shows; the next activation reads it again.
        }
    }
    return handled;
}

bool COfflineEditModel::OnViewActivated(CViewActivatedEvent& event)
{
    m_previousViewId = m_currentViewId;
    m_currentViewId = event.GetViewId();
    std::erase(m_recentViews, m_currentViewId);
    m_recentViews.push_front(m_currentViewId);
    PruneViews();
    return true;
}

// Keeps the five most recently shown views once the budget is spent, so that a user who walks
// through many pages does not hold the windows of all of them.
void COfflineEditModel::PruneViews()
{
    // As online, the window system's object quotas cannot be read here and never count as low.
    if (m_recentViews.size() < kViewBudget || !m_controller) return;
    while (m_recentViews.size() > kViewsKept) {
        m_controller->RemoveView(m_recentViews.back());
        m_recentViews.pop_back();
    }
}

bool COfflineEditModel::OnViewRequest(CViewRequestEvent& event)
{
    if (!m_controller || m_controller->GetView(event.GetViewId())) return true;
    try {
        const ComPtr<IParameterAccess> access = RequireParameterAccess();
        BSTR layout = nullptr;
        Check(access->GetControlLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, event.GetViewId(), &layout));
        m_controller->LoadLayout(Take(layout));
    } catch (...) {
        // The view is not built; the controller then shows none for it.
    }
    return true;
}

// The common road of an entered value: its precondition, the parameter id from the tag, then the
// working copy. Any failure on the way leaves the working copy as it was.
template <class Event>
bool COfflineEditModel::SetValue(Event& event, bool precondition, const std::wstring& value)
{
    if (!precondition) return true;
    try {
        const unsigned long id = ParameterIdOf(event.GetTag());
        const ComPtr<IParameterAccess> access = RequireParameterAccess();
        BSTR answer = nullptr;
        Check(access->SetEngineeringValue(m_dataSetId, static_cast<LONG>(id), _bstr_t(value.c_str()), &answer));
        m_viewStatesDue = true;
        if (const std::wstring message = Take(answer); !message.empty()) event.SetEditError(message);
    } catch (...) {
        // Dropped: the view is read again and shows the value the data set holds.
    }
    return true;
}

bool COfflineEditModel::OnTextDataSet(CTextDataSetEvent& event)
{
    SetValue(event, event.IsValid(), event.GetText());
    try {
        RefreshView(m_previousViewId);
    } catch (...) {
    }
    return true;
}

bool COfflineEditModel::OnGenericSet(CGenericSetEvent& event)
{
    return SetValue(event, event.IsValid(), event.GetText());
}

// The bits go as an unsigned number, so that the highest bit reads the same as online.
bool COfflineEditModel::OnBitEnumSet(CBitEnumSetEvent& event)
{
    return SetValue(event, event.IsValid(), UIntToString(static_cast<std::uint32_t>(event.GetValue())));
}

bool COfflineEditModel::OnComboBoxSet(CComboBoxSetEvent& event)
{
    const CChoice choice = event.GetChoice();
    return SetValue(event, !choice.IsEmpty(), choice.GetValue());
}

bool COfflineEditModel::OnOptionSet(COptionSetEvent& event)
{
    const CChoice choice = event.GetChoice();
    return SetValue(event, !choice.IsEmpty(), choice.GetValue());
}

// --- actions

bool COfflineEditModel::OnAction(CActionEvent& event)
{
    try {
        switch (event.GetActionId()) {
        case kOkAction:
            if (m_methodProxy.IsRunning()) {
                ShowMessage(L"OFFLINEUI_CANNOT_APPLY_CLOSE_UI");
                break;
            }
            ApplyModifications();
            RequestClose();
            break;
        case kCancelAction:
            // The working copy goes at once, so that nothing of it outlives the user's Cancel,
            // whether or not the frame then closes the control.
            if (DtmInterface<IParameterAccess>()) {
                ManageEditSession(kDiscard);
                ReadViewStates();
            }
            m_closeConfirmed = true;
            RequestClose();
            break;
        case kApplyAction:
            if (m_methodProxy.IsRunning())
                ShowMessage(L"OFFLINEUI_CANNOT_APPLY_DATA");
            else
                ApplyModifications();
            break;
        case kNavigationTreeAction:
            if (m_controller) m_controller->HideNavigationArea(event.GetButtonState() != 0);
            break;
        case kPrintAction:
            Print();
            event.SetButtonState(CActionEventImpl::kPlainButton);
            break;
        default: m_methodProxy.StartMethod(event.GetActionText()); break;
        }
    } catch (const _com_error&) {
        // A DTM that does not answer leaves the data set as it was; the buttons stay usable.
    }
    return true;
}

void COfflineEditModel::ApplyModifications()
{
    ManageEditSession(kCommit);
    RebuildUserInterface();
    if (m_controller) m_controller->OnViewStateChanged(m_controller->GetActiveViewId());
}

void COfflineEditModel::ManageEditSession(long request)
{
    const ComPtr<IParameterAccess> access = RequireParameterAccess();
    VARIANT_BOOL answer = VARIANT_FALSE;
    access->ManageEditSession(m_dataSetId, request, _bstr_t(L""), &answer);
}

void COfflineEditModel::RequestClose()
{
    RequestFrameClose();
}

void COfflineEditModel::Print()
{
    RequestFramePrint(kOfflinePrint);
}

// A method that cannot be cancelled ends with the control all the same.
void COfflineEditModel::CancelMethod()
{
    if (!m_methodProxy.IsRunning()) return;
    try {
        m_methodProxy.CancelMethod();
    } catch (const _com_error&) {
    }
}

void COfflineEditModel::ShowMessage(const wchar_t* textKey)
{
    const ComPtr<IUserInteraction> user = DtmInterface<IUserInteraction>();
    if (!user) return;
    ShowUserMessage(*user, MessageType::Information, Text(kTitle).c_str(), Text(textKey).c_str());
}

// --- button states

void COfflineEditModel::OnViewStateChanged(int viewId)
{
    CEditModelBase2::OnViewStateChanged(viewId);
    if (!m_controller) return;
    // The method proxy locked the buttons; its end gives them back.
    if (m_methodProxy.IsRunning()) {
        const IApplicationView* active = m_controller->GetView(m_controller->GetActiveViewId());
        if (active) m_methodProxy.EnableOkButton(active->GetState() != kErrorState);
        return;
    }
    if (m_transferRunning) {
        EnableButtons(false);
        return;
    }
    EnableButtons(true);
    INavigationArea* navigation = m_controller->GetNavigationArea();
    const bool enable = navigation && navigation->GetOverallState() == kValidModifications && m_userLevel != kObserver;
    if (IActionArea* actions = m_controller->GetActionArea()) {
        actions->EnableAction(kApplyAction, enable);
        actions->EnableAction(kOkAction, enable);
    }
}

void COfflineEditModel::EnableButtons(bool enable)
{
    if (IActionArea* actions = m_controller->GetActionArea()) actions->EnableAllActions(enable);
    if (IToolbarArea* toolbar = m_controller->GetToolbarArea()) toolbar->EnableButton(kPrintAction, enable);
}

void COfflineEditModel::SetTransferRunning(bool running)
{
    m_transferRunning = running;
    if (running && m_controller) EnableButtons(false);
}

// --- notifications

// The method proxy takes the pages and ends of device methods, and while a method runs also the
// DTM's rebuild, reload and parameter notices, which it replays at the method's end: rebuilding
// now would throw the method's page away.
bool COfflineEditModel::OfferToMethodProxy(int notificationId, const std::wstring& text)
{
    try {
        return m_methodProxy.OnUpdateUI(notificationId, text);
    } catch (...) {
        // A page that cannot be shown leaves the method view as it was.
        return true;
    }
}

void COfflineEditModel::OnUpdateUI(int notificationId, const std::wstring& text)
{
    const bool methodNotice = OfferToMethodProxy(notificationId, text);
    // A failure goes on to the notification intake, but only once the buttons show the state
    // the notice left: a failed reload after a download must not keep them disabled.
    std::exception_ptr failure;
    try {
        if (!methodNotice) HandleNotice(notificationId, text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_controller && (methodNotice || !m_transferRunning))
        m_controller->OnViewStateChanged(m_controller->GetActiveViewId());
    if (failure) std::rethrow_exception(failure);
}

void COfflineEditModel::HandleNotice(int notificationId, const std::wstring& text)
{
    switch (notificationId) {
    case NotificationId::StatusNotice: Quietly([&] { OnDTMInfo(text); }); break;
    case NotificationId::ReloadLayout: Quietly([&] { ReloadLayout(); }); break;
    case NotificationId::ParameterValueChanged:
        if (!m_transferRunning) RebuildUserInterface();
        break;
    case NotificationId::ViewStates:
        if (m_controller) ShowViewStates(text);
        break;
    case NotificationId::DownloadStarted:
    case NotificationId::UploadStarted: SetTransferRunning(true); break;
    case NotificationId::DownloadEnded:
        SetTransferRunning(false);
        if (!m_controller) break;
        // Removing the views now would take the method's page with them: the downloaded data
        // shows once the method has ended.
        if (m_methodProxy.IsRunning()) {
            RebuildUserInterface();
            break;
        }
        m_currentViewId = m_controller->GetActiveViewId();
        m_controller->RemoveAllViews();
        GoToView(m_currentViewId);
        break;
    case NotificationId::UploadEnded:
        SetTransferRunning(false);
        RebuildUserInterface();
        break;
    default: break;
    }
}

void COfflineEditModel::OnDTMInfo(const std::wstring& notice)
{
    const XmlDocument document = CreateXmlDocument(notice);
    if (!document || GetXmlNodeValue(document, L"/DTMInfo/@languageChanged", L"0") != L"1" || !m_controller) return;
    if (IActionArea* actions = m_controller->GetActionArea()) {
        actions->RemoveAction(kOkAction);
        actions->RemoveAction(kCancelAction);
        actions->RemoveAction(kApplyAction);
    }
    RebuildUserInterface();
}

// --- closing

bool COfflineEditModel::CanClose()
{
    if (m_methodProxy.IsRunning()) {
        ShowMessage(L"OFFLINEUI_CANNOT_CLOSE_UI");
        m_closeConfirmed = false;
        return false;
    }
    // What the user typed counts as entered: the question below sees it.
    const HWND typedInto = CommitTypedValue(m_dataSetId, kTitle);
    const bool answer = CloseWorkingCopy();
    if (!answer) GiveKeyboardBack(typedInto);
    return answer;
}

bool COfflineEditModel::CloseWorkingCopy()
{
    // A DTM without parameter access holds no working copy of this control to end.
    if (!DtmInterface<IParameterAccess>()) return true;
    if (m_closeConfirmed) {
        // Cancel discarded the working copy; what was entered since goes the same way.
        ManageEditSession(kDiscard);
        return true;
    }
    // The DTM's notice of the states a value just entered left is still on its way: they are read.
    if (m_viewStatesDue) Quietly([&] { ReadViewStates(); });
    INavigationArea* navigation = m_controller ? m_controller->GetNavigationArea() : nullptr;
    const int state = navigation ? navigation->GetOverallState() : 0;
    bool answer = true;
    if (state == kInvalidModifications)
        answer = CloseWithInvalidModifications();
    else if (state == kValidModifications)
        answer = CloseWithValidModifications();
    else
        ManageEditSession(kDiscard);
    m_closeConfirmed = false;
    return answer;
}

// Invalid values cannot be committed: the user may only throw all modifications away, with OK.
// A question that ended without a button (closed, or not shown) keeps the control open as Cancel
// does, where discarding would throw the user's modifications away unasked; the question about
// valid modifications treats it so too, and Cancel still closes at once.
bool COfflineEditModel::CloseWithInvalidModifications()
{
    // Without the DTM's user dialog the answer is No, and the close discards too: a working copy
    // left behind would keep the invalid values in the DTM after the control is gone, and the
    // next offline control would show them, and offer to commit the valid ones, as its own.
    const MessageAnswer answer = AskUser(L"OFFLINE_UI_CLOSE_WITH_INVALID_AND_VALID_MODIFICATIONS",
                                         MessageButtons::OkCancel, DefaultButton::Cancel);
    if (answer == MessageAnswer::Cancel || answer == MessageAnswer::NoButton) return RefuseClose();
    ManageEditSession(kDiscard);
    return true;
}

bool COfflineEditModel::CloseWithValidModifications()
{
    const MessageAnswer answer =
        AskUser(L"OFFLINE_UI_CLOSE_WITH_VALID_MODIFICATIONS", MessageButtons::YesNoCancel, DefaultButton::No);
    if (answer == MessageAnswer::Yes) {
        ManageEditSession(kCommit);
        return true;
    }
    if (answer == MessageAnswer::No) {
        ManageEditSession(kDiscard);
        return true;
    }
    return RefuseClose();
}

bool COfflineEditModel::RefuseClose()
{
    if (IActionArea* actions = m_controller ? m_controller->GetActionArea() : nullptr)
        actions->EnableAction(kCancelAction, true);
    return false;
}

// Without the DTM's user dialog nobody can be asked: the answer is No, which discards.
MessageAnswer COfflineEditModel::AskUser(const wchar_t* textKey, MessageButtons buttons, DefaultButton defaultButton)
{
    const ComPtr<IUserInteraction> user = DtmInterface<IUserInteraction>();
    if (!user) return MessageAnswer::No;
    MessageAnswer answer = MessageAnswer::NoButton;
    // A dialog that cannot be shown asks nobody either.
    if (FAILED(ShowUserQuestion(*user, MessageType::Question, Text(kTitle).c_str(), Text(textKey).c_str(), buttons,
                                defaultButton, answer)))
        return MessageAnswer::No;
    return answer;
}
