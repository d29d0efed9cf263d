#include "ui/shell/MethodProxy.h"

#include "dtm/interfaces/NotificationIds.h"
#include "platform/com/ComError.h"
#include "platform/ui/Dialogs.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/GenericApplicationView.h"
#include "ui/shell/IActionArea.h"
#include "ui/shell/INavigationArea.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

// The action area's and the toolbar's own buttons: never a page's answer.
constexpr int kOwnActions[] = {10, 11, 100, 200, 300};
// The view shown while the method has not sent its first page: none.
constexpr int kNoView = 0;
// While a page is shown its inputs may be edited; while its answer travels nothing may.
constexpr const wchar_t* kPageUserLevel = L"PlanningEngineer";
constexpr const wchar_t* kWaitingUserLevel = L"observer";

void Check(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
}

}  // namespace

void CMethodProxy::Init(IUIController* controller, IUnknown* dtm, CEditModelBase2* editModel)
{
    controller_ = controller;
    editModel_ = editModel;
    methods_ = nullptr;
    if (dtm) ComPtr<IUnknown>(dtm).As(methods_);
    running_ = false;
    editAction_ = false;
}

void CMethodProxy::Release()
{
    methods_ = nullptr;
    controller_ = nullptr;
    editModel_ = nullptr;
}

ComPtr<IMethodInteraction> CMethodProxy::Methods() const
{
    if (!methods_) _com_issue_error(E_POINTER);
    return methods_;
}

void CMethodProxy::StartMethod(const std::wstring& argument)
{
    if (running_) return;
    VARIANT_BOOL started = VARIANT_FALSE;
    Check(Methods()->StartMethod(_bstr_t(progId_.c_str()), _bstr_t(argument.c_str()), &started));
    if (started != VARIANT_TRUE) return;
    running_ = true;
    Lock();
    if (controller_) controller_->ActivateView(kNoView);
}

void CMethodProxy::LockUserInterface()
{
    if (running_ || editAction_) return;
    running_ = true;
    editAction_ = true;
    Lock();
}

void CMethodProxy::Lock()
{
    pending_ = FollowUp::None;
    pageLevel_.clear();
    if (!controller_) return;
    savedUserLevel_ = controller_->GetUserLevel();
    savedViewId_ = controller_->GetActiveViewId();
    const IApplicationView* view = controller_->GetView(savedViewId_);
    savedHelpId_ = view && IsWindow(view->GetWindow()) ? GetWindowContextHelpId(view->GetWindow()) : 0;
    if (INavigationArea* navigation = controller_->GetNavigationArea()) navigation->Enable(false);
    if (IActionArea* actions = controller_->GetActionArea()) actions->EnableAllActions(0);
    controller_->HideToolbarArea(true);
}

void CMethodProxy::CancelMethod()
{
    VARIANT_BOOL done = VARIANT_FALSE;
    Check(Methods()->CancelMethod(_bstr_t(L""), &done));
    running_ = false;
}

void CMethodProxy::RequestCancel()
{
    if (!running_) return;
    VARIANT_BOOL done = VARIANT_FALSE;
    Check(Methods()->CancelMethod(_bstr_t(L""), &done));
}

bool CMethodProxy::OnUpdateUI(int notificationId, const std::wstring& text)
{
    switch (notificationId) {
    case NotificationId::StatusNotice:
        if (running_) FollowUserLevel(text);
        return false;
    case NotificationId::ParameterNotice: return running_;
    case NotificationId::ReloadLayout:
        if (!running_) return false;
        if (pending_ != FollowUp::Rebuild) pending_ = FollowUp::ReloadLayout;
        return true;
    case NotificationId::ParameterValueChanged:
        if (!running_) return false;
        pending_ = FollowUp::Rebuild;
        return true;
    case NotificationId::MethodPage:
        if (running_) ShowMethodPage(text);
        return true;
    case NotificationId::EditActionPage:
        if (editAction_) ShowMethodPage(text);
        return true;
    case NotificationId::MethodEnded:
        if (running_ && !editAction_) EndOfMethod();
        return true;
    case NotificationId::EditActionFinished:
        if (running_ && editAction_) EndOfMethod();
        return true;
    default: return false;
    }
}

