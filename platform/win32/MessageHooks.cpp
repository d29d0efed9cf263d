#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/win32/MessageQueue.h"
#include "platform/win32/Threads.h"

namespace quillon::win32 {

struct HookRecord {
    HOOKPROC proc = nullptr;
};

namespace {

HHOOK HandleOf(const std::shared_ptr<HookRecord>& record) { return reinterpret_cast<HHOOK>(record.get()); }

// The chain being run on this thread and the position in it: CallNextHookEx goes on from there,
// whichever handle it is given, as the original does.
struct ChainRun {
    std::vector<std::shared_ptr<HookRecord>> hooks;  // a copy: a hook may unhook itself
    size_t position = 0;
};
thread_local ChainRun* currentRun = nullptr;
std::atomic<void (*)(MSG&)> inputObserver{nullptr};

bool IsInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

LRESULT CallFrom(ChainRun& run, size_t position, int code, WPARAM wParam, LPARAM lParam)
{
    if (position >= run.hooks.size()) return 0;
    size_t previous = std::exchange(run.position, position);
    LRESULT result = run.hooks[position]->proc(code, wParam, lParam);
    run.position = previous;
    return result;
}

}  // namespace

void RunGetMessageHooks(MSG* msg, UINT removeFlags, bool kept)
{
    ThreadState& self = CurrentThread();
    self.lastMessageTime = msg->time;
    self.lastMessagePos = msg->pt;
    // Taking an input message sets the key state first, so that the hooks read the state of the
    // message they are given (a hook may blank it, after which it would no longer be found), and
    // gives a key the window that has the keyboard now.
    if (auto observer = inputObserver.load(); observer && !kept && (removeFlags & PM_REMOVE) && IsInput(msg->message))
        observer(*msg);
    if (!self.getMessageHooks.empty()) {
        ChainRun run{self.getMessageHooks, 0};
        ChainRun* outer = std::exchange(currentRun, &run);
        CallFrom(run, 0, HC_ACTION, removeFlags & PM_REMOVE, reinterpret_cast<LPARAM>(msg));
        currentRun = outer;
    }
}

void SetInputObserver(void (*observer)(MSG& msg)) { inputObserver = observer; }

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

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam)
{
    if (!currentRun) return 0;
    return CallFrom(*currentRun, currentRun->position + 1, code, wParam, lParam);
}

DWORD GetMessagePos()
{
    const POINT& pt = CurrentThread().lastMessagePos;
    return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentThread().lastMessageTime); }
