#include <algorithm>

#include "platform/win32/MessageQueue.h"
#include "platform/win32/Threads.h"

namespace quillon::win32 {

struct HookRecord {
    HOOKPROC proc = nullptr;
};

namespace {

HHOOK HandleOf(const std::shared_ptr<HookRecord>& record) { return reinterpret_cast<HHOOK>(record.get()); }

// The hook proc that follows `after` in the calling thread's chain (the first one for null).
HOOKPROC NextHook(HHOOK after)
{
    const auto& hooks = CurrentThread().getMessageHooks;
    auto it = hooks.begin();
    if (after) {
        it = std::find_if(hooks.begin(), hooks.end(), [&](const auto& record) { return HandleOf(record) == after; });
        if (it == hooks.end()) return nullptr;
        ++it;
    }
    return it == hooks.end() ? nullptr : (*it)->proc;
}

}  // namespace

void RunGetMessageHooks(MSG* msg, UINT removeFlags)
{
    ThreadState& self = CurrentThread();
    self.lastMessageTime = msg->time;
    self.lastMessagePos = msg->pt;
    if (HOOKPROC first = NextHook(nullptr)) first(HC_ACTION, removeFlags & PM_REMOVE, reinterpret_cast<LPARAM>(msg));
}

}  // namespace quillon::win32

using namespace quillon::win32;

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    ThreadState& self = CurrentThread();
    if (idHook != WH_GETMESSAGE || !proc || (threadId != 0 && threadId != self.id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto record = std::make_shared<HookRecord>(HookRecord{proc});
    self.getMessageHooks.insert(self.getMessageHooks.begin(), record);
    return HandleOf(record);
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = CurrentThread().getMessageHooks;
    if (std::erase_if(hooks, [&](const auto& record) { return HandleOf(record) == hook; })) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    HOOKPROC next = NextHook(hook);
    return next ? next(code, wParam, lParam) : 0;
}

DWORD GetMessagePos()
{
    const POINT& pt = CurrentThread().lastMessagePos;
    return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentThread().lastMessageTime); }
