/*
 * Keeps a window's tabs and selection in a per-window TabState and answers the TCM_ messages, the
 * mouse and the keys from it. No positions are stored: LayOut works out the rectangles and the row
 * count afresh, and painting, hit testing, TCM_GETITEMRECT and the page arithmetic in Adjust go
 * through it, so they agree with one another. Clicks and arrow keys meet in Choose, which asks the
 * parent before it moves the selection, while TCM_SETCURSEL writes it directly. Code that changes
 * the state then invalidates the window, and Draw shows the result at the next paint.
 */
#include "platform/ui/TabControl.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Gdi.h"

namespace {

constexpr int kThickness = 20;  // a tab's height (its width when the tabs run down a side)
constexpr int kPadding = 6;     // on either side of a tab's text
constexpr int kImageSize = 16;
constexpr int kEdge = 2;  // from the control's edge to the first tab
// Between the control's edge and the page on the sides without tabs, and between the tabs and
// the page; the same numbers the tabbed views lay their pages out with.
constexpr int kMargin = 3;
// Equals kEdge + kMargin (2 + 3), so one row of tabs takes 25 pixels: the tabs end at 22 and the
// page starts 3 further on.
constexpr int kStripExtra = 5;

struct Tab {
    std::wstring text;
    int image = -1;
    LPARAM param = 0;
};

// selected is an index into tabs, or -1 for none; Insert and Remove shift it so that it stays with
// the same tab.
struct TabState {
    std::vector<Tab> tabs;
    int selected = -1;
    HIMAGELIST images = nullptr;  // the caller's
};

// rects runs parallel to TabState::tabs, so one index serves both.
struct Layout {
    std::vector<RECT> rects;
    int rows = 0;
};

TabState& StateOf(HWND hwnd) { return quillon::ui::detail::ControlState<TabState>(hwnd); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
bool Vertical(HWND hwnd) { return (Style(hwnd) & TCS_VERTICAL) != 0; }

HFONT FontOf(HWND hwnd)
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The text's length along its own direction, whatever the font's turn.
int TextLength(HWND hwnd, const std::wstring& text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // Without a DC to measure in, six pixels a character stand in for the length: 24 for "Save".
    if (!dc) return static_cast<int>(text.size()) * 6;
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
    SIZE size;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The caller's font must be out of the DC before the DC goes; the font itself is not ours to
    // delete.
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

// The tabs side by side from the first corner, wrapping into a new row where the next would pass
// the far edge (with TCS_MULTILINE or TCS_VERTICAL; else one row runs on past it). Row 0 lies
// against the page.
Layout LayOut(HWND hwnd)
{
    TabState& state = StateOf(hwnd);
    DWORD style = Style(hwnd);
    bool vertical = (style & TCS_VERTICAL) != 0;
    bool wrap = vertical || (style & TCS_MULTILINE);
    RECT client;
    GetClientRect(hwnd, &client);
    int limit = (vertical ? client.bottom : client.right) - kEdge;
    Layout layout;
    std::vector<std::pair<int, int>> spans;  // row, start along the row
    int along = kEdge;
    int row = 0;
    for (const Tab& tab : state.tabs) {
        // The image's share, 16 + 3, is the same step DrawLabel moves the text by, under the same
        // condition; change both together.
        int length = TextLength(hwnd, tab.text) + 2 * kPadding + (state.images && tab.image >= 0 ? kImageSize + 3 : 0);
        // With a client 100 wide the limit is 98: tabs 40 long lie at 2 and 42, and the third
        // would end at 122, so it opens row 1. The test on kEdge lets a tab longer than a whole
        // row stay at the row's start instead of leaving an empty row before it.
        if (wrap && along > kEdge && along + length > limit) {
            ++row;
            along = kEdge;
        }
        spans.emplace_back(row, along);
        // For now left and right hold the span along the row. The place across it depends on the
        // final number of rows, which is known after this loop.
        layout.rects.push_back(RECT{along, 0, along + length, 0});
        along += length;
    }
    layout.rows = state.tabs.empty() ? 0 : row + 1;
    int rows = layout.rows;
    for (size_t i = 0; i < spans.size(); ++i) {
        int r = spans[i].first;
        RECT& rect = layout.rects[i];
        int across = 0;  // the row's near side, counted from the control's tab side
        // TCS_RIGHT and TCS_BOTTOM are the same bit, so the vertical style has to be tested with
        // it. With two rows on top, row 1 starts at 2 and row 0 at 22, next to the page.
        if (vertical && (style & TCS_RIGHT))
            across = client.right - kEdge - (rows - r) * kThickness;
        else if (!vertical && (style & TCS_BOTTOM))
            across = client.bottom - kEdge - (rows - r) * kThickness;
        else
            across = kEdge + (rows - 1 - r) * kThickness;
        // Down a side, the span along the row becomes top and bottom.
        if (vertical)
            rect = RECT{across, rect.left, across + kThickness, rect.right};
        else
            rect = RECT{rect.left, across, rect.right, across + kThickness};
    }
    return layout;
}

// The page: the rectangle less the tab rows and the margins (or the reverse).
void Adjust(HWND hwnd, bool larger, RECT* rect)
{
    if (!rect) return;
    DWORD style = Style(hwnd);
    // The row count follows from the control's present size, not from the rectangle passed in.
    // Without tabs the strip is still kStripExtra wide.
    int strip = kStripExtra + LayOut(hwnd).rows * kThickness;
    // With one row on top, 0,0,200,100 becomes the page 3,25,197,97; the sign turned round leads
    // from that page back to the window.
    int sign = larger ? -1 : 1;
    RECT sides{kMargin, kMargin, kMargin, kMargin};
    if (style & TCS_VERTICAL)
        ((style & TCS_RIGHT) ? sides.right : sides.left) = strip;
    else
        ((style & TCS_BOTTOM) ? sides.bottom : sides.top) = strip;
    rect->left += sign * sides.left;
    rect->top += sign * sides.top;
    rect->right -= sign * sides.right;
    rect->bottom -= sign * sides.bottom;
}

int HitTest(HWND hwnd, TCHITTESTINFO* info)
{
    if (!info) return -1;
    Layout layout = LayOut(hwnd);
    info->flags = TCHT_NOWHERE;
    for (size_t i = 0; i < layout.rects.size(); ++i) {
        // PtInRect leaves out the right and bottom edges, so a point on the border of two
        // neighbours belongs to the later one. A hit on the image is reported as the label too.
        if (!PtInRect(&layout.rects[i], info->pt)) continue;
        info->flags = TCHT_ONITEMLABEL;
        return static_cast<int>(i);
    }
    return -1;
}

void Invalidate(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// The person's choice: the parent may refuse it.
void Choose(HWND hwnd, int index)
{
    TabState& state = StateOf(hwnd);
    // The -1 of a missed hit test and a step past either end stop here, as does the tab already
    // selected, so none of them notifies the parent.
    if (index < 0 || index >= static_cast<int>(state.tabs.size()) || index == state.selected) return;
    NMHDR change;
    // The parent's handler may destroy the window or delete tabs, hence the window test, the state
    // fetched anew and the second check of the index.
    if (quillon::ui::detail::SendNotify(hwnd, TCN_SELCHANGING, &change) || !IsWindow(hwnd)) return;
    TabState& now = StateOf(hwnd);
    if (index >= static_cast<int>(now.tabs.size())) return;
    now.selected = index;
    Invalidate(hwnd);
    quillon::ui::detail::SendNotify(hwnd, TCN_SELCHANGE, &change);
}

void Apply(Tab& tab, const TCITEMW& item)
{
    // A field whose mask bit is missing keeps its value, which lets TCM_SETITEMW change one field
    // alone. A null text with TCIF_TEXT empties the label.
    if (item.mask & TCIF_TEXT) tab.text = item.pszText ? item.pszText : L"";
    if (item.mask & TCIF_IMAGE) tab.image = item.iImage;
    if (item.mask & TCIF_PARAM) tab.param = item.lParam;
}

LRESULT Insert(HWND hwnd, WPARAM where, const TCITEMW* item)
{
    TabState& state = StateOf(hwnd);
    if (!item) return -1;
    // An index past the end is cut to the end, so the return value may differ from the one asked
    // for.
    size_t index = std::min<size_t>(where, state.tabs.size());
    Tab tab;
    Apply(tab, *item);
    state.tabs.insert(state.tabs.begin() + static_cast<std::ptrdiff_t>(index), tab);
    // A tab put in at or before the selected one pushes it along: with 2 selected, an insertion at
    // 0 makes it 3. No notification is sent.
    if (state.selected < 0)
        state.selected = 0;  // the first tab is selected as it comes
    else if (state.selected >= static_cast<int>(index))
        ++state.selected;
    Invalidate(hwnd);
    return static_cast<LRESULT>(index);
}

BOOL Remove(HWND hwnd, WPARAM index)
{
    TabState& state = StateOf(hwnd);
    if (index >= state.tabs.size()) return FALSE;
    state.tabs.erase(state.tabs.begin() + static_cast<std::ptrdiff_t>(index));
    // Deleting the selected tab leaves none selected rather than a neighbour; with 2 selected,
    // deleting 0 makes it 1.
    if (state.selected == static_cast<int>(index))
        state.selected = -1;
    else if (state.selected > static_cast<int>(index))
        --state.selected;
    Invalidate(hwnd);
    return TRUE;
}

BOOL GetItem(HWND hwnd, WPARAM index, TCITEMW* item)
{
    TabState& state = StateOf(hwnd);
    if (!item || index >= state.tabs.size()) return FALSE;
    const Tab& tab = state.tabs[index];
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // cchTextMax counts the terminator: room for 4 takes three characters and the null. The
        // text goes into the caller's own buffer, and longer text is cut.
        size_t count = std::min(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        tab.text.copy(item->pszText, count);
        item->pszText[count] = L'\0';
    }
    if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
    if (item->mask & TCIF_PARAM) item->lParam = tab.param;
    return TRUE;
}

// Draws a one-pixel frame inside r. The bottom and right lines come last, so the two corners they
// share with the light lines turn out dark.
void DrawEdges(HDC dc, const RECT& r, bool raised)
{
    HBRUSH light = GetSysColorBrush(raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    HBRUSH dark = GetSysColorBrush(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT);
    RECT top{r.left, r.top, r.right, r.top + 1};
    RECT left{r.left, r.top, r.left + 1, r.bottom};
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    RECT right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    FillRect(dc, &bottom, dark);
    FillRect(dc, &right, dark);
}

// A tab's text, turned with a side's tabs: the caller's turned font, or a turned copy of it.
void DrawLabel(HWND hwnd, HDC dc, const Tab& tab, RECT r, bool vertical)
{
    TabState& state = StateOf(hwnd);
    // The image comes first along the tab, at the left or at the top, and r shrinks past it so
    // that the text is centred in what remains.
    if (state.images && tab.image >= 0) {
        int x = vertical ? r.left + (r.right - r.left - kImageSize) / 2 : r.left + kPadding;
        int y = vertical ? r.top + kPadding : r.top + (r.bottom - r.top - kImageSize) / 2;
        ImageList_Draw(state.images, tab.image, dc, x, y, ILD_TRANSPARENT);
        (vertical ? r.top : r.left) += kImageSize + 3;
    }
    if (!vertical) {
        DrawTextW(dc, tab.text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    bool right = (Style(hwnd) & TCS_RIGHT) != 0;
    LOGFONTW log;
    GetObjectW(FontOf(hwnd), sizeof log, &log);
    HFONT turned = nullptr;
    // Escapement counts tenths of a degree anticlockwise: 900 reads upwards on the left side, 2700
    // downwards on the right. A font already turned is used as it is.
    if (log.lfEscapement == 0) {
        log.lfEscapement = log.lfOrientation = right ? 2700 : 900;
        turned = CreateFontIndirectW(&log);
    }
    HGDIOBJ old = SelectObject(dc, turned ? turned : FontOf(hwnd));
    SIZE size;
    GetTextExtentPoint32W(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &size);
    // The extent is measured along the text, so cx is set against the tab's height and cy against
    // its width. The clamp to 0 makes overlong text begin at the tab's edge.
    int slack = std::max<int>(0, (r.bottom - r.top - size.cx) / 2);
    int side = std::max<int>(0, (r.right - r.left - size.cy) / 2);
    // The output point is the text's own top left corner, which the turn carries to the upper
    // right for 2700 and to the lower left for 900.
    if (right)
        ExtTextOutW(dc, r.right - side, r.top + slack, 0, nullptr, tab.text.c_str(), static_cast<UINT>(tab.text.size()),
                    nullptr);
    else
        ExtTextOutW(dc, r.left + side, r.bottom - slack, 0, nullptr, tab.text.c_str(),
                    static_cast<UINT>(tab.text.size()), nullptr);
    SelectObject(dc, old);
    // The turned copy is this function's own; it may be deleted once the old font is back in the
    // DC.
    if (turned) DeleteObject(turned);
}

void Draw(HWND hwnd, HDC dc)
{
    TabState& state = StateOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT page = client;
    Adjust(hwnd, false, &page);
    // Puts the frame two pixels outside the page: with one row on top it starts at y 23, just
    // below the tabs, which end at 22.
    InflateRect(&page, kMargin - 1, kMargin - 1);
    if (!state.tabs.empty()) DrawEdges(dc, page, true);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    Layout layout = LayOut(hwnd);
    bool vertical = Vertical(hwnd);
    for (size_t i = 0; i < layout.rects.size(); ++i) {
        RECT r = layout.rects[i];
        if (static_cast<int>(i) == state.selected) {
            // The selected tab grows by a pixel on each side, while its label and focus frame keep
            // the plain rectangle, so the text does not jump.
            InflateRect(&r, 1, 1);
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        }
        DrawEdges(dc, r, true);
        DrawLabel(hwnd, dc, state.tabs[i], layout.rects[i], vertical);
        if (static_cast<int>(i) == state.selected && GetFocus() == hwnd) {
            RECT focus = layout.rects[i];
            InflateRect(&focus, -3, -3);
            FrameRect(dc, &focus, GetSysColorBrush(COLOR_BTNSHADOW));
        }
    }
    SelectObject(dc, oldFont);
}

void Key(HWND hwnd, WPARAM key)
{
    // The four arrows work whichever way the tabs run. With nothing selected, a step forward from
    // -1 lands on tab 0.
    int step = key == VK_LEFT || key == VK_UP ? -1 : key == VK_RIGHT || key == VK_DOWN ? 1 : 0;
    if (step) Choose(hwnd, StateOf(hwnd).selected + step);
}

LRESULT TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    quillon::ui::detail::KeepControlState<TabState>(hwnd, message);
    switch (message) {
    // Without this answer a dialog would use the arrow keys to move the focus between its
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(StateOf(hwnd).images);
    case TCM_SETIMAGELIST: {
        // The list stays the caller's: the old one is handed back, not destroyed.
        HIMAGELIST old = std::exchange(StateOf(hwnd).images, reinterpret_cast<HIMAGELIST>(lParam));
        Invalidate(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(StateOf(hwnd).tabs.size());
    case TCM_INSERTITEMW: return Insert(hwnd, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM: return Remove(hwnd, wParam);
    case TCM_DELETEALLITEMS:
        StateOf(hwnd).tabs.clear();
        StateOf(hwnd).selected = -1;
        Invalidate(hwnd);
        return TRUE;
    case TCM_GETITEMW: return GetItem(hwnd, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW: {
        TabState& state = StateOf(hwnd);
        if (!lParam || wParam >= state.tabs.size()) return FALSE;
        Apply(state.tabs[wParam], *reinterpret_cast<const TCITEMW*>(lParam));
        Invalidate(hwnd);
        return TRUE;
    }
    case TCM_GETITEMRECT: {
        Layout layout = LayOut(hwnd);
        if (!lParam || wParam >= layout.rects.size()) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = layout.rects[wParam];
        return TRUE;
    }
    case TCM_GETCURSEL: return StateOf(hwnd).selected;
    case TCM_SETCURSEL: {
        TabState& state = StateOf(hwnd);
        // wParam is unsigned, so a caller's -1 is out of range too: it returns -1 and the
        // selection stays.
        if (wParam >= state.tabs.size()) return -1;
        int previous = std::exchange(state.selected, static_cast<int>(wParam));
        Invalidate(hwnd);
        return previous;
    }
    case TCM_HITTEST: return HitTest(hwnd, reinterpret_cast<TCHITTESTINFO*>(lParam));
    case TCM_ADJUSTRECT: Adjust(hwnd, wParam != FALSE, reinterpret_cast<RECT*>(lParam)); return 0;
    case TCM_GETROWCOUNT: return LayOut(hwnd).rows;
    case WM_LBUTTONDOWN: {
        if (!(Style(hwnd) & TCS_FOCUSNEVER)) SetFocus(hwnd);
        TCHITTESTINFO hit;
        // The casts to SHORT keep the sign, since mouse coordinates can be negative.
        hit.pt = POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                       static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
        Choose(hwnd, HitTest(hwnd, &hit));
        return 0;
    }
    case WM_LBUTTONUP: {
        NMHDR click;
        quillon::ui::detail::SendNotify(hwnd, NM_CLICK, &click);
        return 0;
    }
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    // The focus frame depends on the focus and the wrapping on the size, so these need a full
    // repaint.
    case WM_SIZE: Invalidate(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        if (quillon::ui::detail::PaintControl(hwnd, message, wParam, Draw)) return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterTabControlClass()
{
    static std::once_flag once;
    // Later calls do nothing, and a thread arriving during the first waits until the class is
    // registered.
    std::call_once(once, [] { RegisterControlClass(WC_TABCONTROLW, TabProc, COLOR_BTNFACE, 8); });
}

}  // namespace quillon::ui::detail
