/*
 * Passes mouse messages taken from the thread's queue on to tooltip controls. Acquire and release
 * count the users of one hook per thread, while registrations pair a tooltip with the window it
 * serves. HookProc looks up the pair for each mouse message, so a registration has an effect only
 * while the hook is installed on the same thread.
 */
#include "ui/shell/TooltipRelay.h"

#include <map>

#include "platform/ui/Tooltip.h"
#include "platform/win32/Messages.h"

namespace {

constexpr UINT kLastRelayedMessage = 0x20D;

struct Relay {
    HHOOK hook = nullptr;
    int count = 0;
    std::map<HWND, HWND> windows;  // tooltip control → the window whose descendants it serves
};

Relay& ThreadRelay()
{
    thread_local Relay relay;
    return relay;
}

LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // PM_REMOVE limits this to messages really taken out; one merely peeked at would be relayed
    // again later.
    if (code == HC_ACTION && wParam == PM_REMOVE && msg && msg->message >= WM_MOUSEFIRST &&
        msg->message <= kLastRelayedMessage) {
        // A copy: a tooltip that shows may register or remove another.
        const std::map<HWND, HWND> windows = ThreadRelay().windows;
        for (const auto& [tooltip, window] : windows) {
            // IsChild is false for the window itself, so its own messages are not relayed.
            if (!IsWindow(window) || !IsChild(window, msg->hwnd)) continue;
            MSG relayed = *msg;
            SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
            break;
        }
    }
    return CallNextHookEx(ThreadRelay().hook, code, wParam, lParam);
}

void Remove(Relay& relay)
{
    if (relay.hook) UnhookWindowsHookEx(relay.hook);
    relay.hook = nullptr;
    relay.windows.clear();
}

}  // namespace

void AcquireTooltipRelay()
{
    Relay& relay = ThreadRelay();
    if (!relay.hook) relay.hook = SetWindowsHookExW(WH_GETMESSAGE, HookProc, nullptr, GetCurrentThreadId());
    if (relay.hook) ++relay.count;
}

void ReleaseTooltipRelay()
{
    Relay& relay = ThreadRelay();
    if (relay.count < 0) return;
    if (relay.count > 0) --relay.count;
    // A release at count 0 also gets here and clears the registrations.
    if (relay.count == 0) Remove(relay);
}

// The tooltip is the key, so a second registration keeps the first window.
bool RegisterTooltipRelay(HWND window, HWND tooltip) { return ThreadRelay().windows.emplace(tooltip, window).second; }

bool UnregisterTooltipRelay(HWND tooltip) { return ThreadRelay().windows.erase(tooltip) > 0; }

bool IsTooltipRelayInstalled() { return ThreadRelay().hook != nullptr; }

int GetTooltipRelayCount() { return ThreadRelay().count; }
