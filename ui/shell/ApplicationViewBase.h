// The scrollable view that holds the parameter controls of one view id: a child dialog with the
// scrolling support, the table of its controls by control id (owned), its layout manager
// (owned), its tooltip, the summary of its controls' states and the ListOfControls document
// that tells the DTM which parameters it shows.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/atl/DialogImpl.h"
#include "platform/atl/ScrollImpl.h"
#include "platform/ui/Tooltip.h"
#include "ui/controls/FdtButtonControl.h"
#include "ui/controls/FdtCustomDialogControl.h"
#include "ui/controls/IFdtControl.h"
#include "ui/controls/ILayoutItem.h"
#include "ui/shell/DialogMessageHook.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/ILayoutManager.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/MethodProxy.h"
#include "ui/shell/TooltipRelay.h"
#include "ui/shell/UIUtilities.h"

class ITextResource;

// What every view shares and does not depend on the view class.
namespace ApplicationViewDetail {

// The dialog template of a view: a child with the control-parent style, 230 by 131 dialog
// units of the "Tahoma" 8 font, without controls, hidden until the controller shows it.
DialogTemplate ViewTemplate(DWORD extraStyle);
// The view's tooltip, plain or balloon by the installed browser's major version.
HWND CreateViewTooltip(HWND view);
void SetTooltip(HWND tooltip, HWND window, const std::wstring& text);
void RemoveTooltip(HWND tooltip, HWND window);
// The ListOfControls document of the controls, in the table's order.
std::wstring ListOfControls(unsigned long viewId, const std::map<unsigned long, std::unique_ptr<IFdtControl>>& table);
// Each control takes the first ControlData whose tag is its own. Tags are compared in code, so
// a tag with an apostrophe or quote matches like any other.
void UpdateFromViewData(const std::wstring& viewData,
                        const std::map<unsigned long, std::unique_ptr<IFdtControl>>& table);
// The worst state kind and the tag of the first control that has it; kinds outside 1 to 5 count 0.
ViewSummarizedInfo Summarize(unsigned long viewId, const std::map<unsigned long, std::unique_ptr<IFdtControl>>& table);

}  // namespace ApplicationViewDetail

