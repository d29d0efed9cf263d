/*
 * Wraps a kernel mutex from its creation to the closing of its handle; Release answers false on a
 * null handle without calling the system.
 */
#include "dtm/runtime/threading/Mutex.h"

#include "dtm/runtime/threading/Event.h"

namespace Threading {

CMutex::CMutex(bool initialOwner, const wchar_t* name) : handle_(::CreateMutexW(nullptr, initialOwner, name)) {}

CMutex::~CMutex()
{
    if (handle_) ::CloseHandle(handle_);
}

bool CMutex::Wait(DWORD milliseconds) { return WaitForObject(handle_, milliseconds); }
bool CMutex::Release() { return handle_ && ::ReleaseMutex(handle_); }

}  // namespace Threading
