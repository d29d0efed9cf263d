#include "ui/controls/Separator.h"

#include "platform/ui/Gdi.h"

CSeparator::~CSeparator() { Destroy(); }

void CSeparator::CreateIn(HWND parent, RECT rect)
{
    Destroy();
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    if (window) SubclassWindow(window);
}

void CSeparator::Destroy()
{
    if (!m_hWnd) return;
    const HWND window = m_hWnd;
    if (::IsWindow(window)) {
        UnsubclassWindow();
        ::DestroyWindow(window);
    }
    m_hWnd = nullptr;
}

LRESULT CSeparator::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    ::SendMessage(m_hWnd, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CSeparator::OnPrint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const auto dc = reinterpret_cast<HDC>(wParam);
    RECT rect{};
    ::GetClientRect(m_hWnd, &rect);
    ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
    const int y = rect.top + (rect.bottom - rect.top - 1) / 2;
    const HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    const HPEN highlight = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    const HGDIOBJ former = ::SelectObject(dc, shadow);
    ::MoveToEx(dc, rect.left + 2, y, nullptr);
    ::LineTo(dc, rect.right - 2, y);
    ::SelectObject(dc, highlight);
    ::MoveToEx(dc, rect.left + 2, y + 1, nullptr);
    ::LineTo(dc, rect.right - 2, y + 1);
    ::SelectObject(dc, former);
    ::DeleteObject(shadow);
    ::DeleteObject(highlight);
    return 0;
}
