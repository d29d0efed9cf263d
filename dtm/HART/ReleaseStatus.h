// Whether an object that others may still hold has gone: set by the object's destructor, read
// by the thread that waits for it to go.
#pragma once

#include <atomic>

class CReleaseStatus {
public:
    virtual ~CReleaseStatus() = default;
    std::atomic<bool> released{false};
};
