/*
 * Holds a list of tools for each tooltip window and decides from relayed mouse messages which
 * tool's text to show. TipProc takes the messages; Relay compares the tool under the mouse with
 * state.current and either calls Show at once or starts kShowTimer, whose WM_TIMER calls Show.
 * Show fetches the text, sizes the window and starts kHideTimer. Hide stops both timers, while
 * popped records that the current tool has had its turn. Since current is an index into tools,
 * removing a tool has to correct it.
 */
#include "platform/ui/Tooltip.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/Gdi.h"

namespace {

enum Timer : UINT_PTR { kShowTimer = 1, kHideTimer = 2 };
constexpr UINT kInitialDelay = 500;  // milliseconds on a tool before its tip shows
constexpr UINT kShownFor = 5000;
constexpr int kPadding = 4;
constexpr int kBalloonPadding = 8;

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect;
    // Set when the text is asked for at show time; text is then empty, so TTM_GETTEXTW answers an
    // empty string for such a tool.
    bool callback = false;
    std::wstring text;
    LPARAM param = 0;
};

struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    int current = -1;     // the tool under the mouse
    bool popped = false;  // the tip of the current tool went: not again until the mouse leaves it
    POINT anchor;         // where the mouse is, on the screen
    std::wstring shown;   // the text handed over by the tool's window lives here while it is shown
};

TipState& StateOf(HWND hwnd) { return quillon::ui::detail::ControlState<TipState>(hwnd); }

// A tool is known by window and id together, so two windows may use the same id.
bool Matches(const Tool& tool, const TTTOOLINFOW& info) { return tool.hwnd == info.hwnd && tool.id == info.uId; }

// Null for a null pointer or a record below the accepted size; the callers treat null as an
// unknown tool and change nothing.
const TTTOOLINFOW* Record(LPARAM lParam)
{
    const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
    return info && info->cbSize >= TTTOOLINFOW_V2_SIZE ? info : nullptr;
}

int FindTool(TipState& state, const TTTOOLINFOW& info)
{
    auto it = std::find_if(state.tools.begin(), state.tools.end(), [&](const Tool& t) { return Matches(t, info); });
    return it == state.tools.end() ? -1 : static_cast<int>(it - state.tools.begin());
}

void SetText(Tool& tool, LPCWSTR text)
{
    tool.callback = text == LPSTR_TEXTCALLBACKW;
    // A resource id in place of a text: there are no string resources to load it from.
    bool resource = reinterpret_cast<UINT_PTR>(text) < 0x10000;
    // Null is also below 0x10000 and so gives an empty text. Neither a marker nor an id is read as
    // a string.
    tool.text = tool.callback || resource ? L"" : text;
}

void Hide(HWND hwnd)
{
    // The show timer goes too, or a tip still waiting would appear after it was dismissed.
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kHideTimer);
    if (IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_HIDE);
}

// The tool's text now: its own, or what its window hands over.
std::wstring TextOf(HWND hwnd, const Tool& tool)
{
    if (!tool.callback) return tool.text;
    NMTTDISPINFOW info;
    info.hdr.hwndFrom = hwnd;
    info.hdr.idFrom = tool.id;
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = tool.flags;
    info.lParam = tool.param;
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    LPCWSTR text = info.lpszText;
    // An answer that left lpszText null, the marker or an id is taken from szText instead.
    if (!text || text == LPSTR_TEXTCALLBACKW || reinterpret_cast<UINT_PTR>(text) < 0x10000) text = info.szText;
    // A handler may fill all 80 characters without a closing zero; this bounds the copy made by
    // the return, which must happen before info goes out of scope.
    if (text == info.szText) info.szText[79] = L'\0';
    return text;
}

void Show(HWND hwnd)
{
    TipState& state = StateOf(hwnd);
    if (!state.active || state.current < 0) return;
    // A copy, because TextOf may send a message whose handler adds or removes tools, and a
    // reference into the vector would then dangle.
    Tool tool = state.tools[static_cast<size_t>(state.current)];
    std::wstring text = TextOf(hwnd, tool);
    // The handler may also have destroyed the tooltip or removed the current tool, so the window
    // is checked and the state fetched again.
    if (!IsWindow(hwnd)) return;
    TipState& now = StateOf(hwnd);
    if (text.empty() || now.current < 0) return;
    now.shown = text;
    SetWindowTextW(hwnd, text.c_str());
    bool balloon = (GetWindowLongPtrW(hwnd, GWL_STYLE) & TTS_BALLOON) != 0;
    int padding = balloon ? kBalloonPadding : kPadding;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // DT_CALCRECT only measures: it sets box to the extent of the text. A plain tip measured at 60
    // by 13 gets a window of 60 + 8 + 1 = 69 by 13 + 8 = 21.
    RECT box{0, 0, now.maxWidth > 0 ? now.maxWidth : 4000, 0};
    DrawTextW(dc, text.c_str(), -1, &box,
              DT_CALCRECT | DT_NOPREFIX | (now.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    DeleteDC(dc);
    SetWindowPos(hwnd, nullptr, now.anchor.x, now.anchor.y + 20, box.right + 2 * padding + 1, box.bottom + 2 * padding,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown without activation, so the window being worked in keeps the keyboard.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    SetTimer(hwnd, kHideTimer, kShownFor, nullptr);
}

// The first match in the order of adding wins where tools overlap; -1 when none matches.
int ToolAt(TipState& state, const MSG& msg)
{
    // The halves are signed: 0xFFFB is -5, as happens when a captured mouse is left of the window.
    POINT at{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(msg.lParam))),
             static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(msg.lParam)))};
    for (size_t i = 0; i < state.tools.size(); ++i) {
        const Tool& tool = state.tools[i];
        bool window = (tool.flags & TTF_IDISHWND) && reinterpret_cast<HWND>(tool.id) == msg.hwnd;
        bool area = !(tool.flags & TTF_IDISHWND) && tool.hwnd == msg.hwnd && PtInRect(&tool.rect, at);
        if (window || area) return static_cast<int>(i);
    }
    return -1;
}

