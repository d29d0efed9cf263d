// The handle and id of a started thread. Copies share the handle; its owner closes it once.
#pragma once

#include "platform/win32/Synchronization.h"

namespace Threading {

class ThreadInfo {
public:
    ThreadInfo() = default;
    ThreadInfo(HANDLE handle, DWORD id) : handle_(handle), id_(id) {}
    ThreadInfo(const ThreadInfo&) = default;
    ThreadInfo& operator=(const ThreadInfo&) = default;
    virtual ~ThreadInfo() = default;  // does not close the handle

    bool IsValid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    // Closes a valid handle and forgets it.
    void Close();
    HANDLE GetHandle() const { return handle_; }
    DWORD GetId() const { return id_; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD id_ = 0;
};

}  // namespace Threading
