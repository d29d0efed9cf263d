#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/UserInterface.h"

namespace {

// What the dialog manager keeps of a dialog, in its private window long.
struct DialogState {
    HFONT font = nullptr;
    bool ownFont = false;
    SIZE baseUnits{};
    int defaultId = IDOK;
    bool ended = false;
    INT_PTR result = 0;
};
constexpr int kStateSlot = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));

DialogState* StateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, kStateSlot)); }

int MulDiv(int value, int numerator, int denominator)
{
    long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
}

// The average character width and the height of the font, as dialog units use them.
SIZE BaseUnitsOf(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent;
    GetTextExtentPoint32W(dc, kLetters, 52, &extent);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

HFONT TemplateFont(const DialogTemplate& t, bool& own)
{
    own = (t.style & DS_SETFONT) != 0;
    if (!own) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return CreateFontW(-MulDiv(t.pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                       t.fontName.c_str());
}

RECT ToPixels(SIZE units, short x, short y, short cx, short cy)
{
    return RECT{MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
                MulDiv(y + cy, units.cy, 8)};
}

// Results that a dialog procedure gives as its own return value instead of DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    return message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
           message == WM_CHARTOITEM || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

// The default push button changes: the old one loses its default style, the new one gets it.
void SetDefault(HWND dialog, DialogState& state, int id)
{
    if (HWND old = GetDlgItem(dialog, state.defaultId);
        old && (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    state.defaultId = id;
    if (HWND button = GetDlgItem(dialog, id);
        button && (SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

LRESULT DialogDefaults(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = StateOf(dialog);
    switch (message) {
    case WM_CLOSE:
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case DM_GETDEFID: return state ? MAKELONG(static_cast<WORD>(state->defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (state) SetDefault(dialog, *state, static_cast<int>(wParam));
        return TRUE;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state ? state->font : nullptr);
    case WM_SETFOCUS:
        // The dialog hands the keyboard to its first tab stop, which shows it and takes keys; a
        // dialog without one keeps it.
        if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) FocusTabStop(first);
        return 0;
    case WM_NEXTDLGCTL: {
        const auto named = reinterpret_cast<HWND>(wParam);
        HWND next = LOWORD(static_cast<DWORD>(lParam)) ? named : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (next && (next == dialog || IsChild(dialog, next))) FocusTabStop(next);
        return 0;
    }
    case WM_NCDESTROY:
        if (state) {
            if (state->ownFont) DeleteObject(state->font);
            SetWindowLongPtrW(dialog, kStateSlot, 0);
            delete state;
        }
        return DefWindowProcW(dialog, message, wParam, lParam);
    default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

void RegisterDialogClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = DefDlgProcW;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = WC_DIALOG;
        RegisterClassExW(&wc);
    });
}

// Windows of the dialog that tab may reach, in z-order, stepping into control parents.
void CollectTabItems(HWND parent, std::vector<HWND>& items)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
        if (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            CollectTabItems(child, items);
        else if (style & WS_TABSTOP)
            items.push_back(child);
    }
}

HWND CreateControls(HWND dialog, HINSTANCE instance, const DialogTemplate& t, DialogState& state)
{
    for (const DialogItemTemplate& item : t.items) {
        RECT r = ToPixels(state.baseUnits, item.x, item.y, item.cx, item.cy);
        HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
                                       item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                       reinterpret_cast<HMENU>(static_cast<LONG_PTR>(item.id)), instance, nullptr);
        if (!control) return nullptr;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
        if (item.className == WC_BUTTON && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) state.defaultId = item.id;
    }
    return dialog;
}

// Creates the dialog hidden; WM_INITDIALOG has been answered.
HWND CreateHidden(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM initParam)
{
    RegisterDialogClass();
    auto state = std::make_unique<DialogState>();
    state->font = TemplateFont(t, state->ownFont);
    state->baseUnits = BaseUnitsOf(state->font);
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (t.style & DS_CONTROL) {
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    RECT r = ToPixels(state->baseUnits, t.x, t.y, t.cx, t.cy);
    if (parent && !(style & WS_CHILD)) {
        POINT origin{r.left, r.top};
        ClientToScreen(parent, &origin);
        OffsetRect(&r, origin.x - r.left, origin.y - r.top);
    }
    HWND dialog = CreateWindowExW(exStyle, WC_DIALOG, t.title.c_str(), style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, parent, nullptr, instance, nullptr);
    if (!dialog) {
        if (state->ownFont) DeleteObject(state->font);
        return nullptr;
    }
    DialogState& own = *state;
    SetWindowLongPtrW(dialog, kStateSlot, reinterpret_cast<LONG_PTR>(state.release()));
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(own.font), FALSE);
    if (!CreateControls(dialog, instance, t, own)) {
        DestroyWindow(dialog);
        return nullptr;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // The dialog's first stop gets the keyboard as Tab gives it: what is typed replaces an edit's text.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) && first && IsWindow(first))
        FocusTabStop(first);
    return IsWindow(dialog) ? dialog : nullptr;
}

}  // namespace

namespace quillon::ui::detail {
void RegisterDialogClasses() { RegisterDialogClass(); }
}  // namespace quillon::ui::detail

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (proc) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (AnswersDirectly(message)) {
            if (handled || message == WM_INITDIALOG) return handled;
        } else if (handled) {
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
        }
    } else if (message == WM_INITDIALOG) {
        return TRUE;
    }
    return DialogDefaults(dialog, message, wParam, lParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam)
{
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND dialog = CreateHidden(instance, *dialogTemplate, parent, proc, initParam);
    if (dialog && (dialogTemplate->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

namespace {

// The dialogs whose modal loops run on the user-interface thread, the innermost last.
std::vector<HWND>& ModalDialogs()
{
    static std::vector<HWND> dialogs;
    return dialogs;
}

// While it lives, the dialog's modal loop runs.
class ModalLoop {
public:
    explicit ModalLoop(HWND dialog) : dialog_(dialog) { ModalDialogs().push_back(dialog); }
    ~ModalLoop() { std::erase(ModalDialogs(), dialog_); }
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

private:
    HWND dialog_;
};

bool Running(HWND dialog) { return IsWindow(dialog) && !StateOf(dialog)->ended; }

}  // namespace

namespace quillon::ui::detail {

void EndModalDialogs()
{
    // The innermost first: an outer dialog's cancel may wait for an inner one to return.
    const std::vector<HWND> dialogs = ModalDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        if (!Running(*it)) continue;
        SendMessageW(*it, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(*it, IDCANCEL)));
        // A box without a cancel (Yes and No) ends with IDCANCEL all the same: its caller takes
        // that as no choice.
        if (Running(*it)) EndDialog(*it, IDCANCEL);
    }
}

}  // namespace quillon::ui::detail

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam)
{
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // No one could answer a modal dialog that is never shown: it would wait for ever.
    if (!quillon::ui::detail::OnUserInterfaceThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    // The loops were ended: this one is cancelled before anyone sees it.
    if (quillon::ui::ModalLoopsEnded()) return IDCANCEL;
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    const HWND keyboardBefore = GetFocus();
    HWND dialog = CreateHidden(instance, *dialogTemplate, owner, proc, initParam);
    if (!dialog) return -1;
    const ModalLoop loop(dialog);
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    if (!StateOf(dialog)->ended) ShowWindow(dialog, SW_SHOW);
    // A dialog procedure may destroy its own dialog instead of ending it: then the box gives -1.
    auto running = [dialog] { return IsWindow(dialog) && !StateOf(dialog)->ended; };
    MSG msg;
    while (running()) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the loop that waits for it sees it too
            break;
        }
        if (got == -1) break;
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    INT_PTR result = IsWindow(dialog) ? StateOf(dialog)->result : -1;
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    quillon::ui::detail::GiveKeyboardBack(keyboardBefore);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = IsWindow(dialog) ? StateOf(dialog) : nullptr;
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state->ended = true;
    state->result = result;
    ShowWindow(dialog, SW_HIDE);
    PostMessageW(nullptr, WM_NULL, 0, 0);  // wakes the modal loop when it waits
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> items;
    CollectTabItems(dialog, items);
    if (items.empty()) return nullptr;
    auto it = std::find(items.begin(), items.end(), control);
    if (it == items.end()) return previous ? items.back() : items.front();
    size_t index = static_cast<size_t>(it - items.begin());
    size_t count = items.size();
    return items[previous ? (index + count - 1) % count : (index + 1) % count];
}

void FocusTabStop(HWND stop)
{
    SetFocus(stop);
    if (GetFocus() == stop && (SendMessageW(stop, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageW(stop, EM_SETSEL, 0, -1);
}

HWND GetNextDlgGroupItem(HWND, HWND control, BOOL previous)
{
    if (!IsWindow(control)) return nullptr;
    auto startsGroup = [](HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_GROUP) != 0; };
    HWND first = control;
    while (!startsGroup(first) && GetWindow(first, GW_HWNDPREV)) first = GetWindow(first, GW_HWNDPREV);
    std::vector<HWND> group{first};
    for (HWND next = GetWindow(first, GW_HWNDNEXT); next && !startsGroup(next); next = GetWindow(next, GW_HWNDNEXT))
        group.push_back(next);
    auto at = std::find(group.begin(), group.end(), control);
    size_t index = static_cast<size_t>(at - group.begin());
    for (size_t step = 1; step < group.size(); ++step) {
        HWND candidate = group[previous ? (index + group.size() - step) % group.size() : (index + step) % group.size()];
        if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) return candidate;
    }
    return control;
}

namespace {

bool KeyDown(int key) { return GetKeyState(key) < 0; }

// An arrow key moves within the group; an automatic radio button it reaches is chosen.
bool MoveInGroup(HWND dialog, bool previous)
{
    HWND focus = GetFocus();
    HWND next = GetNextDlgGroupItem(dialog, focus, previous);
    if (!next || next == focus) return true;
    SetFocus(next);
    if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
        (GetWindowLongPtrW(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(next, BM_CLICK, 0, 0);
    return true;
}

// The push button that enter presses: the focused push button, else the default one.
HWND EnterTarget(HWND dialog, HWND focus, LRESULT focusCode)
{
    if (focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return focus;
    LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<DWORD>(defId)) != DC_HASDEFID) return nullptr;
    return GetDlgItem(dialog, LOWORD(static_cast<DWORD>(defId)));
}

void PressButton(HWND dialog, HWND button, int fallbackId)
{
    if (button && IsWindowEnabled(button))
        SendMessageW(button, BM_CLICK, 0, 0);
    else if (!button)
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(fallbackId), BN_CLICKED), 0);
}

bool HandleDialogKey(HWND dialog, const MSG& msg, LRESULT code)
{
    if (code & DLGC_WANTALLKEYS) return false;
    switch (msg.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), KeyDown(VK_SHIFT))) FocusTabStop(next);
        return true;
    case VK_RETURN: {
        HWND button = EnterTarget(dialog, GetFocus(), code);
        LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        PressButton(dialog, button,
                    button ? 0 : (HIWORD(static_cast<DWORD>(defId)) == DC_HASDEFID ? LOWORD(defId) : IDOK));
        return true;
    }
    case VK_ESCAPE:
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS) return false;
        return MoveInGroup(dialog, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
    default: return false;
    }
}

// The key a button's or a label's text names: the character after a single "&" ("&&" stands for
// the sign itself), in lower case; 0 for a text without one, a label that shows its "&" as
// written, or another control (an edit's text is the user's, not a name).
wchar_t MnemonicOf(HWND control)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    const LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_BUTTON | DLGC_STATIC)) || ((code & DLGC_STATIC) && (style & SS_NOPREFIX))) return 0;
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'&' && *++c != L'&') return static_cast<wchar_t>(std::towlower(*c));
        if (!*c) break;
    }
    return 0;
}

