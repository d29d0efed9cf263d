/*
 * Holds the views and hosted dialogs by id and links them with the shell's areas, the splitter and
 * the edit model. Events go to the edit model through DispatchEvent, notifications go out to
 * areas, model, views and dialogs through OnUpdateUI, and ActivateView puts a view into the right
 * pane. The flags m_busy and m_changingView mark work in progress, so that the end is reported
 * once, after nested calls are done. The controller owns the views and dialogs, but the areas are
 * plain pointers that can be null.
 */
#include "ui/shell/UIController.h"

#include <vector>

#include "dtm/interfaces/NotificationIds.h"
#include "ui/edit/IUIEditModel.h"
#include "ui/shell/ActionArea.h"
#include "ui/shell/DialogMessageHook.h"
#include "ui/shell/FdtSplitterWindow.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/IHostedDialog.h"
#include "ui/shell/IdentificationArea.h"
#include "ui/shell/LayoutDescriptionParser.h"
#include "ui/shell/NavigationArea.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/ToolbarArea.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

// The dialog message hook's slot of the active view.
constexpr int kActiveViewSlot = 1;

}  // namespace

bool CUIController::DispatchEvent(CUIEventBase& event)
{
    bool handled = false;
    try {
        // The flag's scope is the try block, so it is back before TellWhenIdle looks at it, on the
        // normal way and in the catch alike.
        CAutoFlag busy(&m_busy);
        handled = m_editModel ? m_editModel->OnUIEvent(event) : false;
    } catch (...) {
        TellWhenIdle();
        throw;
    }
    TellWhenIdle();
    return handled;
}

// Only the outermost dispatch or change of view tells the control, once its flag is back.
void CUIController::TellWhenIdle() const
{
    if (!m_busy && !m_changingView && m_dispatchEnded) m_dispatchEnded();
}

void CUIController::ActivateView(int viewId)
{
    if (!m_splitter) return;
    // Declared before the flag below and therefore destroyed after it, so each return from here on
    // tells the control with m_changingView already restored.
    struct Ended {
        const CUIController& controller;
        ~Ended() { controller.TellWhenIdle(); }
    } ended{*this};
    CAutoFlag changing(&m_changingView);
    // Views can be made on demand: the edit model is asked for the missing one and may add it
    // during the call, so the map is searched again afterwards.
    if (!GetView(viewId)) {
        if (m_editModel) {
            CViewRequestEventImpl request(viewId);
            m_editModel->OnUIEvent(request);
        }
        if (!GetView(viewId)) return;
    }
    IApplicationView* view = GetView(viewId);
    HWND window = view->GetWindow();
    // The view shown, asked again, stays on show: hiding it would take the keyboard from the
    // field the person types in.
    if (HWND shown = m_splitter->GetSplitterPane(SPLIT_PANE_RIGHT)) {
        // The old view is deactivated even when it is the one asked for; Activate below then wakes
        // it again.
        if (IApplicationView* old = FindViewByWindow(shown)) old->Deactivate();
        if (shown != window) ShowWindow(shown, SW_HIDE);
    }
    if (!IsWindow(window)) return;
    m_splitter->SetSplitterPane(SPLIT_PANE_RIGHT, window);
    m_splitter->UpdateSplitterLayout();
    ShowWindow(window, SW_SHOW);
    if (m_hook) m_hook->Install(kActiveViewSlot, window);
    m_activeViewId = viewId;
    view->Activate();
    CViewActivatedEventImpl activated(viewId);
    // This dispatch ends while m_changingView is still set, so it stays silent and the guard above
    // reports once for the whole change.
    DispatchEvent(activated);
}

void CUIController::SetViewData(int viewId, const std::wstring& text)
{
    if (IApplicationView* view = GetView(viewId)) view->UpdateFromViewData(text);
}

void CUIController::LoadLayout(const std::wstring& layout)
{
    // Without a navigation area there is nothing to build into.
    if (layout.empty() || !m_navigationArea) return;
    CLayoutDescriptionParser parser;
    parser.Init(GetViewParentWindow(), this, m_navigationArea, m_textProvider);
    parser.Parse(layout);
}

bool CUIController::AddView(int viewId, std::unique_ptr<IApplicationView>& view)
{
    // On false the caller's pointer is untouched and still owns the view; on success it is left
    // empty. AddDialog works the same way.
    if (m_views.contains(viewId)) return false;
    m_views[viewId] = std::move(view);
    return true;
}

bool CUIController::AddDialog(int dialogId, std::unique_ptr<IHostedDialog>& dialog)
{
    if (m_dialogs.contains(dialogId)) return false;
    m_dialogs[dialogId] = std::move(dialog);
    return true;
}

