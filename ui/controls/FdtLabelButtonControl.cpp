/*
 * Pairs a label with a push button whose click is sent to the controller as an action event. The
 * button is either made by Create or taken over by Attach, and only one made here is destroyed
 * here. Update reads label, text and enabled state from the XML node; setting the text can also
 * widen the button. Clicks arrive as commands reflected by the parent window, so the parent has to
 * pass them back for OnClicked to run.
 */
#include "ui/controls/FdtLabelButtonControl.h"

#include "platform/com/ComError.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;   // child, visible, clip children, notify
constexpr DWORD kButtonStyle = 0x52010000;  // child, visible, clip children, tab stop
constexpr int kStateIconSize = 16;
constexpr int kGrowStep = 75;

}  // namespace

CFdtLabelButtonControl::CFdtLabelButtonControl(int controlId, IApplicationView* ownerView, IUIController* controller)
    : CFdtControlBase(controlId, ownerView, controller)
{
    m_labelWidth = CurrentLabelWidth;
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
    m_controlWidth = 150;
    m_controlHeight = 24;
}

CFdtLabelButtonControl::~CFdtLabelButtonControl()
{
    // The button goes before the bitmap it may be showing.
    DestroyWindows();
    if (m_iconBitmap) ::DeleteObject(m_iconBitmap);
}

void CFdtLabelButtonControl::Create()
{
    if (IsAttached()) return;  // a dialog's button: the control makes no window of its own
    const HWND parent = GetParentWindow();
    m_label = ::CreateWindowExW(0, L"STATIC", L"", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight, parent, nullptr,
                                nullptr, nullptr);
    if (m_label) ::SendMessage(m_label, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
    // Room for a 16-pixel state icon stays free although Create makes none: with a label width of
    // 100 the button starts at 0 + 10 + 100 + 16 = 126.
    const int x = m_gapBeforeStateIcon + m_gapAfterStateIcon + m_labelWidth + kStateIconSize;
    const HWND button =
        CAtlButtonBase::Create(parent, RECT{x, 0, x + m_controlWidth, m_controlHeight}, L"", kButtonStyle, 0, 0);
    if (button) ::SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
}

void CFdtLabelButtonControl::DestroyWindows()
{
    // An attached button belongs to its dialog and is left alone.
    if (!IsAttached() && m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    if (::IsWindow(m_label)) ::DestroyWindow(m_label);
    m_label = nullptr;
}

void CFdtLabelButtonControl::Attach(HWND button)
{
    SetAttached(true);
    if (::IsWindow(button)) SubclassWindow(button);
}

LRESULT CFdtLabelButtonControl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (IsAttached()) UnsubclassWindow();
    handled = FALSE;
    return 0;
}

// A text of 200 needs 260, so a width of 150 grows to 225 and then 300; a text of 100 needs 130
// and leaves 150 as it is.
int CFdtLabelButtonControl::GrownWidth(int width, int textWidth)
{
    while (width < 1.3 * textWidth) width += kGrowStep;
    return width;
}

void CFdtLabelButtonControl::SetButtonText(const std::wstring& text)
{
    m_buttonText = text;
    if (!m_hWnd) return;
    // The mask keeps the low style word without bits 4 to 7, which hold the icon and bitmap flags,
    // so a button that showed a bitmap goes back to showing text.
    const auto style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    ::SendMessage(m_hWnd, BM_SETSTYLE, style & 0xFF0F, TRUE);
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    // Growth starts from the present width, so a shorter text later does not make the button
    // narrower.
    const int width = GrownWidth(rect.right - rect.left, MeasureTextWidth(text, GuiFont()));
    // GetWindowRect gives screen coordinates, but MoveWindow takes a child's place in its parent's
    // client area.
    POINT corner{rect.left, rect.top};
    ::ScreenToClient(::GetParent(m_hWnd), &corner);
    ::MoveWindow(m_hWnd, corner.x, corner.y, width, rect.bottom - rect.top, TRUE);
    m_controlWidth = width;
    ::SetWindowTextW(m_hWnd, text.c_str());
}

void CFdtLabelButtonControl::SetIcon(const std::wstring& fileName)
{
    m_iconFile = fileName;
    if (!m_hWnd) return;
    const auto style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    ::SendMessage(m_hWnd, BM_SETSTYLE, (style & 0xFF0F) | BS_BITMAP, TRUE);
    // A negative id stands for a failed load and leads to the return below, with the former bitmap
    // kept.
    const int id = LoadIconFromFile(fileName, 0);
    const HICON icon = id < 0 ? nullptr : GetResourceIcon(id);
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info)) return;
    // GetIconInfo makes two bitmaps that the caller must delete. The mask is not needed and goes
    // at once; the colour bitmap is kept, because the button uses this handle without copying it.
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (m_iconBitmap) ::DeleteObject(m_iconBitmap);
    m_iconBitmap = info.hbmColor;
    ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_iconBitmap));
}

void CFdtLabelButtonControl::Update(XmlNode controlData)
{
    // The factory runs it with the layout element too: an attribute it cannot read leaves the
    // button as it was made.
    UpdateQuietly([&] {
        if (!controlData) _com_issue_error(E_POINTER);
        ReadCommonAttributes(controlData, m_hWnd);
        ReadEnabled(controlData);
        if (const auto label = ReadAttribute(controlData, L"./@label")) SetLabelText(*label);
        if (const auto text = ReadAttribute(controlData, L"./@buttonText")) SetButtonText(*text);
        // An exception from one of the reads above leaves the lambda, and this step is then
        // skipped too.
        ApplyEnabled();
    });
}

void CFdtLabelButtonControl::ApplyEnabled()
{
    if (m_hWnd) ::EnableWindow(m_hWnd, IsEnabled());
}

RECT CFdtLabelButtonControl::GetBoundingRect() const
{
    RECT rect{};
    AddWindowRect(rect, m_label);
    AddWindowRect(rect, m_hWnd);
    return rect;
}

void CFdtLabelButtonControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtLabelButtonControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    // With neither window there is nothing to measure and the position stays 0, 0.
    if (m_label || m_hWnd) ScreenToView(GetBoundingRect(), x, y);
}

void CFdtLabelButtonControl::Move(int x, int y)
{
    int fromX = 0;
    int fromY = 0;
    GetPosition(fromX, fromY);
    // Both windows move by the same difference, which keeps their spacing: from 10, 20 to 30, 25
    // each one shifts by 20 and 5.
    MoveWindowBy(m_label, x - fromX, y - fromY);
    MoveWindowBy(m_hWnd, x - fromX, y - fromY);
}

LRESULT CFdtLabelButtonControl::OnClicked(WORD, WORD, HWND, BOOL&)
{
    if (!m_controller) return 0;
    // The event goes out even while the action id is still -1; the tag travels with it as the
    // action text.
    CActionEventImpl event(m_actionId);
    event.SetActionText(GetTag());
    m_controller->DispatchEvent(event);
    return 0;
}