template <class T, int t_nIDD>
class CApplicationViewBase : public CAxDialogImpl<T>,
                             public CScrollImpl<T>,
                             public IApplicationView,
                             public IApplicationViewLayout {
public:
    enum { IDD = t_nIDD };
    using ControlTable = std::map<unsigned long, std::unique_ptr<IFdtControl>>;
    using Scroll = CScrollImpl<T>;
    // Byte size of the tooltip's tool records.
    static constexpr int kToolInfoSize = 44;

    CApplicationViewBase() { this->SetScrollExtendedStyle(SCRL_SCROLLCHILDREN | SCRL_ERASEBACKGROUND); }
    CApplicationViewBase(const CApplicationViewBase&) = delete;
    CApplicationViewBase& operator=(const CApplicationViewBase&) = delete;
    // The tooltip first (out of the relay while its handle is still its own), then the controls
    // (their windows with them) and the layout managers.
    ~CApplicationViewBase() override
    {
        if (m_tooltip) UnregisterTooltipRelay(m_tooltip);
        if (m_tooltip && ::IsWindow(m_tooltip)) ::DestroyWindow(m_tooltip);
        m_tooltip = nullptr;
        // A control that hosts a dialog goes too: nothing else holds it, and the dialog it shows
        // is the controller's, which outlives the control.
        m_controls.clear();
        m_layoutManager.reset();
        m_replacedManagers.clear();
        if (this->m_hWnd && ::IsWindow(this->m_hWnd)) ::DestroyWindow(this->m_hWnd);
    }

    static const DialogTemplate& GetDialogTemplate()
    {
        static const DialogTemplate dialog = ApplicationViewDetail::ViewTemplate(T::kExtraStyle);
        return dialog;
    }

    // --- the view class's own
    void SetViewId(unsigned long viewId) { m_viewId = viewId; }
    void SetTextProvider(ITextResource* textProvider) { m_textProvider = textProvider; }
    // Enters the control under its id (a second control with the id is not entered and stays
    // the caller's) and hands it to the layout manager; the control's SetViewId result, 0
    // without a control.
    int AddControl(std::unique_ptr<IFdtControl>& control)
    {
        if (!control) return 0;
        const auto id = static_cast<unsigned long>(control->GetControlId());
        if (m_controls.contains(id)) return 0;
        IFdtControl* added = (m_controls[id] = std::move(control)).get();
        if (m_layoutManager) {
            try {
                m_layoutManager->AddItem(dynamic_cast<ILayoutItem*>(added));
            } catch (...) {
            }
        }
        added->SetViewId(static_cast<int>(m_viewId));
        return 1;
    }
    const ControlTable& GetControls() const { return m_controls; }
    HWND GetTooltipWindow() const { return m_tooltip; }

    // --- IApplicationView
    unsigned long GetViewId() const override { return m_viewId; }
    HWND GetWindow() const override { return this->m_hWnd; }
    bool IsActive() const override { return m_active; }
    void Activate() override
    {
        if (m_active) return;
        for (auto& [id, control] : m_controls) {
            if (!control->HasHostedDialog()) continue;
            control->SetHostView(this);
            control->PlaceHostedDialog();
        }
        // Only once every hosted dialog has its place does one show.
        ForEachCustomDialog(&CFdtCustomDialogControl::OnViewActivated);
        m_active = true;
        // The mouse over the view's controls reaches its tooltip only through the relay.
        if (m_tooltip) RegisterTooltipRelay(this->m_hWnd, m_tooltip);
    }
    void Deactivate() override
    {
        if (!m_active) return;
        if (m_tooltip) UnregisterTooltipRelay(m_tooltip);
        ForEachCustomDialog(&CFdtCustomDialogControl::OnViewDeactivated);
        m_active = false;
    }
    void UpdateFromViewData(const std::wstring& viewData) override
    {
        ApplicationViewDetail::UpdateFromViewData(viewData, m_controls);
    }
    void SetController(IUIController* controller) override { m_controller = controller; }
    bool GetScrollOffset(POINT& offset) const override
    {
        Scroll::GetScrollOffset(offset);
        return true;
    }
    void SetScrollOffset(POINT offset) override { Scroll::SetScrollOffset(offset, TRUE); }
    void SetTooltip(HWND window, const std::wstring& text) override
    {
        ApplicationViewDetail::SetTooltip(m_tooltip, window, text);
    }
    void RemoveTooltip(HWND window) override { ApplicationViewDetail::RemoveTooltip(m_tooltip, window); }
    void RecomputeState(unsigned long) override
    {
        if (!m_controller) return;
        ViewSummarizedInfo summary = ApplicationViewDetail::Summarize(m_viewId, m_controls);
        if (summary.state == m_summary.state) return;
        m_summary = std::move(summary);
        m_controller->OnViewStateChanged(static_cast<int>(m_viewId));
    }
    int GetState() const override { return m_summary.state; }
    void OnUpdateUI(int, const std::wstring&) override {}
    std::wstring GetListOfControls() const override
    {
        return ApplicationViewDetail::ListOfControls(m_viewId, m_controls);
    }
    void RefreshControlsEnabled() override
    {
        for (auto& [id, control] : m_controls) control->ApplyEnabled();
    }
    void DetachHostedDialogs() override
    {
        HWND parent = m_controller ? m_controller->GetViewParentWindow() : nullptr;
        for (auto& [id, control] : m_controls)
            if (control->HasHostedDialog()) control->SetHostedDialogParent(parent);
    }
    ViewSummarizedInfo GetSummary() const override { return m_summary; }

    // --- IApplicationViewLayout
    ILayoutManager* GetLayoutManager() const override { return m_layoutManager.get(); }
    void SetLayoutManager(ILayoutManager* manager) override
    {
        // A manager held already is not deleted here: whoever replaced it may still be using
        // it. The view keeps it until the view goes, so that it is not lost either.
        if (manager == m_layoutManager.get()) return;
        if (m_layoutManager) m_replacedManagers.push_back(std::move(m_layoutManager));
        // One given back that it kept stays a single owner's.
        const auto kept = std::find_if(m_replacedManagers.begin(), m_replacedManagers.end(),
                                       [manager](const auto& held) { return held.get() == manager; });
        if (kept != m_replacedManagers.end()) {
            (void)kept->release();
            m_replacedManagers.erase(kept);
        }
        m_layoutManager.reset(manager);
    }
    void SetScrollSize(SIZE size) override
    {
        Scroll::SetScrollOffset(POINT{0, 0}, FALSE);
        Scroll::SetScrollSize(size, TRUE, true);
    }

    BEGIN_MSG_MAP(CApplicationViewBase)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_FOCUS_MOVED, OnFocusMoved)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    CHAIN_MSG_MAP(Scroll)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    void ForEachCustomDialog(void (CFdtCustomDialogControl::*notice)())
    {
        for (auto& [id, control] : m_controls)
            if (auto* dialog = dynamic_cast<CFdtCustomDialogControl*>(control.get())) (dialog->*notice)();
    }
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        if (!m_tooltip && ::IsWindow(this->m_hWnd)) m_tooltip = ApplicationViewDetail::CreateViewTooltip(this->m_hWnd);
        return FALSE;
    }
    // A window the keyboard moved the focus to is scrolled into sight.
    LRESULT OnFocusMoved(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        this->ScrollToView(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    LRESULT OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        if (m_controller && info) m_controller->ShowHelp(static_cast<int>(m_viewId), info->dwContextId);
        return TRUE;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        bHandled = FALSE;
        return 0;
    }
    // The view's cancel (Escape) answers a method's page as its Cancel button does, where the page
    // has one that may be pressed now; the other views have no cancel.
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&)
    {
        if (m_viewId != static_cast<unsigned long>(CMethodProxy::kMethodViewId)) return 0;
        for (auto& [id, control] : m_controls) {
            const auto* button = dynamic_cast<CFdtButtonControl*>(control.get());
            const HWND window = button && control->GetTag() == CMethodProxy::kCancelTag ? button->m_hWnd : nullptr;
            if (window && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
                ::SendMessageW(window, BM_CLICK, 0, 0);
        }
        return 0;
    }

    IUIController* m_controller = nullptr;
    unsigned long m_viewId = 0;
    std::unique_ptr<ILayoutManager> m_layoutManager;
    std::vector<std::unique_ptr<ILayoutManager>> m_replacedManagers;
    ITextResource* m_textProvider = nullptr;
    ControlTable m_controls;
    HWND m_tooltip = nullptr;
    bool m_active = false;
    ViewSummarizedInfo m_summary;
};