void CMethodProxy::ShowMethodPage(const std::wstring& page)
{
    page_ = CreateXmlDocument(page);
    if (!page_ || !running_ || !controller_) return;
    SetUserLevel(kPageUserLevel);
    SetXmlNodeValue(page_, L"//@viewId", std::to_wstring(kMethodViewId));
    const std::wstring xml = GetPageXml();
    controller_->LoadLayout(xml);
    IApplicationView* view = controller_->GetView(kMethodViewId);
    if (auto* generic = dynamic_cast<CGenericApplicationView*>(view); generic && IsWindow(generic->GetWindow()))
        SetWindowContextHelpId(generic->GetWindow(), savedHelpId_);
    controller_->SetViewDataText(kMethodViewId, xml);
    controller_->ActivateView(kMethodViewId);
    // The keyboard serves the page at once, given as the page's dialog gives it: an input's value
    // chosen whole, so that what is typed replaces it; Enter answers the page, Tab moves on.
    if (const HWND window = view && IsWindow(view->GetWindow()) ? view->GetWindow() : nullptr)
        SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FirstInputOrDefaultButton(window)), TRUE);
}

// The same steps end a method and an edit action.
void CMethodProxy::EndOfMethod()
{
    const bool wasEditAction = editAction_;
    running_ = false;
    editAction_ = false;
    if (!controller_) return;
    struct Ending {
        bool& flag;
        explicit Ending(bool& f) : flag(f) { flag = true; }
        ~Ending() { flag = false; }
    } ending(ending_);
    SetUserLevel(savedUserLevel_);
    pageLevel_.clear();
    if (INavigationArea* navigation = controller_->GetNavigationArea()) navigation->Enable(true);
    if (IActionArea* actions = controller_->GetActionArea()) actions->EnableAllActions(1);
    if (editModel_) editModel_->EnableToolbarActions(true);
    controller_->HideToolbarArea(false);
    if (wasEditAction) FocusView(savedViewId_);
    const FollowUp followUp = pending_;
    pending_ = FollowUp::None;
    if (editModel_ && followUp != FollowUp::None)
        editModel_->OnUpdateUI(
            followUp == FollowUp::Rebuild ? NotificationId::ParameterValueChanged : NotificationId::ReloadLayout, L"");
    controller_->ActivateView(savedViewId_);
    if (wasEditAction)
        FocusView(savedViewId_);
    else
        FocusAfterMethod();
}

// The controller has taken the user level of the DTM's notice already. A user changed while the
// method runs is the one the end gives the rights back to; the page keeps its own level until then.
void CMethodProxy::FollowUserLevel(const std::wstring& notice)
{
    const XmlDocument document = CreateXmlDocument(notice);
    const std::wstring level = document ? GetXmlNodeValue(document, L"//@userLevel", L"") : L"";
    if (level.empty() || !controller_) return;
    savedUserLevel_ = level;
    if (!pageLevel_.empty()) SetUserLevel(pageLevel_);
}

void CMethodProxy::SetUserLevel(const std::wstring& level)
{
    pageLevel_ = level;
    controller_->SetUserLevel(level);
    controller_->RefreshViews();
}

void CMethodProxy::FocusView(int viewId) const
{
    const IApplicationView* view = controller_ ? controller_->GetView(viewId) : nullptr;
    if (view && IsWindow(view->GetWindow())) SetFocus(view->GetWindow());
}

