/*
 * Runs a window divided by an upright bar into a left and a right pane, each holding a window
 * handed in by the caller. Create ties the window to its object through the creation parameter,
 * and WindowProc then passes messages to OnMessage. Drags go through SetSplitterPos and resizes
 * through OnSize; both update m_position, the left edge of the bar in pixels, and m_lastWidth, the
 * width it belongs to. UpdateSplitterLayout turns that position into pane rectangles.
 */
#include "ui/shell/FdtSplitterWindow.h"

#include <algorithm>

#include "platform/ui/Gdi.h"

namespace {

constexpr wchar_t kClassName[] = L"QuillonFdtSplitter";

void RegisterSplitterClass(WNDPROC proc)
{
    // The static's initialiser runs on the first call alone, so later splitters reuse the class
    // and the proc of that first call.
    static const bool registered = [proc] {
        WNDCLASSEXW wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = kClassName;
        wc.hCursor = LoadCursorW(nullptr, IDC_SIZEWE);
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

CFdtSplitterWindow::~CFdtSplitterWindow()
{
    // Destroying the window here lets WM_NCDESTROY reach WindowProc while the object still exists.
    if (IsWindow()) DestroyWindow(m_hwnd);
}

HWND CFdtSplitterWindow::Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle)
{
    RegisterSplitterClass(&CFdtSplitterWindow::WindowProc);
    m_hwnd = CreateWindowExW(exStyle, kClassName, L"", style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, nullptr, nullptr, this);
    return m_hwnd;
}

bool CFdtSplitterWindow::IsWindow() const { return m_hwnd && ::IsWindow(m_hwnd); }

void CFdtSplitterWindow::SetSplitterPane(int pane, HWND window, bool update)
{
    if (pane != SPLIT_PANE_LEFT && pane != SPLIT_PANE_RIGHT) return;
    m_panes[pane] = window;
    if (update) UpdateSplitterLayout();
}

HWND CFdtSplitterWindow::GetSplitterPane(int pane) const
{
    return pane == SPLIT_PANE_LEFT || pane == SPLIT_PANE_RIGHT ? m_panes[pane] : nullptr;
}

void CFdtSplitterWindow::SetSplitterPos(int position, bool update)
{
    RECT client{};
    if (IsWindow()) GetClientRect(m_hwnd, &client);
    const int width = client.right - client.left;
    // A negative position asks for the middle. The clamp below keeps the whole bar inside: 900 in
    // a width of 400 becomes 400 - kBarWidth.
    if (position < 0) position = (width - kBarWidth) / 2;
    m_position = std::max(0, std::min(position, std::max(0, width - kBarWidth)));
    m_lastWidth = width;
    if (update) UpdateSplitterLayout();
}

void CFdtSplitterWindow::SetSinglePaneMode(int pane)
{
    // The value later indexes m_panes as it is, so it must be one of the two panes or
    // SPLIT_PANE_NONE.
    m_singlePane = pane;
    UpdateSplitterLayout();
}

void CFdtSplitterWindow::UpdateSplitterLayout()
{
    if (!IsWindow()) return;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const int height = client.bottom;
    if (m_singlePane != SPLIT_PANE_NONE) {
        if (HWND only = m_panes[m_singlePane]) MoveWindow(only, 0, 0, client.right, height, TRUE);
        // Subtracting from 1 gives the opposite pane because the two indexes are 0 and 1.
        if (HWND other = m_panes[1 - m_singlePane]) ShowWindow(other, SW_HIDE);
        return;
    }
    if (m_panes[SPLIT_PANE_LEFT]) MoveWindow(m_panes[SPLIT_PANE_LEFT], 0, 0, m_position, height, TRUE);
    if (m_panes[SPLIT_PANE_RIGHT]) {
        const int left = m_position + kBarWidth;
        MoveWindow(m_panes[SPLIT_PANE_RIGHT], left, 0, std::max(0, client.right - left), height, TRUE);
    }
}

// Scales the bar by new width over last width: 200 of 800 becomes 250 of 1000. The product is
// formed in 64 bits so that it does not overflow an int.
void CFdtSplitterWindow::OnSize()
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    // Resizing keeps the bar's proportion of the width.
    if (m_lastWidth > 0 && client.right > 0)
        m_position = static_cast<int>(static_cast<long long>(m_position) * client.right / m_lastWidth);
    else if (m_position < 0)
        m_position = (client.right - kBarWidth) / 2;
    // Stored after the scaling, which still needs the old width.
    m_lastWidth = client.right;
    UpdateSplitterLayout();
}

LRESULT CALLBACK CFdtSplitterWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Storing the pointer and m_hwnd this early lets messages sent during creation, before
    // CreateWindowExW returns, reach the object.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<CFdtSplitterWindow*>(create->lpCreateParams)->m_hwnd = hwnd;
    }
    auto* self = reinterpret_cast<CFdtSplitterWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    // This is the window's last message, so the link is cut on both sides.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hwnd = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT CFdtSplitterWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: OnSize(); return 0;
    case WM_LBUTTONDBLCLK:
        // A double click on the bar does not move it.
        return 0;
    // With a single pane there is no bar to move, so no drag starts.
    case WM_LBUTTONDOWN: m_dragging = m_singlePane == SPLIT_PANE_NONE; return 0;
    case WM_MOUSEMOVE:
        // Without m_fullDrag the bar waits for the button's release.
        if (m_dragging && m_fullDrag && (wParam & MK_LBUTTON))
            SetSplitterPos(static_cast<short>(LOWORD(lParam)) - kBarWidth / 2);
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging) {
            m_dragging = false;
            SetSplitterPos(static_cast<short>(LOWORD(lParam)) - kBarWidth / 2);
        }
        // Hidden and shown again so that the bar repaints.
        ShowWindow(m_hwnd, SW_HIDE);
        ShowWindow(m_hwnd, SW_SHOW);
        return 0;
    default: return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}
