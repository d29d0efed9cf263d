/*
 * Runs a row of command buttons held in a per-window BarState. Rects derives the buttons' places
 * from their styles and states on demand, and painting, hit testing and the tooltip's tools share
 * those places. Messages that change the list or a button's flags end in Changed, which renews the
 * tools and repaints. A mouse press marks a button, and the release over it sends WM_COMMAND to
 * the parent. Mouse messages are relayed to the tooltip first, and its requests for text are
 * passed up to the parent.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Tooltip.h"

namespace {

constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kSeparatorWidth = 8;
constexpr int kPadding = 2;  // around the row of buttons
constexpr int kDivider = 2;  // the etched line along the top
// Centred in a button this leaves (23 - 16) / 2 = 3 pixels at the left and (22 - 15) / 2 = 3 at
// the top.
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;

struct BarState {
    std::vector<TBBUTTON> buttons;
    std::vector<std::wstring> strings;
    HIMAGELIST images = nullptr;  // the caller's
    HWND tips = nullptr;
    // Kept apart from buttons, because a tool must still be removed by its id after its button has
    // gone.
    std::vector<UINT_PTR> tools;  // the command ids the tooltip knows, as tools of this window
    // An index into buttons, or -1; TB_DELETEBUTTON resets it because the indices shift.
    int pressed = -1;             // the button under a held mouse button
    // Set while Place moves the window, to stop it from calling itself through WM_SIZE.
    bool placing = false;
};

BarState& StateOf(HWND hwnd) { return quillon::ui::detail::ControlState<BarState>(hwnd); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
int Top(HWND hwnd) { return (Style(hwnd) & CCS_NODIVIDER) ? kPadding : kPadding + kDivider; }
// 4 + 22 + 2 = 28 with the divider, 26 without it.
int Height(HWND hwnd) { return Top(hwnd) + kButtonHeight + kPadding; }

// Along the top of the parent at the bar's own height, unless it is told to keep its size.
void Place(HWND hwnd)
{
    BarState& state = StateOf(hwnd);
    RECT parent;
    // A bar without a parent stops here as well, since there is no client area to fit.
    if (state.placing || (Style(hwnd) & CCS_NORESIZE) || !GetClientRect(GetParent(hwnd), &parent)) return;
    RECT own;
    GetWindowRect(hwnd, &own);
    // The window's rectangle comes in screen coordinates, but MoveWindow wants a child's place in
    // its parent's. The top matters when CCS_NOPARENTALIGN keeps the bar where it is.
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&own), 2);
    state.placing = true;
    // MoveWindow sends WM_SIZE before it returns, and that calls Place again; the flag around it
    // ends the recursion. In a parent 640 wide the bar becomes 640 by 28, with the divider.
    MoveWindow(hwnd, 0, (Style(hwnd) & CCS_NOPARENTALIGN) ? own.top : 0, parent.right, Height(hwnd), TRUE);
    state.placing = false;
}

// Gives one rectangle for each entry of buttons, in the same order, so an index fits both. A
// button, a separator and a button span 2 to 25, 25 to 33 and 33 to 56.
std::vector<RECT> Rects(HWND hwnd)
{
    std::vector<RECT> rects;
    int x = kPadding;
    int top = Top(hwnd);
    for (const TBBUTTON& button : StateOf(hwnd).buttons) {
        // Hidden is tested first, so a hidden separator takes no room either. The empty rectangle
        // keeps the indices in step and cannot be hit, as no point lies inside it.
        int width = (button.fsState & TBSTATE_HIDDEN) ? 0
                    : (button.fsStyle & TBSTYLE_SEP)  ? kSeparatorWidth
                                                      : kButtonWidth;
        rects.push_back(RECT{x, top, x + width, top + kButtonHeight});
        x += width;
    }
    return rects;
}

// The tooltip's tools are the visible buttons, at their places now.
void SyncTips(HWND hwnd)
{
    BarState& state = StateOf(hwnd);
    if (!state.tips) return;
    TTTOOLINFOW tool;
    tool.hwnd = hwnd;
    // The old tools go by their remembered ids before the new ones are added; window and id
    // together name a tool.
    for (UINT_PTR id : state.tools) {
        tool.uId = id;
        SendMessageW(state.tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    state.tools.clear();
    auto rects = Rects(hwnd);
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const TBBUTTON& button = state.buttons[i];
        if ((button.fsStyle & TBSTYLE_SEP) || (button.fsState & TBSTATE_HIDDEN)) continue;
        tool.uId = static_cast<UINT_PTR>(button.idCommand);
        tool.rect = rects[i];
        // The tooltip asks for the text when it needs it, by a WM_NOTIFY to this window, which
        // ToolbarProc passes to the parent.
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(state.tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        state.tools.push_back(tool.uId);
    }
}

// For changes that may move, show or hide buttons. Press and Release merely invalidate, because
// the pressed and checked flags move nothing.
void Changed(HWND hwnd)
{
    SyncTips(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

int IndexOf(HWND hwnd, WPARAM command)
{
    const auto& buttons = StateOf(hwnd).buttons;
    // With a repeated command id the first button wins. Separators are searched too, so their
    // idCommand counts as well.
    auto it = std::find_if(buttons.begin(), buttons.end(),
                           [&](const TBBUTTON& b) { return b.idCommand == static_cast<int>(command); });
    return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

// The pointer leads into the vector and holds until the next insertion or deletion; null means
// that no button has the command.
TBBUTTON* ButtonOf(HWND hwnd, WPARAM command)
{
    int index = IndexOf(hwnd, command);
    return index < 0 ? nullptr : &StateOf(hwnd).buttons[static_cast<size_t>(index)];
}

LRESULT SetFlag(HWND hwnd, WPARAM command, BYTE flag, bool on)
{
    TBBUTTON* button = ButtonOf(hwnd, command);
    if (!button) return FALSE;
    button->fsState = static_cast<BYTE>(on ? (button->fsState | flag) : (button->fsState & ~flag));
    Changed(hwnd);
    return TRUE;
}

LRESULT Insert(HWND hwnd, size_t index, const TBBUTTON* buttons, size_t count)
{
    if (!buttons) return FALSE;
    auto& list = StateOf(hwnd).buttons;
    // An index past the end appends. The TBBUTTON structures are copied, so the caller's array is
    // free once this returns.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), buttons, buttons + count);
    Changed(hwnd);
    return TRUE;
}

LRESULT AddStrings(HWND hwnd, WPARAM instance, LPARAM texts)
{
    if (instance || !texts) return -1;  // there are no string resources to load from
    auto& strings = StateOf(hwnd).strings;
    auto first = static_cast<LRESULT>(strings.size());
    // The texts lie one after another, each with its null, and an empty one ends the list:
    // "Open\0Save\0\0" adds two. The result is the index of the first new string, 5 if five were
    // there before.
    for (auto text = reinterpret_cast<LPCWSTR>(texts); *text; text += wcslen(text) + 1) strings.emplace_back(text);
    return first;
}

LRESULT GetString(HWND hwnd, WPARAM wParam, LPARAM buffer)
{
    const auto& strings = StateOf(hwnd).strings;
    // The high word of wParam is the string's index, the low word the buffer's size in characters,
    // with room for the null.
    size_t index = HIWORD(static_cast<DWORD>(wParam));
    size_t size = LOWORD(static_cast<DWORD>(wParam));
    if (index >= strings.size()) return -1;
    const std::wstring& text = strings[index];
    // Without a buffer the answer is the full length, so a caller can ask first and add one for
    // the null.
    if (!buffer || size == 0) return static_cast<LRESULT>(text.size());
    // Longer text is cut: "Print" into a size of 4 gives "Pri", and the result is 3.
    size_t count = std::min(text.size(), size - 1);
    text.copy(reinterpret_cast<LPWSTR>(buffer), count);
    reinterpret_cast<LPWSTR>(buffer)[count] = L'\0';
    return static_cast<LRESULT>(count);
}

int ButtonAt(HWND hwnd, LPARAM lParam)
{
    POINT at{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
             static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
    auto rects = Rects(hwnd);
    const auto& buttons = StateOf(hwnd).buttons;
    // Separators are passed over, but disabled buttons are found; Press and Release test
    // TBSTATE_ENABLED themselves.
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], at) && !(buttons[i].fsStyle & TBSTYLE_SEP)) return static_cast<int>(i);
    return -1;
}

void Relay(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND tips = StateOf(hwnd).tips;
    if (!tips) return;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // SendMessageW returns after the tooltip has handled the event, so a MSG on the stack is
    // enough.
    SendMessageW(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void Press(HWND hwnd, LPARAM lParam)
{
    BarState& state = StateOf(hwnd);
    int index = ButtonAt(hwnd, lParam);
    if (index < 0 || !(state.buttons[static_cast<size_t>(index)].fsState & TBSTATE_ENABLED)) return;
    state.pressed = index;
    state.buttons[static_cast<size_t>(index)].fsState |= TBSTATE_PRESSED;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The release over the pressed button clicks it: a check button turns over first.
void Release(HWND hwnd, LPARAM lParam)
{
    BarState& state = StateOf(hwnd);
    // Cleared before anything else, so every way out leaves no button held. The range test follows
    // because the list may have changed since the press.
    int index = std::exchange(state.pressed, -1);
    if (index < 0 || index >= static_cast<int>(state.buttons.size())) return;
    TBBUTTON& button = state.buttons[static_cast<size_t>(index)];
    button.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    InvalidateRect(hwnd, nullptr, TRUE);
    // A release elsewhere, or on a button disabled meanwhile, lifts the button without a click.
    if (ButtonAt(hwnd, lParam) != index || !(button.fsState & TBSTATE_ENABLED)) return;
    // Turned before the command goes out, so a parent asking TB_ISBUTTONCHECKED in its handler
    // gets the new state.
    if (button.fsStyle & TBSTYLE_CHECK) button.fsState ^= TBSTATE_CHECKED;
    // This stays the last step: the parent's handler may change the buttons or destroy the bar,
    // after which button and state may no longer be used. The id travels in the low word, so its
    // low 16 bits arrive.
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.idCommand), BN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
}

// A sunken frame is the raised one with its two colours exchanged.
void Edge(HDC dc, const RECT& r, bool sunken)
{
    HBRUSH light = GetSysColorBrush(sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    HBRUSH dark = GetSysColorBrush(sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    RECT top{r.left, r.top, r.right, r.top + 1};
    RECT left{r.left, r.top, r.left + 1, r.bottom};
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    RECT right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    FillRect(dc, &bottom, dark);
    FillRect(dc, &right, dark);
}

void Draw(HWND hwnd, HDC dc)
{
    BarState& state = StateOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (!(Style(hwnd) & CCS_NODIVIDER)) {
        // The two lines fill the kDivider pixels that Top keeps free above the buttons.
        RECT shadow{0, 0, client.right, 1};
        RECT light{0, 1, client.right, 2};
        FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
        FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    }
    bool flat = (Style(hwnd) & TBSTYLE_FLAT) != 0;
    auto rects = Rects(hwnd);
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const TBBUTTON& button = state.buttons[i];
        RECT r = rects[i];
        if (button.fsState & TBSTATE_HIDDEN) continue;
        if (button.fsStyle & TBSTYLE_SEP) {
            // The etched pair sits in the middle of the gap: for 25 to 33 the dark line is at 28
            // and the light one at 29.
            int x = (r.left + r.right) / 2 - 1;
            RECT line{x, r.top + 2, x + 1, r.bottom - 2};
            RECT lit{x + 1, r.top + 2, x + 2, r.bottom - 2};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            FillRect(dc, &lit, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            continue;
        }
        bool down = (button.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) != 0;
        if (button.fsState & TBSTATE_CHECKED) {
            RECT inside = r;
            // One pixel in, to leave room for the edge drawn next.
            InflateRect(&inside, -1, -1);
            FillRect(dc, &inside, GetSysColorBrush(COLOR_3DLIGHT));
        }
        // A flat bar shows an edge just around buttons that are down; otherwise every visible
        // button has one.
        if (down || !flat) Edge(dc, r, down);
        if (state.images && button.iBitmap >= 0) {
            int shift = down ? 1 : 0;
            ImageList_Draw(state.images, button.iBitmap, dc, r.left + (kButtonWidth - kImageWidth) / 2 + shift,
                           r.top + (kButtonHeight - kImageHeight) / 2 + shift,
                           (button.fsState & TBSTATE_ENABLED) ? ILD_TRANSPARENT : ILD_BLEND50);
        }
    }
}

// The command messages name a button by its id, while TB_DELETEBUTTON, TB_GETBUTTON and
// TB_GETITEMRECT take its index.
LRESULT ButtonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    BarState& state = StateOf(hwnd);
    switch (message) {
    case TB_ENABLEBUTTON: return SetFlag(hwnd, wParam, TBSTATE_ENABLED, LOWORD(static_cast<DWORD>(lParam)) != 0);
    case TB_CHECKBUTTON: return SetFlag(hwnd, wParam, TBSTATE_CHECKED, LOWORD(static_cast<DWORD>(lParam)) != 0);
    case TB_ISBUTTONENABLED: {
        TBBUTTON* button = ButtonOf(hwnd, wParam);
        return button && (button->fsState & TBSTATE_ENABLED);
    }
    case TB_ISBUTTONCHECKED: {
        TBBUTTON* button = ButtonOf(hwnd, wParam);
        return button && (button->fsState & TBSTATE_CHECKED);
    }
    case TB_GETSTATE: {
        TBBUTTON* button = ButtonOf(hwnd, wParam);
        // -1 tells an unknown command from a button whose flags are all clear.
        return button ? button->fsState : -1;
    }
    case TB_SETSTATE: {
        TBBUTTON* button = ButtonOf(hwnd, wParam);
        if (!button) return FALSE;
        // Replaces the whole state, unlike SetFlag: a caller that leaves out TBSTATE_ENABLED
        // disables the button.
        button->fsState = static_cast<BYTE>(LOWORD(static_cast<DWORD>(lParam)));
        Changed(hwnd);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        if (wParam >= state.buttons.size()) return FALSE;
        state.buttons.erase(state.buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
        // The held index could now name a neighbour; with -1 the coming release clicks nothing.
        state.pressed = -1;
        Changed(hwnd);
        return TRUE;
    case TB_GETBUTTON:
        if (wParam >= state.buttons.size() || !lParam) return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = state.buttons[wParam];
        return TRUE;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(state.buttons.size());
    case TB_COMMANDTOINDEX: return IndexOf(hwnd, wParam);
    case TB_GETITEMRECT: {
        auto rects = Rects(hwnd);
        if (wParam >= rects.size() || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = rects[wParam];
        return TRUE;
    }
    case TB_INSERTBUTTONW: return Insert(hwnd, wParam, reinterpret_cast<const TBBUTTON*>(lParam), 1);
    // A message added to the group in ToolbarProc needs its own case here, or it would be taken
    // for TB_ADDBUTTONSW and its lParam read as buttons.
    default:  // TB_ADDBUTTONSW
        return Insert(hwnd, state.buttons.size(), reinterpret_cast<const TBBUTTON*>(lParam), wParam);
    }
}

LRESULT ToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    quillon::ui::detail::KeepControlState<BarState>(hwnd, message);
    switch (message) {
    case WM_CREATE:
        // The style is read at creation alone; setting TBSTYLE_TOOLTIPS later makes no tooltip.
        // Its tools come with the first buttons, through Changed.
        if (Style(hwnd) & TBSTYLE_TOOLTIPS)
            StateOf(hwnd).tips =
                CreateWindowExW(0, TOOLTIPS_CLASSW, L"", WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        Place(hwnd);
        return 0;
    case WM_SIZE:
    case TB_AUTOSIZE: Place(hwnd); return 0;
    case WM_DESTROY:
        // Taken out of the state first, so messages that arrive during the destruction find no
        // tooltip. As a window owned by the bar it may already be gone, hence IsWindow.
        if (HWND tips = std::exchange(StateOf(hwnd).tips, nullptr); tips && IsWindow(tips)) DestroyWindow(tips);
        return 0;
    case WM_NOTIFY: {
        // The tooltip asks for a button's text: the parent knows it.
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // The same lParam goes up, so the parent fills in the tooltip's own structure, and its
        // answer goes back unchanged.
        if (hdr && hdr->hwndFrom == StateOf(hwnd).tips && GetParent(hwnd))
            return SendMessageW(GetParent(hwnd), WM_NOTIFY, wParam, lParam);
        return 0;
    }
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(StateOf(hwnd).tips);
    case TB_SETIMAGELIST: {
        HIMAGELIST old = std::exchange(StateOf(hwnd).images, reinterpret_cast<HIMAGELIST>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(StateOf(hwnd).images);
    case TB_ADDSTRINGW: return AddStrings(hwnd, wParam, lParam);
    case TB_GETSTRINGW: return GetString(hwnd, wParam, lParam);
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_GETSTATE:
    case TB_SETSTATE:
    case TB_DELETEBUTTON:
    case TB_GETBUTTON:
    case TB_BUTTONCOUNT:
    case TB_COMMANDTOINDEX:
    case TB_GETITEMRECT:
    case TB_INSERTBUTTONW:
    case TB_ADDBUTTONSW: return ButtonMessage(hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE: Relay(hwnd, message, wParam, lParam); return 0;
    case WM_LBUTTONDOWN:
    // In a class that receives double clicks, the second press of a quick pair comes as this
    // message; treating it as a press makes both clicks count.
    case WM_LBUTTONDBLCLK:
        Relay(hwnd, message, wParam, lParam);
        Press(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        // Relayed ahead of Release, whose WM_COMMAND may lead the parent to destroy the bar.
        Relay(hwnd, message, wParam, lParam);
        Release(hwnd, lParam);
        return 0;
    default:
        if (quillon::ui::detail::PaintControl(hwnd, message, wParam, Draw)) return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterToolbarClass()
{
    static std::once_flag once;
    // Can be called again at no cost, from several threads too: the class is registered once.
    std::call_once(once, [] { RegisterControlClass(TOOLBARCLASSNAMEW, ToolbarProc, COLOR_BTNFACE, 8); });
}

}  // namespace quillon::ui::detail
