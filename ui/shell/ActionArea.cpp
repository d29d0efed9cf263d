/*
 * Keeps button entries keyed by action id, places them beside a picture or title, and passes
 * clicks and help requests to the controller. Adding or removing one action, a new picture or
 * title, the help icon and WM_SIZE all lead to Layout, which does nothing until OnInitDialog has
 * measured the area and an entry exists. Layout also settles m_pictureRect, into which OnPaint
 * draws. OnCommand finds the clicked entry by its window handle; without a controller the click is
 * dropped.
 */
#include "ui/shell/ActionArea.h"

#include <algorithm>

#include "platform/ui/Buttons.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
// Without SS_NOTIFY a static control sends no STN_CLICKED and lets the mouse fall through, so
// OnCommand and OnHelpCursor would not see the icon.
constexpr DWORD kHelpIconStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_NOTIFY | SS_ICON;
constexpr int kButtonHeight = 28;
constexpr int kMinimumButtonWidth = 100;
constexpr int kGap = 10;
// The picture and the title keep this much of the area's height free.
constexpr int kPictureMargin = 20;

SIZE SizeOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

const DialogTemplate& CActionArea::GetDialogTemplate()
{
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL;
        t.exStyle = WS_EX_CONTROLPARENT;
        t.cx = 249;
        t.cy = 28;
        t.fontName = L"Tahoma";
        return t;
    }();
    return dialog;
}

CActionArea::CActionArea() : m_helpIcon(this, 1) {}

// The subclass comes off while the icon's window still exists. DestroyWindow must run here, while
// the object is still a CActionArea, so that WM_DESTROY can reach OnDestroy; that handler sets
// m_bitmap to null, so the picture is not deleted twice.
CActionArea::~CActionArea()
{
    if (m_helpIcon.m_hWnd && ::IsWindow(m_helpIcon.m_hWnd)) m_helpIcon.UnsubclassWindow(TRUE);
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    m_entries.clear();
    if (m_bitmap) DeleteObject(m_bitmap);
    m_bitmap = nullptr;
}

LRESULT CActionArea::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    // Taken once, in pixels, and not changed by OnSize. Layout reads 0 as not yet created, and the
    // height limits of picture and title derive from it.
    m_areaHeight = r.bottom - r.top;
    m_titleFont.lfHeight = m_areaHeight - kPictureMargin;
    // The size of 0 by 0 is provisional: an SS_ICON control takes the size of the icon set on it,
    // which Layout then reads from the window.
    HWND icon = CreateWindowExW(0, WC_STATIC, L"", kHelpIconStyle, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(GetResourceIcon(kHelpIcon)), 0);
    ::ShowWindow(icon, SW_HIDE);
    m_helpIcon.SubclassWindow(icon);
    return TRUE;
}

CActionArea::_ActionEntry* CActionArea::Find(int actionId) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [actionId](const auto& entry) { return entry->actionId == actionId; });
    return it == m_entries.end() ? nullptr : it->get();
}

HWND CActionArea::GetActionWindow(int actionId) const
{
    const _ActionEntry* entry = Find(actionId);
    return entry ? entry->window : nullptr;
}

void CActionArea::EnableAction(int actionId, int enable)
{
    if (const _ActionEntry* entry = Find(actionId)) ::EnableWindow(entry->window, enable == 1);
}

void CActionArea::EnableAllActions(int enable)
{
    for (const auto& entry : m_entries) ::EnableWindow(entry->window, enable == 1);
}

// Refuses an id already in use and changes nothing then. The entry joins the list only once its
// window exists, so each entry starts with a handle. Layout repositions kRight and kLeft buttons,
// so only the rectangle's size lasts for them.
bool CActionArea::AddAction(int actionId, const std::wstring& text, int alignment, const RECT& rect)
{
    if (Find(actionId)) return false;
    auto entry = std::make_unique<_ActionEntry>();
    entry->button = std::make_unique<CAtlButtonBase>();
    entry->window = entry->button->Create(m_hWnd, rect, nullptr, kButtonStyle, 0, 0);
    if (!entry->window) return false;
    SendMessageW(entry->window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    ::SetWindowTextW(entry->window, text.c_str());
    ::ShowWindow(entry->window, SW_SHOW);
    entry->actionId = actionId;
    entry->alignment = alignment;
    m_entries.push_back(std::move(entry));
    Layout();
    return true;
}

bool CActionArea::AddActionAutoSize(int actionId, const std::wstring& text, int alignment, bool autoSize)
{
    int width = kMinimumButtonWidth;
    if (autoSize && m_hWnd) {
        const auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        // A text 120 pixels wide gives a button of 130; one of 60 would give 70 and gets the
        // minimum of 100.
        width = std::max(kMinimumButtonWidth, MeasureTextWidth(m_hWnd, text, font) + 10);
    }
    return AddAction(actionId, text, alignment, RECT{0, 0, width, kButtonHeight});
}

bool CActionArea::RemoveAction(int actionId)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [actionId](const auto& entry) { return entry->actionId == actionId; });
    if (it == m_entries.end()) return false;
    // The window goes before the entry, whose button object is still there for the window's last
    // messages; Layout then closes the gap.
    if (::IsWindow((*it)->window)) ::DestroyWindow((*it)->window);
    m_entries.erase(it);
    Layout();
    return true;
}

