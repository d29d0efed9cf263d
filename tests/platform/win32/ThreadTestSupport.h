// Helpers of the threading tests: a thread that runs a message loop in its own apartment, and a
// small COM class with a proxy that reports where its calls run.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/com/Com.h"
#include "platform/win32/Win32.h"

namespace quillon::test {

// Generous bound for anything that must happen "soon"; never a timing assertion.
constexpr DWORD kPatience = 10000;

// A thread in a single-threaded apartment (or none) running a GetMessage loop until destroyed.
class LoopThread {
public:
    static constexpr UINT kRunMessage = WM_APP + 0x100;

    explicit LoopThread(bool apartment = true) : apartment_(apartment)
    {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &LoopThread::Main, this, 0, &id_);
        EXPECT_EQ(WaitForSingleObject(ready_, kPatience), WAIT_OBJECT_0);
    }
    ~LoopThread()
    {
        PostThreadMessageW(id_, WM_QUIT, 0, 0);
        EXPECT_EQ(WaitForSingleObject(thread_, kPatience), WAIT_OBJECT_0);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    DWORD Id() const { return id_; }
    HANDLE Handle() const { return thread_; }

    // Starts work on the thread; the returned event (the caller closes it) is set when it is done.
    HANDLE Start(std::function<void()> work)
    {
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto* job = new Job{std::move(work), done};
        EXPECT_TRUE(PostThreadMessageW(id_, kRunMessage, 0, reinterpret_cast<LPARAM>(job)));
        return done;
    }
    // Runs work on the thread and waits for it (plain wait: the caller serves nothing meanwhile).
    void Run(std::function<void()> work)
    {
        HANDLE done = Start(std::move(work));
        EXPECT_EQ(WaitForSingleObject(done, kPatience), WAIT_OBJECT_0);
        CloseHandle(done);
    }

private:
    struct Job {
        std::function<void()> work;
        HANDLE done;
    };

    static DWORD Main(LPVOID self)
    {
        auto* loop = static_cast<LoopThread*>(self);
        if (loop->apartment_) CoInitialize(nullptr);
        MSG msg;
        SetEvent(loop->ready_);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (!msg.hwnd && msg.message == kRunMessage) {
                auto* job = reinterpret_cast<Job*>(msg.lParam);
                job->work();
                SetEvent(job->done);
                delete job;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (loop->apartment_) CoUninitialize();
        return 0;
    }

    bool apartment_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD id_ = 0;
};

// A hidden window of the calling thread with the given procedure (its class registered on first use).
inline HWND MakeWindow(const wchar_t* className, WNDPROC proc, LPVOID param = nullptr)
{
    WNDCLASSEXW wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);  // fails harmlessly once registered
    return CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, param);
}

// Enters an STA on the test's own thread for the test's duration.
class ApartmentScope {
public:
    ApartmentScope() { EXPECT_EQ(CoInitialize(nullptr), S_OK); }
    ~ApartmentScope() { CoUninitialize(); }
};

struct ICounter : IUnknown {
    QUILLON_INTERFACE(ICounter, IUnknown, "3F1E2D4C-5B6A-4798-8A9B-0C1D2E3F4A5B");
    virtual HRESULT Add(LONG amount, LONG* total) = 0;
    virtual HRESULT WhereAmI(DWORD* threadId, GUID* logicalThreadId) = 0;
    // Calls next->WhereAmI and reports what it answered.
    virtual HRESULT AskNext(ICounter* next, DWORD* threadId, GUID* logicalThreadId) = 0;
    virtual HRESULT MakeChild(ICounter** child) = 0;
    virtual HRESULT Throw() = 0;
};

class CounterProxy : public quillon::com::Proxy<ICounter> {
public:
    using Proxy::Proxy;
    HRESULT Add(LONG amount, LONG* total) override { return Forward(&ICounter::Add, amount, total); }
    HRESULT WhereAmI(DWORD* threadId, GUID* id) override { return Forward(&ICounter::WhereAmI, threadId, id); }
    HRESULT AskNext(ICounter* next, DWORD* threadId, GUID* id) override
    {
        return Forward(&ICounter::AskNext, next, threadId, id);
    }
    HRESULT MakeChild(ICounter** child) override { return Forward(&ICounter::MakeChild, child); }
    HRESULT Throw() override { return Forward(&ICounter::Throw); }
};
QUILLON_PROXY(ICounter, CounterProxy);

// Counts its live instances and the thread of its last release.
class Counter : public ComObject<Counter, ICounter> {
public:
    static inline std::atomic<int> alive{0};
    static inline std::atomic<DWORD> destroyedOn{0};

    Counter() { ++alive; }
    ~Counter() override
    {
        --alive;
        destroyedOn = GetCurrentThreadId();
    }

    HRESULT Add(LONG amount, LONG* total) override
    {
        if (!total) return E_POINTER;
        *total = (total_ += amount);
        return amount < 0 ? S_FALSE : S_OK;
    }
    HRESULT WhereAmI(DWORD* threadId, GUID* logicalThreadId) override
    {
        *threadId = GetCurrentThreadId();
        return CoGetCurrentLogicalThreadId(logicalThreadId);
    }
    HRESULT AskNext(ICounter* next, DWORD* threadId, GUID* logicalThreadId) override
    {
        return next ? next->WhereAmI(threadId, logicalThreadId) : E_POINTER;
    }
    HRESULT MakeChild(ICounter** child) override { return Counter::CreateInstance(child); }
    HRESULT Throw() override { throw std::runtime_error("thrown inside a call"); }

private:
    LONG total_ = 0;
};

// A free-threaded counter: the table hands out its own pointer.
class AgileCounter : public ComObject<AgileCounter, ICounter, IAgileObject> {
public:
    HRESULT Add(LONG, LONG*) override { return S_OK; }
    HRESULT WhereAmI(DWORD* threadId, GUID*) override
    {
        *threadId = GetCurrentThreadId();
        return S_OK;
    }
    HRESULT AskNext(ICounter*, DWORD*, GUID*) override { return E_NOTIMPL; }
    HRESULT MakeChild(ICounter**) override { return E_NOTIMPL; }
    HRESULT Throw() override { return E_NOTIMPL; }
};

inline ComPtr<IGlobalInterfaceTable> Git()
{
    ComPtr<IGlobalInterfaceTable> git;
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IGlobalInterfaceTable::iid,
                               reinterpret_cast<void**>(&git)),
              S_OK);
    return git;
}

}  // namespace quillon::test