// The control after a label in the dialog's order that the tab key reaches.
HWND TabItemAfter(HWND label)
{
    for (HWND next = GetWindow(label, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(next, GWL_STYLE));
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return next;
    }
    return nullptr;
}

// A character that is a control's key presses that control: a button is clicked, a label gives
// the focus to the control after it. With Alt held always, without it only where the focus
// takes no characters itself (a button, a check box), as the platform's dialogs do.
bool PressMnemonic(HWND dialog, const MSG& msg, LRESULT code)
{
    const auto character = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(msg.wParam)));
    if (character <= L' ' || KeyDown(VK_CONTROL)) return false;
    if (!KeyDown(VK_MENU) && (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) return false;
    struct Search {
        wchar_t key;
        HWND found;
    } search{character, nullptr};
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) {
            auto& s = *reinterpret_cast<Search*>(data);
            if (!IsWindowVisible(child) || !IsWindowEnabled(child) || MnemonicOf(child) != s.key) return TRUE;
            s.found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    if (SendMessageW(search.found, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) {
        if (HWND next = TabItemAfter(search.found)) SetFocus(next);
        return true;
    }
    SetFocus(search.found);
    SendMessageW(search.found, BM_CLICK, 0, 0);
    return true;
}

}  // namespace

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        bool dialogKey = msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE;
        if (msg->message == WM_KEYDOWN && HandleDialogKey(dialog, *msg, code)) return TRUE;
        if (msg->message == WM_CHAR && !dialogKey && PressMnemonic(dialog, *msg, code)) return TRUE;
        // The characters of the keys the dialog took are not typed into the control.
        if (msg->message == WM_CHAR && dialogKey && !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS))) return TRUE;
    }
    DispatchMessageW(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    DialogState* state = IsWindow(dialog) ? StateOf(dialog) : nullptr;
    if (!state || !rect) return FALSE;
    *rect = RECT{MulDiv(rect->left, state->baseUnits.cx, 4), MulDiv(rect->top, state->baseUnits.cy, 8),
                 MulDiv(rect->right, state->baseUnits.cx, 4), MulDiv(rect->bottom, state->baseUnits.cy, 8)};
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    SIZE units = BaseUnitsOf(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy)));
}

BOOL GetDialogTemplateSize(LPCDLGTEMPLATEW dialogTemplate, LPSIZE size)
{
    if (!dialogTemplate || !size) return FALSE;
    bool ownFont = false;
    HFONT font = TemplateFont(*dialogTemplate, ownFont);
    if (!font) return FALSE;
    SIZE units = BaseUnitsOf(font);
    if (ownFont) DeleteObject(font);
    RECT r = ToPixels(units, 0, 0, dialogTemplate->cx, dialogTemplate->cy);
    *size = SIZE{r.right, r.bottom};
    return units.cx > 0 ? TRUE : FALSE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        if (text && size > 0) text[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, text, size));
}
