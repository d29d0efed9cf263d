#include "dtm/runtime/threading/MessageLoop.h"

#include "dtm/runtime/logging/Check.h"
#include "dtm/runtime/threading/OutgoingCalls.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Threads.h"

namespace {

// Keys, mouse moves and buttons, posted, timer, paint, sent and hot-key messages.
constexpr DWORD kWakeMask = 0xFF;

bool IsUserInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

int PumpMessages()
{
    // A message served here may call into the frame or into another DTM, which must not find a
    // lock of this thread held; the messages are served all the same.
    QUILLON_CHECK(!Threading::COutgoingCalls::IsLockHeld(), (void)0);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (IsUserInput(msg.message)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

DWORD WaitWithMessageLoop(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    QUILLON_CHECK(!Threading::COutgoingCalls::IsLockHeld(), (void)0);
    const DWORD start = ::GetTickCount();
    DWORD remaining = milliseconds;
    for (;;) {
        DWORD result = ::MsgWaitForMultipleObjects(count, handles, waitAll, remaining, kWakeMask);
        if (result != WAIT_OBJECT_0 + count) return result;
        PumpMessages();
        if (milliseconds == INFINITE) continue;
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= milliseconds) return WAIT_TIMEOUT;
        remaining = milliseconds - elapsed;
    }
}

bool WaitForObjectWithMessageLoop(HANDLE handle, DWORD milliseconds)
{
    return WaitWithMessageLoop(1, &handle, FALSE, milliseconds) == WAIT_OBJECT_0;
}
