/*
 * Creates, signals, waits on and closes an event; on a null handle Set, Reset and Wait answer
 * false.
 */
#include "dtm/runtime/threading/Event.h"

namespace Threading {

bool WaitForObject(HANDLE handle, DWORD milliseconds)
{
    if (!handle) return false;
    DWORD result = ::WaitForSingleObject(handle, milliseconds);
    // An abandoned mutex has still passed to the waiter, who must release it, so it counts as
    // taken.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

CEvent::CEvent(bool manualReset, bool initialState, const wchar_t* name)
    : handle_(::CreateEventW(nullptr, manualReset, initialState, name))
{
}

CEvent::~CEvent()
{
    if (handle_) ::CloseHandle(handle_);
}

bool CEvent::Set() { return handle_ && ::SetEvent(handle_); }
bool CEvent::Reset() { return handle_ && ::ResetEvent(handle_); }
bool CEvent::Wait(DWORD milliseconds) { return WaitForObject(handle_, milliseconds); }

}  // namespace Threading