HWND CUIController::GetViewParentWindow() const { return m_splitter ? m_splitter->m_hWnd : nullptr; }

void CUIController::RemoveAllViews()
{
    // The map is emptied before any window is destroyed, so a call that comes back during the
    // destruction finds no view that is already half gone.
    ViewMap views = std::move(m_views);
    m_views.clear();
    for (auto& [id, view] : views) DestroyView(std::move(view));
}

void CUIController::DestroyView(std::unique_ptr<IApplicationView> view)
{
    if (!view) return;
    // DestroyWindow takes child windows with it, so hosted dialogs are detached first. The view
    // object itself lives until this function returns and can still receive its window's last
    // messages.
    view->DetachHostedDialogs();
    if (HWND window = view->GetWindow(); IsWindow(window)) DestroyWindow(window);
}

void CUIController::RemoveView(int viewId)
{
    const auto it = m_views.find(viewId);
    if (it == m_views.end()) return;
    std::unique_ptr<IApplicationView> view = std::move(it->second);
    // Out of the map first, for the same reason as in RemoveAllViews.
    m_views.erase(it);
    DestroyView(std::move(view));
}

IIdentificationArea* CUIController::GetIdentificationArea() const { return m_identificationArea; }
IActionArea* CUIController::GetActionArea() const { return m_actionArea; }
IStatusArea* CUIController::GetStatusArea() const { return m_statusArea; }
IToolbarArea* CUIController::GetToolbarArea() const { return m_toolbarArea; }
INavigationArea* CUIController::GetNavigationArea() const { return m_navigationArea; }

IApplicationView* CUIController::GetView(int viewId) const
{
    const auto it = m_views.find(viewId);
    return it != m_views.end() ? it->second.get() : nullptr;
}

IHostedDialog* CUIController::GetDialog(int dialogId) const
{
    const auto it = m_dialogs.find(dialogId);
    return it != m_dialogs.end() ? it->second.get() : nullptr;
}

void CUIController::PostSizeToControl() const
{
    HWND splitter = GetViewParentWindow();
    // Posted rather than sent, so the control lays itself out after the current message is done.
    // The zeros carry no size.
    if (HWND control = splitter ? GetParent(splitter) : nullptr) PostMessageW(control, WM_SIZE, 0, 0);
}

void CUIController::HideActionArea(bool hide)
{
    if (!m_actionArea) return;
    if (HWND window = m_actionArea->GetWindow()) ShowWindow(window, hide ? SW_HIDE : SW_SHOW);
    m_actionArea->SetVisible(!hide);
    PostSizeToControl();
}

void CUIController::HideToolbarArea(bool hide)
{
    if (!m_toolbarArea) return;
    // Changes the flag alone and does not touch the window, unlike HideActionArea.
    m_toolbarArea->SetVisible(!hide);
    PostSizeToControl();
}

void CUIController::HideStatusArea(bool hide)
{
    if (!m_statusArea) return;
    m_statusArea->SetVisible(!hide);
    PostSizeToControl();
}

void CUIController::HideIdentificationArea(bool hide)
{
    if (!m_identificationArea) return;
    m_identificationArea->Show(!hide);
    // The message goes to the parent of the area's own window, so this works without a splitter.
    if (HWND parent = GetParent(m_identificationArea->GetWindow())) PostMessageW(parent, WM_SIZE, 0, 0);
}

void CUIController::HideNavigationArea(bool hide)
{
    if (!m_editModel || !m_splitter) return;
    if (hide) {
        HWND right = m_splitter->GetSplitterPane(SPLIT_PANE_RIGHT);
        // The right pane is about to stand alone, so it must not stay hidden.
        if (right && !IsWindowVisible(right)) ShowWindow(right, SW_SHOW);
        if (HWND left = m_splitter->GetSplitterPane(SPLIT_PANE_LEFT)) ShowWindow(left, SW_HIDE);
        m_splitter->SetDefaultActivePane(SPLIT_PANE_RIGHT);
        m_splitter->SetSinglePaneMode(SPLIT_PANE_RIGHT);
    } else if (const int single = m_splitter->GetSinglePaneMode(); single != SPLIT_PANE_NONE) {
        // The panes are numbered 0 for left and 1 for right: with the right one alone, 1 - 1 gives
        // 0, and the left pane is shown again. This happens before single-pane mode ends, so both
        // are visible for the new layout.
        if (HWND other = m_splitter->GetSplitterPane(1 - single)) ShowWindow(other, SW_SHOW);
        m_splitter->SetSinglePaneMode(SPLIT_PANE_NONE);
    }
    m_splitter->UpdateSplitterLayout();
}