void Relay(HWND hwnd, const MSG* msg)
{
    if (!msg || msg->message < WM_MOUSEFIRST || msg->message > WM_MOUSELAST) return;
    TipState& state = StateOf(hwnd);
    // A button or wheel message leaves current as it is, so later moves within the same tool take
    // the early return below and start no timer.
    if (msg->message != WM_MOUSEMOVE) {
        Hide(hwnd);
        state.popped = true;
        return;
    }
    POINT at{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(msg->lParam))),
             static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(msg->lParam)))};
    ClientToScreen(msg->hwnd, &at);
    int tool = ToolAt(state, *msg);
    if (tool == state.current) {
        // While the tip waits, the anchor follows the mouse, so it appears where the mouse is when
        // the timer fires. Once shown it stays put.
        if (!IsWindowVisible(hwnd)) state.anchor = at;
        return;
    }
    // Read before Hide, which would make it false every time.
    bool wasShown = IsWindowVisible(hwnd) != FALSE;
    Hide(hwnd);
    state.current = tool;
    state.popped = false;
    state.anchor = at;
    if (tool < 0 || !state.active) return;
    if (wasShown)
        Show(hwnd);
    else
        SetTimer(hwnd, kShowTimer, kInitialDelay, nullptr);
}

void Remove(HWND hwnd, const TTTOOLINFOW* info)
{
    TipState& state = StateOf(hwnd);
    int index = info ? FindTool(state, *info) : -1;
    if (index < 0) return;
    state.tools.erase(state.tools.begin() + index);
    if (state.current == index) {
        state.current = -1;
        Hide(hwnd);
    } else if (state.current > index) {
        // Later tools moved down by one: with current 3, removing tool 1 makes it 2.
        --state.current;
    }
}

LRESULT Add(HWND hwnd, const TTTOOLINFOW* info)
{
    if (!info) return FALSE;
    Remove(hwnd, info);  // the same tool added again takes the new record
    Tool tool;
    tool.flags = info->uFlags;
    tool.hwnd = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.param = info->lParam;
    SetText(tool, info->lpszText);
    StateOf(hwnd).tools.push_back(tool);
    return TRUE;
}

LRESULT TipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    quillon::ui::detail::KeepControlState<TipState>(hwnd, message);
    switch (message) {
    case TTM_ADDTOOLW: return Add(hwnd, Record(lParam));
    case TTM_DELTOOLW: Remove(hwnd, Record(lParam)); return 0;
    case TTM_NEWTOOLRECTW:
    case TTM_UPDATETIPTEXTW: {
        const TTTOOLINFOW* info = Record(lParam);
        int index = info ? FindTool(StateOf(hwnd), *info) : -1;
        if (index < 0) return 0;
        Tool& tool = StateOf(hwnd).tools[static_cast<size_t>(index)];
        if (message == TTM_NEWTOOLRECTW)
            tool.rect = info->rect;
        else
            SetText(tool, info->lpszText);
        return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(StateOf(hwnd).tools.size());
    case TTM_GETTEXTW: {
        const TTTOOLINFOW* info = Record(lParam);
        int index = info ? FindTool(StateOf(hwnd), *info) : -1;
        if (index < 0 || !info->lpszText || wParam == 0) return 0;
        const std::wstring& text = StateOf(hwnd).tools[static_cast<size_t>(index)].text;
        // One place is kept for the closing zero: a buffer of 5 takes "Tool" from "Tooltip" and
        // the answer is 4. A size of 0 was turned away above, as wParam - 1 would wrap.
        size_t count = std::min<size_t>(text.size(), wParam - 1);
        text.copy(info->lpszText, count);
        info->lpszText[count] = L'\0';
        return static_cast<LRESULT>(count);
    }
    case TTM_ACTIVATE:
        StateOf(hwnd).active = wParam != FALSE;
        if (!wParam) Hide(hwnd);
        return 0;
    case TTM_SETMAXTIPWIDTH: return std::exchange(StateOf(hwnd).maxWidth, static_cast<int>(lParam));
    case TTM_GETMAXTIPWIDTH: return StateOf(hwnd).maxWidth;
    case TTM_RELAYEVENT: Relay(hwnd, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_POP:
        Hide(hwnd);
        StateOf(hwnd).popped = true;
        return 0;
    case WM_TIMER:
        // A window timer repeats until it is killed; this makes both fire once.
        KillTimer(hwnd, wParam);
        if (wParam == kShowTimer && !StateOf(hwnd).popped) Show(hwnd);
        if (wParam == kHideTimer) {
            Hide(hwnd);
            // Without this mark a mouse resting on the tool could bring the same tip back.
            StateOf(hwnd).popped = true;
        }
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kShowTimer);
        KillTimer(hwnd, kHideTimer);
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterTooltipClass()
{
    static std::once_flag once;
    // Registers the class a single time, even when several threads arrive together.
    std::call_once(once, [] { RegisterControlClass(TOOLTIPS_CLASSW, TipProc, COLOR_INFOBK, 8); });
}

}  // namespace quillon::ui::detail
