#include "frame/gui/FrameKeys.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/Dialogs.h"

namespace frame {

namespace {

// The windows of the thread share one hook, installed with the first and removed with the last.
struct Watch {
    HHOOK hook = nullptr;
    std::vector<FrameKeys*> windows;
};

Watch& Watched()
{
    static Watch watch;
    return watch;
}

bool Inside(HWND outer, HWND window) { return window && (window == outer || IsChild(outer, window)); }

bool TakesKeys(HWND window) { return window && IsWindowVisible(window) && IsWindowEnabled(window); }

void Blank(MSG& msg)
{
    msg.hwnd = nullptr;
    msg.message = 0;
    msg.wParam = 0;
    msg.lParam = 0;
}

}  // namespace

FrameKeys::FrameKeys(HWND window, HWND list, std::function<HWND()> control)
    : window_(window), list_(list), control_(std::move(control))
{
    Watch& watch = Watched();
    if (!watch.hook) watch.hook = SetWindowsHookExW(WH_GETMESSAGE, &FrameKeys::HookProc, nullptr, GetCurrentThreadId());
    watch.windows.push_back(this);
}

FrameKeys::~FrameKeys()
{
    Watch& watch = Watched();
    std::erase(watch.windows, this);
    if (watch.windows.empty() && watch.hook) {
        UnhookWindowsHookEx(watch.hook);
        watch.hook = nullptr;
    }
}

LRESULT CALLBACK FrameKeys::HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    Watch& watch = Watched();
    const LRESULT result = CallNextHookEx(watch.hook, code, wParam, lParam);
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code < 0 || wParam != PM_REMOVE || !msg || msg->message != WM_KEYDOWN) return result;
    // A window may go while the keyboard moves: the ones watched as the key came.
    const std::vector<FrameKeys*> windows = watch.windows;
    for (FrameKeys* keys : windows)
        if (std::find(watch.windows.begin(), watch.windows.end(), keys) != watch.windows.end() && keys->Take(*msg)) {
            Blank(*msg);
            break;
        }
    return result;
}

bool FrameKeys::Take(const MSG& msg)
{
    const HWND control = control_ ? control_() : nullptr;
    if (!IsWindow(window_) || !Inside(window_, msg.hwnd) || !TakesKeys(control)) return false;
    const bool inList = msg.hwnd == list_;
    if (msg.wParam == VK_F6 && inList) {
        IntoControl(control, left_, false);
    } else if (msg.wParam == VK_F6) {
        left_ = Inside(control, GetFocus()) ? GetFocus() : nullptr;
        SetFocus(list_);
    } else if (inList && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        IntoControl(control, nullptr, GetKeyState(VK_SHIFT) < 0);
    } else {
        return false;
    }
    return true;
}

// To the window preferred when it still takes the keyboard, as the keyboard comes to a stop (a
// field's text chosen whole); else to the control, which gives it to its first pane; going
// backwards to the control's last tab stop.
void FrameKeys::IntoControl(HWND control, HWND preferred, bool backwards)
{
    if (Inside(control, preferred) && TakesKeys(preferred)) {
        FocusTabStop(preferred);
        return;
    }
    if (const HWND last = backwards ? GetNextDlgTabItem(control, nullptr, TRUE) : nullptr) {
        FocusTabStop(last);
        return;
    }
    SetFocus(control);
}

}  // namespace frame
