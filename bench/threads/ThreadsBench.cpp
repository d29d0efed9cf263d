// Round trips through the thread layer: an empty call through a proxy into another apartment,
// and a posted message to a window until its procedure has run.
#include <benchmark/benchmark.h>

#include "platform/com/Com.h"
#include "platform/win32/Win32.h"

namespace {

// Measures how long a call or a message takes to reach its handler. Home runs a second thread that
// publishes an Empty object through the global interface table and owns a ping window; its
// constructor returns once both are ready. The proxy benchmark fetches the object by its cookie
// and calls it, while the posting benchmarks send kPing with an event handle that the window
// procedure signals. The last benchmark needs no Home, as it posts and dispatches on its own
// thread.
struct IEmpty : IUnknown {
    QUILLON_INTERFACE(IEmpty, IUnknown, "7A0C4E2B-91D3-4F56-8B7A-3C2D1E0F9A8B");
    virtual HRESULT Nothing() = 0;
};

class EmptyProxy : public quillon::com::Proxy<IEmpty> {
public:
    using Proxy::Proxy;
    HRESULT Nothing() override { return Forward(&IEmpty::Nothing); }
};
QUILLON_PROXY(IEmpty, EmptyProxy);

class Empty : public ComObject<Empty, IEmpty> {
public:
    HRESULT Nothing() override { return S_OK; }
};

constexpr UINT kPing = WM_USER + 1;

LRESULT PingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kPing) {
        SetEvent(reinterpret_cast<HANDLE>(lParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND PingWindow()
{
    // The static registers the class once, however many windows are made and from whichever
    // thread. The window itself belongs to the calling thread, which must dispatch its messages.
    static const ATOM atom = [] {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = PingWindowProc;
        wc.lpszClassName = L"QuillonBenchPing";
        return RegisterClassExW(&wc);
    }();
    return CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// A single-threaded apartment running a message loop, with an Empty object in the global
// interface table and a window of its own.
class Home {
public:
    Home()
    {
        // The event must exist before the thread starts, because Main signals it. Waiting for it
        // ensures that cookie and window are set before another thread reads them.
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &Home::Main, this, 0, &id_);
        WaitForSingleObject(ready_, INFINITE);
    }
    ~Home()
    {
        // WM_QUIT ends the loop in Main. The wait then lets Main finish its cleanup before the
        // handles are closed.
        PostThreadMessageW(id_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    DWORD cookie = 0;
    HWND window = nullptr;

private:
    static DWORD Main(LPVOID p)
    {
        auto* home = static_cast<Home*>(p);
        CoInitialize(nullptr);
        ComPtr<IGlobalInterfaceTable> git;
        CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IGlobalInterfaceTable::iid,
                         reinterpret_cast<void**>(&git));
        ComPtr<IEmpty> empty;
        Empty::CreateInstance(&empty);
        git->RegisterInterfaceInGlobal(empty.get(), IEmpty::iid, &home->cookie);
        home->window = PingWindow();
        SetEvent(home->ready_);
        // GetMessageW returns 0 for WM_QUIT and -1 for an error, and either ends the loop.
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        git->RevokeInterfaceFromGlobal(home->cookie);
        // A window can be destroyed only by the thread that created it, so this is done here and
        // not in the destructor.
        DestroyWindow(home->window);
        CoUninitialize();
        return 0;
    }

    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD id_ = 0;
};

void ProxiedCallRoundTrip(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        // The inner block releases the proxy first, while Home's thread still runs, then ends
        // Home, all before CoUninitialize.
        Home home;
        ComPtr<IGlobalInterfaceTable> git;
        CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IGlobalInterfaceTable::iid,
                         reinterpret_cast<void**>(&git));
        ComPtr<IEmpty> proxy;
        git->GetInterfaceFromGlobal(home.cookie, IEmpty::iid, reinterpret_cast<void**>(&proxy));
        for (auto _ : state) benchmark::DoNotOptimize(proxy->Nothing());
    }
    CoUninitialize();
}
// The call is served on another thread, whose work the calling thread's CPU time would leave out,
// hence real time.
BENCHMARK(ProxiedCallRoundTrip)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly(true);

void PostMessageToDispatchAcrossThreads(benchmark::State& state)
{
    Home home;
    // Auto-reset: each wait consumes the signal, so the next iteration waits for its own message.
    HANDLE handled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) {
        PostMessageW(home.window, kPing, 0, reinterpret_cast<LPARAM>(handled));
        WaitForSingleObject(handled, INFINITE);
    }
    CloseHandle(handled);
}
BENCHMARK(PostMessageToDispatchAcrossThreads)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly(true);

void PostMessageToDispatchOnOneThread(benchmark::State& state)
{
    HWND window = PingWindow();
    HANDLE handled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    MSG msg;
    for (auto _ : state) {
        PostMessageW(window, kPing, 0, reinterpret_cast<LPARAM>(handled));
        // The message was posted by this same thread, so it is already queued and no wait is
        // needed.
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        DispatchMessageW(&msg);
    }
    CloseHandle(handled);
    DestroyWindow(window);
}
BENCHMARK(PostMessageToDispatchOnOneThread)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
