#include "ui/controls/FdtLEDControl2.h"

namespace {

constexpr DWORD kCaptionStyle = 0x52004000;  // child, visible, clip children, end ellipsis
constexpr LONG kBold = 700;

}  // namespace

CFdtLEDControl2::CFdtLEDControl2(int controlId, IApplicationView* ownerView, IUIController* controller,
                                 bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtLedControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_controlWidth = 400;
    m_controlHeight = 20;
}

CFdtLEDControl2::~CFdtLEDControl2()
{
    DestroyWindows();
    if (m_captionFont) ::DeleteObject(m_captionFont);
}

void CFdtLEDControl2::Create()
{
    if (!m_captionFont) {
        LOGFONTW description{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
        description.lfWeight = kBold;
        m_captionFont = ::CreateFontIndirectW(&description);
    }
    m_window = ::CreateWindowExW(0, L"STATIC", L"", kCaptionStyle, 0, 0, m_controlWidth, m_controlHeight,
                                 GetParentWindow(), nullptr, nullptr, nullptr);
    if (m_window) ::SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_captionFont), TRUE);
    CreateStateIcon(0, 20);
    LayoutLeds();
}

void CFdtLEDControl2::DestroyWindows()
{
    m_separator.Destroy();
    CFdtLedControlBase::DestroyWindows();
}

void CFdtLEDControl2::GetSize(int& width, int& height) const
{
    width = height = 0;
    if (!m_window) return;
    width = m_gapBeforeStateIcon + m_gapAfterStateIcon + 16 + LampsWidth();
    height = 25 * static_cast<int>(GetLeds().size()) + 15;
}

void CFdtLEDControl2::SetAvailableWidth(int width)
{
    CFdtLedControlBase::SetAvailableWidth(width);
    LayoutCaptionLine();
}

void CFdtLEDControl2::LayoutCaptionLine()
{
    m_separator.Destroy();
    if (!m_window) return;
    RECT client{};
    ::GetClientRect(m_window, &client);
    std::wstring text = GetWindowTextOf(m_window);
    if (!text.empty()) text += L" ";
    const HDC dc = ::GetDC(m_window);
    const HGDIOBJ former = ::SelectObject(dc, m_captionFont);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, former);
    ::ReleaseDC(m_window, dc);
    m_separator.CreateIn(m_window, RECT{client.left + extent.cx, client.top, GetAvailableWidth(), client.bottom});
    if (m_controlWidth < GetAvailableWidth()) {
        RECT rect{};
        ::GetWindowRect(m_window, &rect);
        POINT corner{rect.left, rect.top};
        ::ScreenToClient(::GetParent(m_window), &corner);
        ::MoveWindow(m_window, corner.x, corner.y, GetAvailableWidth(), rect.bottom - rect.top, TRUE);
        m_controlWidth = GetAvailableWidth();
    }
}