bool CUIController::IsNavigationAreaHidden() const
{
    return m_splitter && m_splitter->GetSinglePaneMode() == SPLIT_PANE_RIGHT;
}

void CUIController::ShowHelp(int viewId, unsigned long helpContextId)
{
    if (m_editModel) m_editModel->ShowHelp(viewId, helpContextId);
}

void CUIController::SetUserLevel(const std::wstring& userLevel)
{
    // An unchanged level is dropped here, which spares the views a refresh at each repeated status
    // notice.
    if (userLevel == m_userLevel) return;
    m_userLevel = userLevel;
    RefreshViews();
}

// Without an edit model, editing counts as allowed.
bool CUIController::IsEditAllowed() const { return m_editModel ? m_editModel->IsEditAllowed() : true; }

void CUIController::RefreshViews()
{
    for (auto& [id, view] : m_views) view->RefreshControlsEnabled();
}

void CUIController::OnViewStateChanged(int viewId)
{
    if (m_navigationArea) m_navigationArea->RefreshItemState(viewId);
    if (m_editModel) m_editModel->OnViewStateChanged(viewId);
}

void CUIController::DestroyDialog(std::unique_ptr<IHostedDialog> dialog)
{
    if (!dialog) return;
    if (HWND window = dialog->GetWindow(); IsWindow(window)) DestroyWindow(window);
}

IApplicationView* CUIController::FindViewByWindow(HWND window) const
{
    for (const auto& [id, view] : m_views)
        if (view->GetWindow() == window) return view.get();
    return nullptr;
}

// Tears down dialogs before the views that may host them. Each entry leaves its map before it is
// touched, so the loops move on even when one throws, and the swallowed exception does not keep
// the others from being destroyed. The area and model pointers are cleared last, so they are still
// there for calls made while the windows go.
void CUIController::DetachAll()
{
    if (m_hook) m_hook->Remove(kActiveViewSlot);
    while (!m_dialogs.empty()) {
        std::unique_ptr<IHostedDialog> dialog = std::move(m_dialogs.begin()->second);
        m_dialogs.erase(m_dialogs.begin());
        try {
            if (dialog->IsActive()) dialog->Deactivate();
            DestroyDialog(std::move(dialog));
        } catch (...) {
        }
    }
    while (!m_views.empty()) {
        std::unique_ptr<IApplicationView> view = std::move(m_views.begin()->second);
        m_views.erase(m_views.begin());
        try {
            if (view->IsActive()) view->Deactivate();
            DestroyView(std::move(view));
        } catch (...) {
        }
    }
    m_splitter = nullptr;
    m_actionArea = nullptr;
    m_identificationArea = nullptr;
    m_statusArea = nullptr;
    m_toolbarArea = nullptr;
    m_editModel = nullptr;
}

void CUIController::ReadStatusNotice(const std::wstring& text)
{
    // A notice that does not parse raises here (the null document), so nobody sees it.
    const XmlDocument notice = CreateXmlDocument(text);
    // Each attribute is optional, and a missing or empty one leaves the earlier value standing.
    // Any other text than "1" switches the private dialog off.
    if (const std::wstring v = GetXmlNodeValue(notice, L"//@isPrivateDialogEnabled", L""); !v.empty())
        m_privateDialogEnabled = v == L"1";
    if (const std::wstring v = GetXmlNodeValue(notice, L"//@userLevel", L""); !v.empty()) SetUserLevel(v);
    if (const std::wstring v = GetXmlNodeValue(notice, L"//@state", L""); !v.empty())
        m_communicationState = CStatusArea::ConnectionStateFromText(v);
}

void CUIController::OnUpdateUI(int notificationId, const std::wstring& text)
{
    // Read before anyone is notified, so areas, model and views already meet the new user level
    // and connection state.
    if (notificationId == NotificationId::StatusNotice) ReadStatusNotice(text);
    const std::vector<IInternalUpdateUI*> areas{m_actionArea, m_identificationArea, m_statusArea, m_toolbarArea};
    for (IInternalUpdateUI* area : areas)
        if (area) area->OnUpdateUI(notificationId, text);
    if (m_editModel) m_editModel->OnUpdateUI(notificationId, text);
    // Either all views hear the notification or just the active one; after the active view has
    // been removed GetView gives null and none does. Dialogs are told in both cases.
    if (m_notifyAllViews) {
        for (auto& [id, view] : m_views) view->OnUpdateUI(notificationId, text);
    } else if (IApplicationView* active = GetView(m_activeViewId)) {
        active->OnUpdateUI(notificationId, text);
    }
    for (auto& [id, dialog] : m_dialogs) dialog->OnUpdateUI(notificationId, text);
}
