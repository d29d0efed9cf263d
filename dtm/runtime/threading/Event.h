// Owner of an event. A failed creation leaves a null handle, on which every wait answers false.
#pragma once

#include "platform/win32/Synchronization.h"

namespace Threading {

class CEvent {
public:
    CEvent(bool manualReset, bool initialState, const wchar_t* name = nullptr);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    virtual ~CEvent();

    bool Set();
    bool Reset();
    // True when the event was signalled within the time.
    bool Wait(DWORD milliseconds);
    HANDLE GetHandle() const { return handle_; }

private:
    HANDLE handle_;
};

// A wait on one kernel object: true when it took the object, signalled or abandoned; false on
// time-out, on failure and for a null handle.
bool WaitForObject(HANDLE handle, DWORD milliseconds);

}  // namespace Threading