// After a method the keyboard is where one more Enter starts nothing unasked: not on a method's
// button, which the view's own focus rule would pick where it comes first, but on the view's first
// input; in a view of buttons only, on the navigation tree, at the view's line.
void CMethodProxy::FocusAfterMethod() const
{
    const IApplicationView* view = controller_->GetView(savedViewId_);
    const HWND page = view && IsWindow(view->GetWindow()) ? view->GetWindow() : nullptr;
    if (const HWND input = page ? FirstInput(page) : nullptr) {
        SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(input), TRUE);
        return;
    }
    const INavigationArea* navigation = controller_->GetNavigationArea();
    const HWND tree = navigation ? navigation->GetWindow() : nullptr;
    if (tree && IsWindowVisible(tree) && IsWindowEnabled(tree))
        SetFocus(tree);
    else
        FocusView(savedViewId_);
}

bool CMethodProxy::OnUIEvent(CUIEventBase& event)
{
    // A rebuild can leave the method view's id as the active one after the method has ended; a
    // button pressed then belongs to the user's view, not to a page.
    if (!running_ || !controller_ || controller_->GetActiveViewId() != kMethodViewId) return false;
    switch (event.GetType()) {
    case UIEventType::ViewActivated: return static_cast<CViewActivatedEvent&>(event).GetViewId() == kMethodViewId;
    case UIEventType::ComboBoxSet: {
        const auto& combo = static_cast<CComboBoxSetEvent&>(event);
        const CChoice choice = combo.GetChoice();
        if (choice.IsEmpty()) return false;
        SetPageValue(combo.GetTag(), choice.GetValue());
        return true;
    }
    case UIEventType::TextDataSet: {
        const auto& text = static_cast<CTextDataSetEvent&>(event);
        if (text.IsValid()) SetPageValue(text.GetTag(), text.GetText());
        return true;
    }
    case UIEventType::BitEnumSet: {
        const auto& bits = static_cast<CBitEnumSetEvent&>(event);
        SetPageValue(bits.GetTag(), std::to_wstring(bits.GetValue()));
        return true;
    }
    case UIEventType::GenericSet: {
        const auto& generic = static_cast<CGenericSetEvent&>(event);
        SetPageValue(generic.GetTag(), generic.GetText());
        return true;
    }
    case UIEventType::Action: {
        const auto& action = static_cast<CActionEvent&>(event);
        for (const int own : kOwnActions)
            if (action.GetActionId() == own) return false;
        return OnPageButton(action.GetActionText());
    }
    default: return false;
    }
}

// The page goes back with the pressed button; until the next page arrives nothing is editable.
bool CMethodProxy::OnPageButton(const std::wstring& actionText)
{
    const ComPtr<IMethodInteraction> methods = Methods();
    SetUserLevel(kWaitingUserLevel);
    // A page whose answer carries no button yet gets one: without it the DTM could not tell
    // which button was pressed.
    if (page_ && !SetXmlNodeValue(page_, L"//@clicked", actionText))
        SetXmlAttributeValue(page_, L"//Response", L"clicked", actionText);
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = methods->SendMethodResponse(_bstr_t(GetPageXml().c_str()), &done);
    // An answer the DTM did not take leaves the page editable for another try.
    if (FAILED(hr)) SetUserLevel(kPageUserLevel);
    Check(hr);
    return true;
}

void CMethodProxy::SetPageValue(const std::wstring& tag, const std::wstring& value)
{
    // The tag goes into the selection quoted: a tag holding the quote itself finds no node.
    if (!page_ || tag.find(L'\'') != std::wstring::npos) return;
    SetXmlNodeValue(page_, L"//Value[@tag='" + tag + L"']/@value", value);
}

void CMethodProxy::EnableOkButton(bool enabled)
{
    if (!controller_) return;
    controller_->SetViewDataText(
        kMethodViewId, enabled ? L"<ControlData tag='ok' enabled='1'/>" : L"<ControlData tag='ok' enabled='0'/>");
}

std::wstring CMethodProxy::GetPageXml() const { return page_ ? page_.documentElement().xml() : L""; }
