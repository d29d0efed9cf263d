// An abstract lock and its scope guard.
#pragma once

namespace Threading {

class ILockable {
public:
    virtual ~ILockable() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// Locks on construction (unless null) and unlocks once on destruction.
class CScopedLock {
public:
    explicit CScopedLock(ILockable* lockable) : lockable_(lockable)
    {
        if (lockable_) lockable_->Lock();
    }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;
    virtual ~CScopedLock()
    {
        if (lockable_) lockable_->Unlock();
        lockable_ = nullptr;
    }

private:
    ILockable* lockable_;
};

}  // namespace Threading
