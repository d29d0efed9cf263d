// A view of tabbed pages: a TabbedContainer of the layout. The tab control owns the pages and
// shows one at a time in its display area; the tabbed view answers the controller like any
// view and passes the requests about data to the page on show.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/atl/DialogImpl.h"
#include "platform/ui/TabControl.h"
#include "ui/shell/IApplicationView.h"

class ITextResource;

// Is told of a switch after it has happened. Either page can be null, as when there was none
// before.
class ITabChangedHandler {
public:
    virtual ~ITabChangedHandler() = default;
    virtual void OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage) = 0;
};

class CTabbedControl : public CWindowImpl<CTabbedControl> {
public:
    // Builds on the system tab control's class, so messages not handled here reach its original
    // procedure.
    DECLARE_WND_SUPERCLASS(L"QuillonTabbedControl", WC_TABCONTROLW)

    static constexpr int kMargin = 3;
    // Added to the thickness of the tab rows on the strip's side, where it replaces kMargin.
    static constexpr int kStripExtra = 5;

    CTabbedControl() = default;
    CTabbedControl(const CTabbedControl&) = delete;
    CTabbedControl& operator=(const CTabbedControl&) = delete;
    ~CTabbedControl() override;

    // The owner is kept as a bare pointer, so it has to outlive the control or be reset to null.
    void SetOwner(ITabChangedHandler* owner) { m_owner = owner; }
    // The page's index, or a negative answer of the tab's insertion.
    int AddPage(const std::wstring& caption, std::unique_ptr<IApplicationView> page);
    // Does not call the owner; only the control's own selection notice does.
    void SelectPage(int index);
    // Null until a page has been selected.
    IApplicationView* GetCurrentPage() const;
    // In the order of adding, hidden pages included.
    const std::vector<std::unique_ptr<IApplicationView>>& GetPages() const { return m_pages; }
    // In the tab control's client coordinates, not those of the page's parent.
    RECT GetDisplayRect() const;
    void LayoutCurrentPage();

    // A tab control sends TCN_SELCHANGE to its parent. The parent must reflect it, as the dialog
    // below does, for OnSelChange to run.
    BEGIN_MSG_MAP(CTabbedControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
    REFLECTED_NOTIFY_CODE_HANDLER(TCN_SELCHANGE, OnSelChange)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnSelChange(int, LPNMHDR, BOOL&);
    void FreeFonts();

    std::vector<std::unique_ptr<IApplicationView>> m_pages;
    // Index into m_pages, -1 before the first selection; SelectPage changes it together with
    // m_currentWindow.
    int m_current = -1;
    HWND m_currentWindow = nullptr;
    // Upright, turned by 90 and turned by 270 degrees, in that order. The control owns them and
    // FreeFonts deletes them.
    std::array<HFONT, 3> m_fonts{};
    ITabChangedHandler* m_owner = nullptr;
};

// State, summary and the refresh of enabled controls take in all pages, while new view data,
// notices and the list of controls concern only the page on show.
class CGenericTabbedApplicationView : public CAxDialogImpl<CGenericTabbedApplicationView>,
                                      public IApplicationView,
                                      public ITabChangedHandler {
public:
    enum { IDD = 112 };

    CGenericTabbedApplicationView() = default;
    CGenericTabbedApplicationView(const CGenericTabbedApplicationView&) = delete;
    CGenericTabbedApplicationView& operator=(const CGenericTabbedApplicationView&) = delete;
    ~CGenericTabbedApplicationView() override;

    static const DialogTemplate& GetDialogTemplate();

    void SetViewId(unsigned long viewId) { m_viewId = viewId; }
    void SetTextProvider(ITextResource* textProvider) { m_textProvider = textProvider; }
    // Ownership of the page passes to the tab control, even though callers talk to the view.
    int AddPage(const std::wstring& caption, std::unique_ptr<IApplicationView> page)
    {
        return m_tabs.AddPage(caption, std::move(page));
    }
    CTabbedControl& GetTabControl() { return m_tabs; }

    // --- IApplicationView
    unsigned long GetViewId() const override { return m_viewId; }
    HWND GetWindow() const override { return m_hWnd; }
    bool IsActive() const override { return m_active; }
    void Activate() override;
    void Deactivate() override;
    void UpdateFromViewData(const std::wstring& viewData) override;
    void SetController(IUIController* controller) override { m_controller = controller; }
    // The tabbed view does not scroll itself, so it answers false and leaves the point untouched.
    bool GetScrollOffset(POINT&) const override { return false; }
    void SetScrollOffset(POINT) override {}
    void SetTooltip(HWND, const std::wstring&) override {}
    void RemoveTooltip(HWND) override {}
    void RecomputeState(unsigned long) override {}
    int GetState() const override;
    void OnUpdateUI(int notificationId, const std::wstring& text) override;
    std::wstring GetListOfControls() const override;
    void RefreshControlsEnabled() override;
    void DetachHostedDialogs() override {}
    ViewSummarizedInfo GetSummary() const override;

    // --- ITabChangedHandler
    void OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage) override;

    BEGIN_MSG_MAP(CGenericTabbedApplicationView)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    // Claims the background as erased: the tab control fills the client area, and erasing beneath
    // it would only flicker.
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&);

    IUIController* m_controller = nullptr;
    ITextResource* m_textProvider = nullptr;
    // Follows Activate and Deactivate only; switching tabs does not change it.
    bool m_active = false;
    unsigned long m_viewId = 0;
    CTabbedControl m_tabs;
};
