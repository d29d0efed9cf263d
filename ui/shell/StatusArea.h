// The status area: the status bar at the bottom of the control. Each pane shows one state (the
// DTM's connection, communication activity, the data target, the data-set and value states,
// direct mode, the diagnosis, the user level), a progress bar and a free text. The DTM's status
// notices keep the connection, communication and data-set panes current by themselves.
#pragma once

#include <string>

#include "platform/atl/ContainedWindow.h"
#include "platform/atl/MessageMap.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/WinUser.h"
#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IWindowVisibility.h"

class ITextResource;
class IUIController;

class CStatusArea : public CMessageMap, public IInternalUpdateUI, public IStatusArea, public IWindowVisibility {
public:
    // Pane indexes.
    enum Pane : int {
        kConnectionPane = 0,
        kCommunicationPane = 1,
        kDataTargetPane = 2,
        kDataSetStatePane = 3,
        kValueStatePane = 4,
        kDirectModePane = 5,
        kDiagnosticPane = 6,
        kUserLevelPane = 7,
        kProgressPane = 8,
        kFreeTextPane = 9,
        kPaneCount = 10
    };
    // The timer that clears the communication icon a moment after the communication ended.
    static constexpr UINT_PTR kCommunicationTimer = 65001;
    static constexpr UINT kCommunicationLinger = 100;
    // The diagnostic status while none is set.
    static constexpr int kNoDiagnosticStatus = 6;

    BEGIN_MSG_MAP(CStatusArea)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    REFLECTED_NOTIFY_CODE_HANDLER(NM_CLICK, OnClick)
    END_MSG_MAP()

    CStatusArea();
    CStatusArea(const CStatusArea&) = delete;
    CStatusArea& operator=(const CStatusArea&) = delete;
    ~CStatusArea() override;

    HWND Create(HWND parent);
    HWND GetWindow() const { return m_statusBar.m_hWnd; }
    void Move(int x, int y, int width, int height, bool repaint);
    int GetHeight() const;
    void SetController(IUIController* controller) { m_controller = controller; }
    void SetTextProvider(ITextResource* textProvider) { m_textProvider = textProvider; }

    // The connection-state code of a DTM state name.
    static int ConnectionStateFromText(const std::wstring& state);
    static int DataSetStateFromText(const std::wstring& state);
    // -1 for a text that names no user level.
    static int UserLevelFromText(const std::wstring& level);
    void SetDataSetStateText(const std::wstring& text) { SetDataSetState(DataSetStateFromText(text)); }
    void SetUserLevelText(const std::wstring& text) { SetUserLevel(UserLevelFromText(text)); }
    int GetDiagnosticStatus() const { return m_diagnosticStatus; }
    // The codes last set (the value state starts as 3: nothing shown).
    int GetConnectionState() const { return m_connectionState; }
    int GetValueState() const { return m_valueState; }
    HWND GetProgressBar() const { return m_progressBar; }

    void OnUpdateUI(int notificationId, const std::wstring& text) override;

    void SetFreeText(const std::wstring& text) override;
    void SetConnectionState(int code) override;
    void SetDataSetState(int code) override;
    void SetDataTarget(int code) override;
    void SetDiagnosticStatus(int code) override;
    void EnableDiagnosticClick(bool enable) override { m_diagnosticClickEnabled = enable; }
    void SetCommunicating(bool communicating) override;
    void Ignore(int) override {}
    void SetDirectMode(bool on) override;
    void SetValueState(int code) override;
    void SetUserLevel(int code) override;
    void ShowProgress(bool show) override;
    void HideDataSetState() override;
    void SetProgressRange(int minimum, int maximum) override;
    int SetProgressPos(int position) override;
    int OffsetProgressPos(int delta) override;
    int SetProgressStep(int step) override;

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }

private:
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& bHandled);
    LRESULT OnClick(int, LPNMHDR header, BOOL&);
    // Empties the pane's text, tooltip and icon.
    void ClearPane(int pane);
    // The pane's icon (by resource number, 0 for none), text and tooltip (by text number, -1 for none).
    void ShowPane(int pane, int icon, int text, int tooltip);
    std::wstring Text(int number) const;
    bool IsDiagnosticClickable() const;
    RECT PaneRect(int pane) const;
    void PlaceProgressBar();
    // The panes' edges for the bar's width: where the bar is too narrow for the free text, the text
    // takes what it needs from the panes before it: the progress pane's while its bar is hidden,
    // then the user level's, the data target's and the connection's.
    void LayOutPanes();
    LRESULT SendProgress(UINT message, WPARAM wParam, LPARAM lParam);

    CContainedWindowT<> m_statusBar;
    HWND m_progressBar = nullptr;
    ITextResource* m_textProvider = nullptr;
    IUIController* m_controller = nullptr;
    bool m_visible = true;
    bool m_showDataSetState = true;
    int m_diagnosticStatus = kNoDiagnosticStatus;
    bool m_diagnosticClickEnabled = true;
    int m_connectionState = 1;
    int m_valueState = 3;
    std::wstring m_freeText;
    bool m_progressShown = false;
};
