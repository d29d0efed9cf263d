// Starts a member function of an object on a new thread.
#pragma once

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/threading/ThreadInfo.h"
#include "platform/win32/Threads.h"

namespace Threading {

template <class T>
class CThreadRunner {
public:
    using Method = unsigned (T::*)();

    // What the started thread runs; made on the heap per start and owned by that thread.
    class InvokeInfo {
    public:
        InvokeInfo(T* object, Method method) : object_(object), method_(method) {}
        virtual ~InvokeInfo() = default;
        T* object_;
        Method method_;
    };

    virtual ~CThreadRunner() = default;

    // Runs object->method() on a new thread whose exit code is the method's result. The caller
    // owns the returned handle and closes it; the handle is invalid when no thread started.
    static ThreadInfo Run(T* object, Method method)
    {
        auto* info = new InvokeInfo(object, method);
        unsigned id = 0;
        std::uintptr_t handle = ::_beginthreadex(nullptr, 0, &ThreadEntry, info, 0, &id);
        if (!handle) {
            delete info;
            return ThreadInfo();
        }
        return ThreadInfo(reinterpret_cast<HANDLE>(handle), id);
    }

private:
    static unsigned ThreadEntry(void* argument)
    {
        auto* info = static_cast<InvokeInfo*>(argument);
        T* object = info->object_;
        Method method = info->method_;
        delete info;
        try {
            return (object->*method)();
        } catch (...) {
            // The thread's own code should have caught this; an exception that leaves a
            // thread would end the process.
            LogCaughtException(LOG_LEVEL_ERROR);
            return 0xFFFFFFFFu;
        }
    }
};

}  // namespace Threading