void CActionArea::RemoveAllActions()
{
    for (const auto& entry : m_entries)
        if (::IsWindow(entry->window)) ::DestroyWindow(entry->window);
    m_entries.clear();
}

bool CActionArea::SetActionText(int actionId, const std::wstring& text)
{
    const _ActionEntry* entry = Find(actionId);
    return entry && ::SetWindowTextW(entry->window, text.c_str());
}

void CActionArea::ShowHelpButton(bool show)
{
    m_helpShown = show;
    if (m_helpIcon.m_hWnd) ::ShowWindow(m_helpIcon.m_hWnd, show ? SW_SHOW : SW_HIDE);
    Layout();
}

// A picture higher than the area allows is scaled down to fit, keeping its proportions.
bool CActionArea::SetBitmapFile(const std::wstring& path)
{
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
    if (!bitmap) return false;
    // The old picture is freed only after the new one has loaded, so a file that fails to load
    // leaves the display as it was.
    if (m_bitmap) DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    if (info.bmWidth == 0 || info.bmHeight == 0) return false;
    LONG width = info.bmWidth;
    LONG height = info.bmHeight;
    const int limit = m_areaHeight - kPictureMargin;
    if (limit > 0 && height > limit) {
        // With an area 60 high the limit is 40, so a picture of 200 by 80 has factor 2 and gets
        // 100 by 40. Only the rectangle shrinks; OnPaint stretches the full bitmap into it.
        const double factor = static_cast<double>(height) / limit;
        width = static_cast<LONG>(width / factor);
        height = static_cast<LONG>(height / factor);
    }
    m_pictureRect.right = m_pictureRect.left + width;
    m_pictureRect.bottom = m_pictureRect.top + height;
    m_pictureMode = kBitmapPicture;
    HDC screen = ::GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The top left pixel gives the colour that OnPaint leaves out. The bitmap is then deselected,
    // because GDI allows it in only one memory context at a time.
    m_transparentColour = GetPixel(memory, 0, 0);
    SelectObject(memory, old);
    DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    Layout();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

bool CActionArea::SetTitleText(const std::wstring& text, const LOGFONTW& font, COLORREF colour)
{
    m_titleText = text;
    m_titleFont = font;
    m_titleColour = colour;
    // A rectangle of no width tells Layout to measure the title; the old width would otherwise
    // remain in use.
    m_pictureRect.right = m_pictureRect.left;
    m_pictureRect.bottom = m_pictureRect.top;
    m_pictureMode = kTitlePicture;
    Layout();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

// The caller must delete the font. The height given with the title font is overridden here; being
// positive, it counts as the cell height, so the line fits what the margin leaves.
HFONT CActionArea::MakeTitleFont() const
{
    LOGFONTW font = m_titleFont;
    font.lfHeight = m_areaHeight - kPictureMargin;
    return CreateFontIndirectW(&font);
}

void CActionArea::MeasureTitle()
{
    const int height = m_areaHeight - kPictureMargin;
    if (m_titleText.empty()) {
        m_pictureRect.bottom = m_pictureRect.top + height;
        return;
    }
    HFONT font = MakeTitleFont();
    const int width = MeasureTextWidth(m_hWnd, m_titleText, font);
    DeleteObject(font);
    m_pictureRect.right = m_pictureRect.left + width + 3;
    m_pictureRect.bottom = m_pictureRect.top + height;
}

// The right group ends at the right edge (or at the help icon), in the order the buttons were
// added; the left group follows the picture and hides a button that would come too near the
// right group.
bool CActionArea::Layout()
{
    if (!m_hWnd || m_areaHeight == 0 || m_entries.empty()) return false;
    if (m_pictureMode == kTitlePicture && m_pictureRect.right == m_pictureRect.left) MeasureTitle();
    const int pictureWidth = m_pictureRect.right - m_pictureRect.left;
    // A picture 50 wide covers 10 to 60 and makes lead 63, so the first left button starts at 73.
    // A button 100 wide then moves lead to 173 and the next one starts at 183, a gap of 10.
    int lead = pictureWidth > 0 ? pictureWidth + 13 : 0;
    OffsetRect(&m_pictureRect, kGap - m_pictureRect.left, kGap - m_pictureRect.top);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int y = client.bottom / 2 - 14;
    int x = client.right;
    if (m_helpShown && m_helpIcon.m_hWnd) {
        const SIZE icon = SizeOf(m_helpIcon.m_hWnd);
        x -= icon.cx + kGap;
        ::SetWindowPos(m_helpIcon.m_hWnd, nullptr, x, client.bottom / 2 - icon.cy / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Positions run leftwards from the edge, so the walk goes backwards to put the last button
    // added outermost. In a client 500 wide without help icon, one button of 100 lands at 390.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if ((*it)->alignment != kRight) continue;
        x -= SizeOf((*it)->window).cx + kGap;
        ::SetWindowPos((*it)->window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // With x at 390 the left group must end before 370.
    const int room = std::max(0, x - 20);
    for (const auto& entry : m_entries) {
        if (entry->alignment != kLeft) continue;
        const int width = SizeOf(entry->window).cx;
        ::SetWindowPos(entry->window, nullptr, lead + kGap, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(entry->window, lead + kGap + width < room ? SW_SHOW : SW_HIDE);
        // A hidden button still takes its room, so once one does not fit, the left buttons after
        // it are hidden too.
        lead += width + kGap;
    }
    for (const auto& entry : m_entries) ::UpdateWindow(entry->window);
    return true;
}

LRESULT CActionArea::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (!Layout()) bHandled = FALSE;
    return 0;
}

LRESULT CActionArea::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    const RECT& r = m_pictureRect;
    if (m_pictureMode == kBitmapPicture && m_bitmap) {
        BITMAP info{};
        GetObjectW(m_bitmap, sizeof(info), &info);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, m_bitmap);
        TransparentBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, info.bmWidth, info.bmHeight,
                       m_transparentColour);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else if (m_pictureMode == kTitlePicture && !m_titleText.empty()) {
        HFONT font = MakeTitleFont();
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, m_titleColour);
        RECT text = r;
        DrawTextW(dc, m_titleText.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CActionArea::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    const auto sender = reinterpret_cast<HWND>(lParam);
    const WORD code = HIWORD(static_cast<DWORD>(wParam));
    // STN_CLICKED and BN_CLICKED are both 0, so the sender's handle tells the icon from a button
    // and must be tested first.
    if (sender && sender == m_helpIcon.m_hWnd && code == STN_CLICKED) {
        RequestHelp(0);
        return 0;
    }
    if (code != BN_CLICKED) {
        bHandled = FALSE;
        return 0;
    }
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [sender](const auto& entry) { return entry->window == sender; });
    if (it != m_entries.end() && m_controller) {
        // The iterator must not be used after DispatchEvent, as a handler that adds or removes
        // actions would invalidate it.
        CActionEventImpl event((*it)->actionId);
        m_controller->DispatchEvent(event);
    }
    return 0;
}

LRESULT CActionArea::OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    RequestHelp(info ? static_cast<unsigned long>(info->dwContextId) : 0);
    return TRUE;
}

// The help of the view shown, when there is one; else the context the request names.
void CActionArea::RequestHelp(unsigned long helpContextId)
{
    if (!m_controller) return;
    int viewId = 0;
    const int active = m_controller->GetActiveViewId();
    // A view with a window replaces the caller's context by its own, even when that is 0;
    // otherwise view id 0 goes with the given context.
    if (IApplicationView* view = m_controller->GetView(active); view && view->GetWindow()) {
        viewId = active;
        helpContextId = ::GetWindowContextHelpId(view->GetWindow());
    }
    m_controller->ShowHelp(viewId, helpContextId);
}

// The window's end takes the buttons and the picture with it.
LRESULT CActionArea::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Left unhandled so that the default processing of WM_DESTROY still runs.
    bHandled = FALSE;
    if (m_helpIcon.m_hWnd && ::IsWindow(m_helpIcon.m_hWnd)) m_helpIcon.UnsubclassWindow(TRUE);
    m_entries.clear();
    if (m_bitmap) DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    return 0;
}

LRESULT CActionArea::OnHelpCursor(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (!m_helpShown) {
        bHandled = FALSE;
        return 0;
    }
    // Returning TRUE after setting the cursor keeps the default processing from putting another
    // one in its place.
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
}
