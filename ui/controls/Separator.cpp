/*
 * Draws an etched line in a subclassed STATIC child window and fits it in behind a caption's text.
 * LayoutAfterCaption measures the text, makes the line window anew through CreateIn and widens the
 * caption if needed. Screen painting is routed through WM_PRINT, so OnPrint holds the only drawing
 * code.
 */
#include "ui/controls/Separator.h"

#include <string>

#include "platform/ui/Gdi.h"
#include "ui/controls/FdtControlBase.h"

namespace {

constexpr DWORD kCaptionStyle = 0x52004000;  // child, visible, clip children, end ellipsis
constexpr LONG kBold = 700;

}  // namespace

CSeparator::~CSeparator() { Destroy(); }

void CSeparator::CreateIn(HWND parent, RECT rect)
{
    // An object holds at most one line window, so a repeated call replaces the earlier one.
    Destroy();
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    if (window) SubclassWindow(window);
}

void CSeparator::Destroy()
{
    if (!m_hWnd) return;
    // Copied first because UnsubclassWindow clears m_hWnd while DestroyWindow still needs the
    // handle. If the parent has already destroyed its child, IsWindow fails and only the stale
    // handle is dropped.
    const HWND window = m_hWnd;
    if (::IsWindow(window)) {
        UnsubclassWindow();
        ::DestroyWindow(window);
    }
    m_hWnd = nullptr;
}

void CSeparator::LayoutAfterCaption(HWND caption, HFONT font, int availableWidth, int& captionWidth)
{
    Destroy();
    if (!caption) return;
    RECT client{};
    ::GetClientRect(caption, &client);
    std::wstring text = CFdtControlBase::GetWindowTextOf(caption);
    // The blank leaves a gap between text and line; without text the line starts at the left edge.
    if (!text.empty()) text += L" ";
    const HDC dc = ::GetDC(caption);
    const HGDIOBJ former = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, former);
    ::ReleaseDC(caption, dc);
    // With a text 80 wide and 300 available, the line starts at x 80 and is 220 wide.
    CreateIn(caption, RECT{client.left + extent.cx, client.top, availableWidth, client.bottom});
    if (captionWidth < availableWidth) {
        RECT rect{};
        ::GetWindowRect(caption, &rect);
        // GetWindowRect gives screen coordinates, but MoveWindow expects those of the parent's
        // client area.
        POINT corner{rect.left, rect.top};
        ::ScreenToClient(::GetParent(caption), &corner);
        ::MoveWindow(caption, corner.x, corner.y, availableWidth, rect.bottom - rect.top, TRUE);
        captionWidth = availableWidth;
    }
}

HFONT CreateCaptionFont()
{
    LOGFONTW description{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
    description.lfWeight = kBold;
    return ::CreateFontIndirectW(&description);
}

HWND CreateCaptionWindow(HWND parent, int width, int height, HFONT font)
{
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", kCaptionStyle, 0, 0, width, height, parent, nullptr, nullptr, nullptr);
    // The window does not take over the font, so the font must outlive it.
    if (window) ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return window;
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
    // At a height of 21 this gives (21 - 1) / 2 = 10: shadow on row 10, highlight on row 11.
    const int y = rect.top + (rect.bottom - rect.top - 1) / 2;
    const HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    const HPEN highlight = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    // The former pen is kept so it can be selected back before the two pens are deleted; a pen
    // must not be deleted while selected.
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
