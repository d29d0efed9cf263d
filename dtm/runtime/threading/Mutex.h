// Owner of a mutex. A failed creation leaves a null handle, on which every wait answers false.
#pragma once

#include "platform/win32/Synchronization.h"

namespace Threading {

class CMutex {
public:
    explicit CMutex(bool initialOwner, const wchar_t* name = nullptr);
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;
    virtual ~CMutex();

    // True when the mutex was taken within the time, also when its last owner abandoned it.
    bool Wait(DWORD milliseconds);
    bool Release();
    HANDLE GetHandle() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace Threading
