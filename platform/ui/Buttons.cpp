#include "platform/ui/Buttons.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"

namespace {

void NotifyParent(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// The window-long slots of a button: its check and its image (with its type in the slot after it).
constexpr int kCheckSlot = 0;
constexpr int kImageSlot = 8;

DWORD Kind(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

bool StartsGroup(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_GROUP) != 0; }

// The siblings of the button's group, in z-order: from the nearest one at or before it that
// starts a group up to the next one that starts another.
std::vector<HWND> GroupOf(HWND hwnd)
{
    HWND first = hwnd;
    while (!StartsGroup(first)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous) break;
        first = previous;
    }
    std::vector<HWND> group{first};
    for (HWND next = GetWindow(first, GW_HWNDNEXT); next && !StartsGroup(next); next = GetWindow(next, GW_HWNDNEXT))
        group.push_back(next);
    return group;
}

// A click on an automatic radio button checks it and clears the other radio buttons of its group
// (those that say so through WM_GETDLGCODE, also when another class stands over the button).
void CheckInGroup(HWND hwnd)
{
    for (HWND sibling : GroupOf(hwnd))
        if (sibling != hwnd && (SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            SendMessageW(sibling, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

LRESULT SetCheck(HWND hwnd, WPARAM check)
{
    SetWindowLongPtrW(hwnd, kCheckSlot, check == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
    // The checked radio button is the one the tab key reaches in its group.
    if (IsRadio(Kind(hwnd))) {
        auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        SetWindowLongPtrW(hwnd, GWL_STYLE, check == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
    quillon::ui::detail::SyncState(hwnd);
    return 0;
}

LRESULT SetImage(HWND hwnd, int slot, WPARAM type, LPARAM image)
{
    if (type != IMAGE_BITMAP && type != IMAGE_ICON) return 0;
    LONG_PTR previous = SetWindowLongPtrW(hwnd, slot, image);
    SetWindowLongPtrW(hwnd, slot + 8, static_cast<LONG_PTR>(type));
    quillon::ui::detail::SyncState(hwnd);
    return previous;
}

LRESULT GetImage(HWND hwnd, int slot, WPARAM type)
{
    return static_cast<WPARAM>(GetWindowLongPtrW(hwnd, slot + 8)) == type ? GetWindowLongPtrW(hwnd, slot) : 0;
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    switch (message) {
    case WM_GETDLGCODE:
        if (IsRadio(style & BS_TYPEMASK)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON | ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_CLICK:
        if (!IsWindowEnabled(hwnd)) return 0;
        // An automatic check box turns itself over, an automatic radio button checks itself,
        // before its parent hears of the click.
        if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
            SendMessageW(hwnd, BM_SETCHECK,
                         GetWindowLongPtrW(hwnd, kCheckSlot) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        if ((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) CheckInGroup(hwnd);
        NotifyParent(hwnd, BN_CLICKED);
        return 0;
    case BM_GETCHECK: return GetWindowLongPtrW(hwnd, kCheckSlot);
    case BM_SETCHECK: return SetCheck(hwnd, wParam);
    case BM_SETSTYLE:
        SetWindowLongPtrW(hwnd, GWL_STYLE, (style & 0xFFFF0000) | LOWORD(static_cast<DWORD>(wParam)));
        quillon::ui::detail::SyncState(hwnd);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_SETIMAGE: return SetImage(hwnd, kImageSlot, wParam, lParam);
    case BM_GETIMAGE: return GetImage(hwnd, kImageSlot, wParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The size of a bitmap or an icon, or (0, 0).
SIZE ImageSize(WPARAM type, LPARAM image)
{
    BITMAP bitmap;
    if (type == IMAGE_BITMAP && GetObjectW(reinterpret_cast<HGDIOBJ>(image), sizeof bitmap, &bitmap))
        return SIZE{bitmap.bmWidth, bitmap.bmHeight};
    ICONINFO info;
    if (type != IMAGE_ICON || !GetIconInfo(reinterpret_cast<HICON>(image), &info)) return SIZE{};
    SIZE size{};
    if (GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

// An icon or bitmap static takes the size of its image, as the callers that place it expect.
LRESULT SetStaticImage(HWND hwnd, WPARAM type, LPARAM image)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    DWORD kind = style & SS_TYPEMASK;
    LRESULT previous = SetImage(hwnd, 0, type, image);
    SIZE size = ImageSize(type, image);
    if ((kind == SS_ICON || kind == SS_BITMAP) && !(style & SS_CENTERIMAGE) && size.cx > 0 && size.cy > 0)
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return previous;
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONUP:
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
        break;
    case STM_SETICON: return SetStaticImage(hwnd, IMAGE_ICON, static_cast<LPARAM>(wParam));
    case STM_GETICON: return GetImage(hwnd, 0, IMAGE_ICON);
    case STM_SETIMAGE: return SetStaticImage(hwnd, wParam, lParam);
    case STM_GETIMAGE: return GetImage(hwnd, 0, wParam);
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// What EM_GETLIMITTEXT answers for an edit without a limit of its own.
constexpr LRESULT kNoLimit = 0x7FFFFFFE;

struct EditState {
    LRESULT limit = 0;  // 0: no limit of the caller's
    bool modified = false;
    // The selection in characters; `end` is where the caret stands, so it may lie before `start`.
    size_t start = 0;
    size_t end = 0;
};

EditState& EditOf(HWND hwnd) { return quillon::ui::detail::ControlState<EditState>(hwnd); }

std::wstring TextOf(HWND hwnd)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

DWORD EditStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

LRESULT SetSelection(HWND hwnd, WPARAM from, LPARAM to)
{
    EditState& state = EditOf(hwnd);
    size_t length = TextOf(hwnd).size();
    auto start = static_cast<LONG_PTR>(from);
    if (start == -1) {
        state.start = state.end;  // the selection goes; the caret stays
    } else {
        state.start = std::min(static_cast<size_t>(std::max<LONG_PTR>(start, 0)), length);
        state.end = to < 0 ? length : std::min(static_cast<size_t>(to), length);
    }
    state.start = std::min(state.start, length);
    state.end = std::min(state.end, length);
    quillon::ui::detail::SyncState(hwnd);
    return 0;
}

LRESULT GetSelection(HWND hwnd, WPARAM startOut, LPARAM endOut)
{
    const EditState& state = EditOf(hwnd);
    auto start = static_cast<DWORD>(std::min(state.start, state.end));
    auto end = static_cast<DWORD>(std::max(state.start, state.end));
    if (startOut) *reinterpret_cast<DWORD*>(startOut) = start;
    if (endOut) *reinterpret_cast<DWORD*>(endOut) = end;
    return static_cast<LRESULT>(
        MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF))));
}

// Puts the text in place of the selection as the person's own change: one line of it, in capitals
// for an upper-case edit, no more than the limit leaves room for; the caret ends after it.
void ReplaceSelection(HWND hwnd, std::wstring insert)
{
    EditState& state = EditOf(hwnd);
    std::wstring text = TextOf(hwnd);
    size_t from = std::min({state.start, state.end, text.size()});
    size_t to = std::min(std::max(state.start, state.end), text.size());
    if (size_t lineEnd = insert.find_first_of(L"\r\n"); lineEnd != std::wstring::npos) insert.resize(lineEnd);
    if (EditStyle(hwnd) & ES_UPPERCASE)
        std::transform(insert.begin(), insert.end(), insert.begin(), [](wchar_t c) { return std::towupper(c); });
    auto limit = static_cast<size_t>(state.limit ? state.limit : kNoLimit);
    size_t kept = text.size() - (to - from);
    insert.resize(std::min(insert.size(), limit > kept ? limit - kept : 0));
    if (insert.empty() && from == to) return;
    text.replace(from, to - from, insert);
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    state.start = state.end = from + insert.size();
    state.modified = true;
    quillon::ui::detail::SyncState(hwnd);
    NotifyParent(hwnd, EN_CHANGE);
}

void CopySelection(HWND hwnd)
{
    const EditState& state = EditOf(hwnd);
    std::wstring text = TextOf(hwnd);
    size_t from = std::min({state.start, state.end, text.size()});
    size_t to = std::min(std::max(state.start, state.end), text.size());
    // A password does not leave its field.
    if (from == to || (EditStyle(hwnd) & ES_PASSWORD) || !OpenClipboard(hwnd)) return;
    std::wstring part = text.substr(from, to - from);
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(wchar_t));
    auto* chars = static_cast<wchar_t*>(GlobalLock(block));
    part.copy(chars, part.size());
    chars[part.size()] = L'\0';
    GlobalUnlock(block);
    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    CloseClipboard();
}

void Paste(HWND hwnd)
{
    if ((EditStyle(hwnd) & ES_READONLY) || !OpenClipboard(hwnd)) return;
    std::wstring text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(block))) text = chars;
        GlobalUnlock(block);
    }
    CloseClipboard();
    if (!text.empty()) ReplaceSelection(hwnd, text);
}

// The keys with which a person cuts, copies and pastes become the edit's own messages.
UINT ClipboardMessageOfKey(WPARAM key)
{
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    if (control && key == 'V') return WM_PASTE;
    if (control && key == 'C') return WM_COPY;
    if (control && key == 'X') return WM_CUT;
    if (shift && key == VK_INSERT) return WM_PASTE;
    if (control && key == VK_INSERT) return WM_COPY;
    if (shift && key == VK_DELETE) return WM_CUT;
    return 0;
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    quillon::ui::detail::KeepControlState<EditState>(hwnd, message);
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case EM_SETREADONLY: {
        DWORD style = EditStyle(hwnd);
        SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        quillon::ui::detail::SyncState(hwnd);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        DWORD style = EditStyle(hwnd);
        SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
        quillon::ui::detail::SyncState(hwnd);
        return 0;
    }
    case EM_LIMITTEXT:
        EditOf(hwnd).limit = static_cast<LRESULT>(wParam);
        quillon::ui::detail::SyncState(hwnd);
        return 0;
    case EM_GETLIMITTEXT: return EditOf(hwnd).limit ? EditOf(hwnd).limit : kNoLimit;
    case EM_GETMODIFY: return EditOf(hwnd).modified ? TRUE : FALSE;
    case EM_SETMODIFY: EditOf(hwnd).modified = wParam != 0; return 0;
    case EM_GETSEL: return GetSelection(hwnd, wParam, lParam);
    case EM_SETSEL: return SetSelection(hwnd, wParam, lParam);
    case EM_SCROLLCARET: return TRUE;
    case EM_REPLACESEL: ReplaceSelection(hwnd, lParam ? reinterpret_cast<LPCWSTR>(lParam) : L""); return 0;
    case WM_SETTEXT: {
        // A text set by the program is no change of the person's; the caret goes to its start.
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        EditOf(hwnd) = EditState{EditOf(hwnd).limit};
        quillon::ui::detail::SyncState(hwnd);
        NotifyParent(hwnd, EN_CHANGE);
        return result;
    }
    case WM_CHAR:
        if (EditStyle(hwnd) & ES_UPPERCASE) wParam = static_cast<WPARAM>(std::towupper(static_cast<wint_t>(wParam)));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
        if (UINT command = ClipboardMessageOfKey(wParam)) return SendMessageW(hwnd, command, 0, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PASTE: Paste(hwnd); return 0;
    case WM_COPY: CopySelection(hwnd); return 0;
    case WM_CUT:
        if (EditStyle(hwnd) & (ES_READONLY | ES_PASSWORD)) return 0;
        CopySelection(hwnd);
        [[fallthrough]];
    case WM_CLEAR:
        if (!(EditStyle(hwnd) & ES_READONLY)) ReplaceSelection(hwnd, L"");
        return 0;
    case WM_SETFOCUS: NotifyParent(hwnd, EN_SETFOCUS); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KILLFOCUS: NotifyParent(hwnd, EN_KILLFOCUS); return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterStandardClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterControlClass(WC_BUTTON, ButtonProc, 15, 24);  // COLOR_BTNFACE
        RegisterControlClass(WC_STATIC, StaticProc, 15, 16);
        RegisterControlClass(WC_EDIT, EditProc, 5, 8);  // COLOR_WINDOW
    });
}

void NotifyCommand(HWND hwnd, WORD code) { NotifyParent(hwnd, code); }

}  // namespace quillon::ui::detail
