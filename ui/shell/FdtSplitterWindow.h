// The vertical splitter of the control: the navigation tree on the left, the active view on the
// right, a bar between them that keeps its proportion when the control is resized.
#pragma once

#include "platform/ui/WinUser.h"

constexpr int SPLIT_PANE_LEFT = 0;
constexpr int SPLIT_PANE_RIGHT = 1;
constexpr int SPLIT_PANE_NONE = -1;

class CFdtSplitterWindow {
public:
    static constexpr int kBarWidth = 4;

    CFdtSplitterWindow() = default;
    CFdtSplitterWindow(const CFdtSplitterWindow&) = delete;
    CFdtSplitterWindow& operator=(const CFdtSplitterWindow&) = delete;
    ~CFdtSplitterWindow();

    HWND Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle);
    HWND GetHwnd() const { return m_hwnd; }
    bool IsWindow() const;

    void SetSplitterPane(int pane, HWND window, bool update = true);
    HWND GetSplitterPane(int pane) const;
    // -1 puts the bar in the middle.
    void SetSplitterPos(int position = -1, bool update = true);
    int GetSplitterPos() const { return m_position; }
    void SetSinglePaneMode(int pane);
    int GetSinglePaneMode() const { return m_singlePane; }
    void SetDefaultActivePane(int pane) { m_defaultPane = pane; }
    int GetDefaultActivePane() const { return m_defaultPane; }
    void UpdateSplitterLayout();
    void SetFullDrag(bool fullDrag) { m_fullDrag = fullDrag; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnSize();

    HWND m_hwnd = nullptr;
    HWND m_panes[2] = {nullptr, nullptr};
    int m_position = -1;
    int m_singlePane = SPLIT_PANE_NONE;
    int m_defaultPane = SPLIT_PANE_LEFT;
    int m_lastWidth = 0;
    bool m_fullDrag = true;
    bool m_dragging = false;
};
