/*
 * Shows a text in one STATIC child of the view and fits the window's height to it. Create makes
 * the window and its font; label text and updates then both end in SetText, which estimates the
 * number of lines from the text's width and resizes the window in place. Text set before Create is
 * dropped, because SetText needs the window.
 */
#include "ui/controls/FdtStaticTextControl.h"

#include <algorithm>

#include "platform/ui/Buttons.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr DWORD kStaticStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_LEFT;

}  // namespace

CFdtStaticTextControl::CFdtStaticTextControl(int controlId, IApplicationView* ownerView, IUIController* controller)
    : CFdtControlBase(controlId, ownerView, controller)
{
    m_controlWidth = kWidth;
    m_controlHeight = kMinimumHeight;
}

CFdtStaticTextControl::~CFdtStaticTextControl()
{
    DestroyWindows();
    // The font belongs to this object and is deleted only after the window that draws with it is
    // gone.
    if (m_font) ::DeleteObject(m_font);
}

void CFdtStaticTextControl::Create()
{
    m_window = ::CreateWindowExW(0, L"STATIC", L"", kStaticStyle, 0, 0, m_controlWidth, m_controlHeight,
                                 GetParentWindow(), nullptr, nullptr, nullptr);
    if (!m_window) return;
    LOGFONTW font{};
    // A copy of the GUI font is made once and kept through DestroyWindows, so a second Create uses
    // it again.
    if (!m_font && ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font))
        m_font = ::CreateFontIndirectW(&font);
    if (m_font) ::SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
}

void CFdtStaticTextControl::DestroyWindows()
{
    if (::IsWindow(m_window)) ::DestroyWindow(m_window);
    m_window = nullptr;
}

void CFdtStaticTextControl::Update(XmlNode controlData)
{
    // A missing node or a missing label leaves the present text and height as they are.
    if (!controlData) return;
    if (const auto label = ReadAttribute(controlData, L"./@label")) SetText(*label);
}

void CFdtStaticTextControl::SetText(const std::wstring& text)
{
    if (!m_window) return;
    // Measured as the view draws text: in its window, with its font.
    const HWND view = GetParentWindow();
    const int textWidth = ::MeasureTextWidth(view, text);
    const int textHeight = ::MeasureTextHeight(view, text);
    RECT rect{};
    ::GetWindowRect(m_window, &rect);
    // Only the height is recomputed, the width stays. A text 900 wide in a window 400 wide gives
    // 900 / 400 + 1 = 3.25, so 3 lines; one exactly 400 wide gives 2.
    const int width = rect.right - rect.left;
    // A window without width shows one line (no division by zero).
    const int lines = width > 0 ? static_cast<int>(static_cast<double>(textWidth) / width + 1.0) : 1;
    const int height = std::max(lines * textHeight, m_controlHeight);
    ::SetWindowTextW(m_window, text.c_str());
    int x = 0;
    int y = 0;
    GetPosition(x, y);
    ::MoveWindow(m_window, x, y, width, height, TRUE);
    ::InvalidateRect(m_window, nullptr, TRUE);
}

void CFdtStaticTextControl::GetSize(int& width, int& height) const
{
    RECT rect{};
    AddWindowRect(rect, m_window);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CFdtStaticTextControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!m_window) return;
    RECT rect{};
    ::GetWindowRect(m_window, &rect);
    ScreenToView(rect, x, y);
}

void CFdtStaticTextControl::Move(int x, int y)
{
    int width = 0;
    int height = 0;
    GetSize(width, height);
    if (m_window) ::MoveWindow(m_window, x, y, width, height, TRUE);
}
