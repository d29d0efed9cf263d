#include "ui/controls/FdtCaptionControl.h"

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"

namespace {

constexpr DWORD kCaptionStyle = 0x52004000;  // child, visible, clip children, end ellipsis
constexpr LONG kBold = 700;

}  // namespace

CFdtCaptionControl::CFdtCaptionControl(int controlId, IApplicationView* ownerView, IUIController* controller)
    : CFdtControlBase(controlId, ownerView, controller)
{
    m_controlWidth = 400;
    m_controlHeight = 20;
}

CFdtCaptionControl::~CFdtCaptionControl()
{
    DestroyWindows();
    if (m_boldFont) ::DeleteObject(m_boldFont);
}

void CFdtCaptionControl::Create()
{
    m_window = ::CreateWindowExW(0, L"STATIC", L"", kCaptionStyle, 0, 0, m_controlWidth, m_controlHeight,
                                 GetParentWindow(), nullptr, nullptr, nullptr);
    LOGFONTW description{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
    description.lfWeight = kBold;
    if (!m_boldFont) m_boldFont = ::CreateFontIndirectW(&description);
    if (m_window) ::SendMessage(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont), TRUE);
}

void CFdtCaptionControl::DestroyWindows()
{
    m_separator.Destroy();
    if (::IsWindow(m_window)) ::DestroyWindow(m_window);
    m_window = nullptr;
}

void CFdtCaptionControl::SetLabelText(const std::wstring& text)
{
    SetWindowTextIfWindow(m_window, text);
    LayoutSeparator();
}

void CFdtCaptionControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    UpdateLabelText(controlData, m_window);
    LayoutSeparator();
}

void CFdtCaptionControl::SetAvailableWidth(int width)
{
    CFdtControlBase::SetAvailableWidth(width);
    LayoutSeparator();
}

void CFdtCaptionControl::LayoutSeparator()
{
    m_separator.Destroy();
    if (!m_window) return;
    RECT client{};
    ::GetClientRect(m_window, &client);
    std::wstring text = GetWindowTextOf(m_window);
    if (!text.empty()) text += L" ";
    const auto font = reinterpret_cast<HFONT>(::SendMessage(m_window, WM_GETFONT, 0, 0));
    const HDC dc = ::GetDC(m_window);
    const HGDIOBJ former = ::SelectObject(dc, font);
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

void CFdtCaptionControl::GetSize(int& width, int& height) const
{
    RECT rect{};
    AddWindowRect(rect, m_window);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CFdtCaptionControl::GetPosition(int& x, int& y) const { GetWindowPosition(m_window, x, y); }

void CFdtCaptionControl::Move(int x, int y)
{
    int width = 0;
    int height = 0;
    GetSize(width, height);
    if (m_window) ::MoveWindow(m_window, x, y, width, height, TRUE);
    LayoutSeparator();
}
