#include "ui/shell/DialogMessageHook.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"

namespace {

// Process-wide, as every control of the process runs on the thread that installed the hook.
struct HookTable {
    HHOOK hook = nullptr;
    std::map<const CDialogMessageHook*, CDialogMessageHook::Slots> objects;
};

HookTable& Table()
{
    static HookTable table;
    return table;
}

constexpr UINT kFirstKeyMessage = 0x100;
constexpr UINT kLastKeyMessage = 0x108;

bool IsTabStop(HWND window)
{
    return window && IsWindowVisible(window) && IsWindowEnabled(window) &&
           (GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP);
}

// A pane that is a control itself (the navigation tree) holds no tab stops: it is its own one.
HWND FirstTabStop(HWND window)
{
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    return first || !IsTabStop(window) ? first : window;
}

// The item before the first, or the first when there is no other.
HWND LastTabStop(HWND window)
{
    HWND first = FirstTabStop(window);
    HWND last = first && first != window ? GetNextDlgTabItem(window, first, TRUE) : nullptr;
    return last ? last : first;
}

bool Qualifies(HWND window)
{
    return IsWindow(window) && IsWindowVisible(window) &&
           (IsTabStop(FirstTabStop(window)) || IsTabStop(LastTabStop(window)));
}

void SendFocusNotice()
{
    HWND focus = GetFocus();
    if (HWND parent = focus ? GetParent(focus) : nullptr)
        SendMessageW(parent, WM_FOCUS_MOVED, reinterpret_cast<WPARAM>(focus), 0);
}

void Blank(MSG* msg)
{
    msg->hwnd = nullptr;
    msg->message = 0;
    msg->wParam = 0;
    msg->lParam = 0;
}

bool IsFor(HWND window, HWND target) { return target == window || IsChild(window, target); }

bool InPane(const CDialogMessageHook::Slots& slots, HWND target)
{
    return std::any_of(slots.begin(), slots.end(), [target](const CDialogMessageHook::Slot& slot) {
        return IsWindow(slot.window) && IsFor(slot.window, target);
    });
}

// Escape at a stop of the view on show that does not want the key itself (an open list closes on
// it) is the view's cancel, as a dialog's is: a method's page answers it as its Cancel does.
bool IsViewCancel(int slot, HWND window, const MSG& msg)
{
    if (slot != CDialogMessageHook::kViewSlot || msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE ||
        !IsFor(window, msg.hwnd))
        return false;
    const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    return (code & DLGC_WANTALLKEYS) == 0;
}

}  // namespace

CDialogMessageHook::~CDialogMessageHook() { Forget(); }

bool CDialogMessageHook::Install(int index, HWND window)
{
    if (index < 0 || index >= kSlots) return false;
    HookTable& table = Table();
    if (!table.hook) {
        table.hook = SetWindowsHookExW(WH_GETMESSAGE, &HookProc, nullptr, GetCurrentThreadId());
        if (!table.hook) return false;
    }
    table.objects[this][static_cast<std::size_t>(index)].window = window;
    return true;
}

void CDialogMessageHook::Remove(int index)
{
    HookTable& table = Table();
    const auto it = table.objects.find(this);
    if (index < 0 || index >= kSlots || it == table.objects.end()) return;
    it->second[static_cast<std::size_t>(index)].window = nullptr;
    for (const Slot& slot : it->second)
        if (slot.window && IsWindow(slot.window)) return;
    Forget();
}

void CDialogMessageHook::Forget()
{
    HookTable& table = Table();
    table.objects.erase(this);
    if (table.objects.empty() && table.hook) {
        UnhookWindowsHookEx(table.hook);
        table.hook = nullptr;
    }
}

HWND CDialogMessageHook::GetWindow(int index) const
{
    const HookTable& table = Table();
    const auto it = table.objects.find(this);
    if (index < 0 || index >= kSlots || it == table.objects.end()) return nullptr;
    return it->second[static_cast<std::size_t>(index)].window;
}

bool CDialogMessageHook::IsHookInstalled() { return Table().hook != nullptr; }

