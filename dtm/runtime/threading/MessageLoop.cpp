#include "dtm/runtime/threading/MessageLoop.h"

#include "dtm/runtime/logging/Check.h"
#include "dtm/runtime/threading/OutgoingCalls.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Threads.h"

namespace {

// Mouse, posted, timer, paint, sent and hot-key messages: a key left waiting does not wake the
// wait, which would find it again at once.
constexpr DWORD kWakeMask = 0xFF & ~QS_KEY;
// Every kind of message but input.
constexpr UINT kServed = PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
constexpr UINT kMouse = QS_MOUSE << 16;

}  // namespace

int PumpMessages()
{
    // A message served here may call into the frame or into another DTM, which must not find a
    // lock of this thread held; the messages are served all the same.
    QUILLON_CHECK(!Threading::COutgoingCalls::IsLockHeld(), (void)0);
    MSG msg;
    for (;;) {
        // The mouse goes: a click meant for the window as it was may land on the window as it is
        // once the wait is over. The keys stay in the queue, in the order typed, untouched: the
        // window that takes the keyboard once the wait is over takes them, as the person meant.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | kMouse)) {
        }
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | kServed)) return 0;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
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
