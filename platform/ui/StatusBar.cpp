/*
 * Implements a status bar that keeps itself along the bottom of its parent and is divided into
 * parts, each with a text, an icon and a tip. StatusProc sorts the messages: layout goes to
 * SetParts, contents to PartMessage, and the mouse to the tooltip and the parent. Painting, hit
 * testing, tooltip areas and text measuring all take their geometry from PartRect, so they agree.
 * State is kept per window and reached through StateOf. Whenever the edges or the bar's size
 * change, SyncTips must run to move the tooltip's tools along.
 */
#include "platform/ui/StatusBar.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Tooltip.h"

namespace {

constexpr int kHeight = 22;
// PartRect lays out with these values and SB_GETBORDERS hands them out in this order.
constexpr int kBorders[3] = {0, 2, 2};  // horizontal, vertical, between parts
// As many parts as the one-byte index in PartMessage can address.
constexpr WPARAM kMaxParts = 256;
constexpr int kTextMargin = 3;  // between a part's frame and its icon, and between icon and text
constexpr int kIconSize = 16;

// The right edge is a client coordinate, not a width; the left edge follows from the part before.
struct Part {
    int right = -1;  // -1: to the end of the bar
    std::wstring text;
    std::wstring tip;
    HICON icon = nullptr;
};

struct BarState {
    // Starts with one part reaching to the end of the bar. SetParts refuses a count of zero, so
    // there is always at least one.
    std::vector<Part> parts = std::vector<Part>(1);
    // Set while Place moves the window, because the move sends WM_SIZE, which calls Place again.
    bool placing = false;
    HWND tips = nullptr;  // with SBARS_TOOLTIPS: one tool per part, asking the bar for its text
    size_t toolCount = 0;
    std::wstring shownTip;  // the text handed to the tooltip lives here while it is shown
};

BarState& StateOf(HWND hwnd) { return quillon::ui::detail::ControlState<BarState>(hwnd); }

// Along the bottom of the parent at the bar's own height, whatever the caller asked.
void Place(HWND hwnd)
{
    BarState& state = StateOf(hwnd);
    RECT parent;
    // Without the guard, MoveWindow and WM_SIZE would call each other in turn. A bar whose parent
    // has no client rectangle stays where it is.
    if (state.placing || !GetClientRect(GetParent(hwnd), &parent)) return;
    state.placing = true;
    MoveWindow(hwnd, 0, parent.bottom - kHeight, parent.right, kHeight, TRUE);
    state.placing = false;
}

// The index must be below the part count. With edges 100, 200 and -1 in a client area of 400 by
// 22, part 1 spans 102..200 and part 2 spans 202..400, both from 2 to 20 in height.
RECT PartRect(HWND hwnd, size_t index)
{
    const auto& parts = StateOf(hwnd).parts;
    RECT client;
    GetClientRect(hwnd, &client);
    int left = index == 0 ? kBorders[0] : parts[index - 1].right + kBorders[2];
    int right = parts[index].right < 0 ? client.right - kBorders[0] : parts[index].right;
    // An edge left of the part's start gives an empty part rather than a reversed rectangle.
    return RECT{left, kBorders[1], std::max(left, right), client.bottom - kBorders[1]};
}

// The size counts characters including the terminator: with 5, "Ready" is cut to "Read". The
// result is terminated whenever anything is written.
void CopyOut(const std::wstring& text, LPARAM buffer, size_t size)
{
    if (!buffer || size == 0) return;
    size_t count = std::min(text.size(), size - 1);
    text.copy(reinterpret_cast<LPWSTR>(buffer), count);
    reinterpret_cast<LPWSTR>(buffer)[count] = L'\0';
}

// Inside the part's frame, after its icon.
RECT TextRect(HWND hwnd, size_t index)
{
    RECT r = PartRect(hwnd, index);
    // Text starts 3 pixels into the part, or 3 + 16 + 3 = 22 pixels when there is an icon.
    r.left += kTextMargin + (StateOf(hwnd).parts[index].icon ? kIconSize + kTextMargin : 0);
    r.right = std::max(r.left, r.right - 1);
    return r;
}

void Draw(HWND hwnd, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const auto& parts = StateOf(hwnd).parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        RECT r = PartRect(hwnd, i);
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        if (parts[i].icon)
            DrawIconEx(dc, r.left + kTextMargin, r.top + (r.bottom - r.top - kIconSize) / 2, parts[i].icon, kIconSize,
                       kIconSize, 0, nullptr, DI_NORMAL);
        r = TextRect(hwnd, i);
        DrawTextW(dc, parts[i].text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // The device context belongs to the caller, so it gets its own font back.
    SelectObject(dc, oldFont);
}

// The tooltip's tools are the parts, at their places now.
void SyncTips(HWND hwnd)
{
    BarState& state = StateOf(hwnd);
    if (!state.tips) return;
    TTTOOLINFOW tool;
    tool.hwnd = hwnd;
    // The old tools are removed by the old count, before toolCount is replaced. Otherwise going
    // from three parts to two would leave a tool behind for the third.
    for (size_t i = 0; i < state.toolCount; ++i) {
        tool.uId = i;
        SendMessageW(state.tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    state.toolCount = state.parts.size();
    for (size_t i = 0; i < state.toolCount; ++i) {
        tool.uId = i;
        tool.rect = PartRect(hwnd, i);
        // The tooltip asks for the text when it needs it, so a changed tip takes effect without
        // adding the tools again.
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(state.tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// Only x is compared, and the right edge is exclusive. With a first edge at 100, x = 100 and 101
// lie in the gap before the next part and give the part count, meaning none.
size_t PartAt(HWND hwnd, POINT at)
{
    const size_t count = StateOf(hwnd).parts.size();
    for (size_t i = 0; i < count; ++i) {
        RECT r = PartRect(hwnd, i);
        if (at.x >= r.left && at.x < r.right) return i;
    }
    return count;
}

POINT PointOf(LPARAM lParam)
{
    // The casts to SHORT keep the sign, so 0xFFFF is read as -1 for a point left of or above the
    // bar.
    return POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                 static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

void Relay(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND tips = StateOf(hwnd).tips;
    if (!tips) return;
    // Rebuilds the message for the tooltip. A local is enough, since SendMessageW returns only
    // after the tooltip has handled it.
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendMessageW(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// A click tells the parent which part it hit (the part count when it hit none).
void NotifyClick(HWND hwnd, UINT code, LPARAM lParam)
{
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    NMMOUSE mouse;
    mouse.hdr.hwndFrom = hwnd;
    mouse.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(hwnd, GWLP_ID));
    mouse.hdr.code = code;
    mouse.pt = PointOf(lParam);
    mouse.dwItemSpec = PartAt(hwnd, mouse.pt);
    SendMessageW(parent, WM_NOTIFY, mouse.hdr.idFrom, reinterpret_cast<LPARAM>(&mouse));
}

// The tooltip asks for a part's text.
LRESULT TipText(HWND hwnd, LPARAM lParam)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    BarState& state = StateOf(hwnd);
    // Only the bar's own tooltip is answered; other notifications are ignored.
    if (!info || info->hdr.hwndFrom != state.tips || info->hdr.code != TTN_GETDISPINFOW) return 0;
    // The tooltip receives a bare pointer, so the text is copied into the state, where it lives
    // until the next request even if the part's tip changes meanwhile. An index past the parts
    // gives an empty text.
    state.shownTip = info->hdr.idFrom < state.parts.size() ? state.parts[info->hdr.idFrom].tip : L"";
    info->lpszText = state.shownTip.data();
    return 0;
}

// The tooltip gets each message handled here; the parent hears only of button releases and left
// double clicks.
LRESULT Mouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Relay(hwnd, message, wParam, lParam);
    if (message == WM_LBUTTONUP) NotifyClick(hwnd, NM_CLICK, lParam);
    if (message == WM_RBUTTONUP) NotifyClick(hwnd, NM_RCLICK, lParam);
    if (message == WM_LBUTTONDBLCLK) NotifyClick(hwnd, NM_DBLCLK, lParam);
    return 0;
}

LRESULT PartMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& parts = StateOf(hwnd).parts;
    // Only the low byte is the part's index. The bits above it, where SB_SETTEXTW carries a
    // drawing style, are ignored.
    size_t index = LOWORD(static_cast<DWORD>(wParam)) & 0xFF;
    if (index >= parts.size()) return message == SB_GETICON ? 0 : FALSE;
    Part& part = parts[index];
    switch (message) {
    case SB_SETTEXTW:
        part.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case SB_GETTEXTLENGTHW: return static_cast<LRESULT>(part.text.size());
    // No buffer size comes with this message, so the caller must provide room for the length from
    // SB_GETTEXTLENGTHW plus a terminator.
    case SB_GETTEXTW: CopyOut(part.text, lParam, part.text.size() + 1); return static_cast<LRESULT>(part.text.size());
    case SB_GETRECT:
        if (!lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = PartRect(hwnd, index);
        return TRUE;
    case SB_SETICON:
        part.icon = reinterpret_cast<HICON>(lParam);  // the caller's: it stays the caller's to destroy
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case SB_GETICON: return reinterpret_cast<LRESULT>(part.icon);
    case SB_SETTIPTEXTW: part.tip = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L""; return TRUE;
    default:  // SB_GETTIPTEXTW
        // The high word is the buffer's size in characters, and a longer tip is cut to it.
        CopyOut(part.tip, lParam, HIWORD(static_cast<DWORD>(wParam)));
        return TRUE;
    }
}

LRESULT SetParts(HWND hwnd, WPARAM count, LPARAM edges)
{
    if (count == 0 || count > kMaxParts || !edges) return FALSE;
    auto& parts = StateOf(hwnd).parts;
    // Parts that remain keep their text, tip and icon; added ones start empty, and those past the
    // new count are dropped.
    parts.resize(count);
    for (size_t i = 0; i < count; ++i) parts[i].right = reinterpret_cast<const int*>(edges)[i];
    SyncTips(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Answers the full count even when the array is null or shorter, so a caller can ask for the count
// first and fetch the edges afterwards.
LRESULT GetParts(HWND hwnd, WPARAM size, LPARAM edges)
{
    const auto& parts = StateOf(hwnd).parts;
    for (size_t i = 0; edges && i < std::min<size_t>(size, parts.size()); ++i)
        reinterpret_cast<int*>(edges)[i] = parts[i].right;
    return static_cast<LRESULT>(parts.size());
}

LRESULT StatusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Comes before the switch, since the cases below reach the state through StateOf.
    quillon::ui::detail::KeepControlState<BarState>(hwnd, message);
    switch (message) {
    case WM_CREATE:
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & SBARS_TOOLTIPS)
            StateOf(hwnd).tips =
                CreateWindowExW(0, TOOLTIPS_CLASSW, L"", WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        // The bar is placed before the tools are added, because their rectangles depend on its
        // final width.
        Place(hwnd);
        SyncTips(hwnd);
        return 0;
    case WM_SIZE:
        // In the WM_SIZE caused by Place itself, the guard skips the move, but the tools are still
        // brought to the new size.
        Place(hwnd);
        SyncTips(hwnd);
        return 0;
    case WM_DESTROY:
        // The handle is cleared before the window is destroyed, so messages arriving meanwhile
        // find no tooltip. IsWindow covers one that is already gone.
        if (HWND tips = std::exchange(StateOf(hwnd).tips, nullptr); tips && IsWindow(tips)) DestroyWindow(tips);
        return 0;
    case WM_NOTIFY: return TipText(hwnd, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return Mouse(hwnd, message, wParam, lParam);
    case SB_SETPARTS: return SetParts(hwnd, wParam, lParam);
    case SB_GETPARTS: return GetParts(hwnd, wParam, lParam);
    case SB_GETBORDERS:
        if (!lParam) return FALSE;
        std::copy(std::begin(kBorders), std::end(kBorders), reinterpret_cast<int*>(lParam));
        return TRUE;
    case SB_SETTEXTW:
    case SB_GETTEXTW:
    case SB_GETTEXTLENGTHW:
    case SB_GETRECT:
    case SB_SETICON:
    case SB_GETICON:
    case SB_SETTIPTEXTW:
    case SB_GETTIPTEXTW: return PartMessage(hwnd, message, wParam, lParam);
    default:
        if (quillon::ui::detail::PaintControl(hwnd, message, wParam, Draw)) return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterStatusBarClass()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterControlClass(STATUSCLASSNAMEW, StatusProc, COLOR_BTNFACE, 8); });
}

// Pairs each non-empty text with the size it needs and the room its part leaves it, so a caller
// can tell which texts are cut short. Without a device context the list is empty.
std::vector<ShownText> StatusBarTexts(HWND hwnd)
{
    std::vector<ShownText> texts;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return texts;
    // The same font as in Draw, or the measured sizes would not match what is painted.
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const auto& parts = StateOf(hwnd).parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].text.empty()) continue;
        const RECT room = TextRect(hwnd, i);
        SIZE needed{};
        GetTextExtentPoint32W(dc, parts[i].text.c_str(), static_cast<int>(parts[i].text.size()), &needed);
        texts.push_back({parts[i].text, needed, {room.right - room.left, room.bottom - room.top}});
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    return texts;
}

}  // namespace quillon::ui::detail