// Focuses the next qualifying slot round from `from` (one pass; the starting slot last, so a
// pane alone wraps onto itself) at its first tab stop going forward, its last going back.
bool CDialogMessageHook::MoveAcross(Slots& slots, int from, int step)
{
    for (int k = 1; k <= kSlots; ++k) {
        const int index = ((from + step * k) % kSlots + kSlots) % kSlots;
        HWND window = slots[static_cast<std::size_t>(index)].window;
        if (!Qualifies(window)) continue;
        SetFocus(window);
        if (HWND stop = step > 0 ? FirstTabStop(window) : LastTabStop(window)) FocusTabStop(stop);
        SendFocusNotice();
        return true;
    }
    return false;
}

bool CDialogMessageHook::FocusFirstPane()
{
    HookTable& table = Table();
    const auto it = table.objects.find(this);
    return it != table.objects.end() && MoveAcross(it->second, kSlots - 1, 1);
}

bool CDialogMessageHook::Keep(const Slots& slots, MSG* msg) const
{
    const bool atTheControl = keeperWindow_ && msg->hwnd == keeperWindow_;
    if (!keeper_ || !(atTheControl || InPane(slots, msg->hwnd)) || !keeper_(*msg)) return false;
    Blank(msg);
    return true;
}

bool CDialogMessageHook::TakeShortcut(const Slots& slots, MSG* msg) const
{
    if (!shortcuts_ || msg->message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0 ||
        GetKeyState(VK_SHIFT) < 0)
        return false;
    if (!InPane(slots, msg->hwnd)) return false;
    // What the shortcut does may serve further messages: the key is done with first, and goes on
    // as it came when it is no shortcut of the control's.
    const MSG kept = *msg;
    Blank(msg);
    if (shortcuts_(kept.wParam)) return true;
    *msg = kept;
    return false;
}

// The control's shortcuts, the tab key across this control's panes and the dialog keys inside
// one; true when a pane took the message (it is blanked then).
bool CDialogMessageHook::Translate(const CDialogMessageHook& object, Slots& slots, MSG* msg)
{
    if (object.Keep(slots, msg) || object.TakeShortcut(slots, msg)) return true;
    for (int i = 0; i < kSlots; ++i) {
        HWND window = slots[static_cast<std::size_t>(i)].window;
        if (IsWindow(window) && IsViewCancel(i, window, *msg)) {
            Blank(msg);
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        }
        if (!IsWindow(window) || msg->message != WM_KEYDOWN || msg->wParam != VK_TAB || !IsFor(window, msg->hwnd))
            continue;
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const bool across = !control && msg->hwnd == (shift ? FirstTabStop(window) : LastTabStop(window));
        if (across && MoveAcross(slots, i, shift ? -1 : 1)) {
            Blank(msg);
            return true;
        }
        if (IsDialogMessageW(window, msg)) {
            Blank(msg);
            SendFocusNotice();
            return true;
        }
    }
    return false;
}

bool CDialogMessageHook::TranslateAccelerator(MSG* msg)
{
    HookTable& table = Table();
    const auto it = table.objects.find(this);
    if (!msg || it == table.objects.end() || msg->message < kFirstKeyMessage || msg->message > kLastKeyMessage)
        return false;
    return Translate(*this, it->second, msg);
}

// A key kept behind the keys before it is kept before the thread's other hooks see it: the frame
// would act on F6 at once.
void CDialogMessageHook::KeepFirst(MSG* msg)
{
    HookTable& table = Table();
    std::vector<const CDialogMessageHook*> objects;
    for (const auto& entry : table.objects) objects.push_back(entry.first);
    for (const CDialogMessageHook* object : objects) {
        const auto it = table.objects.find(object);
        if (it != table.objects.end() && object->Keep(it->second, msg)) return;
    }
}

LRESULT CDialogMessageHook::HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    HookTable& table = Table();
    auto* msg = reinterpret_cast<MSG*>(lParam);
    const auto isKey = [&] {
        return code >= 0 && wParam == PM_REMOVE && msg && msg->message >= kFirstKeyMessage &&
               msg->message <= kLastKeyMessage;
    };
    if (isKey()) KeepFirst(msg);
    const LRESULT result = CallNextHookEx(table.hook, code, wParam, lParam);
    if (!isKey()) return result;
    // Focus changes may reach handlers that add or remove slots: go over the objects as they were.
    std::vector<const CDialogMessageHook*> objects;
    for (const auto& entry : table.objects) objects.push_back(entry.first);
    for (const CDialogMessageHook* object : objects) {
        const auto it = table.objects.find(object);
        if (it != table.objects.end()) Translate(*object, it->second, msg);
    }
    return result;
}
