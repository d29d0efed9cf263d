/*
 * Implements the waiting, threading and message-recording helpers of the threading tests. A
 * Watchdog waits on a TestThread of its own and ends the process unless its event is set in time.
 * A RecordingWindow keeps its messages in a heap Record hung on the window's user data, where the
 * window procedure adds them and Received copies them out under the Record's mutex, so another
 * thread may ask.
 */
#include "tests/dtm/runtime/ThreadTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/win32/Threads.h"

namespace runtime_test {

namespace {

constexpr const wchar_t* kClassName = L"QuillonRuntimeTestRecorder";

struct Record {
    mutable std::mutex mutex;
    std::vector<UINT> messages;
};

bool IsLifecycleMessage(UINT message)
{
    return message == WM_NCCREATE || message == WM_CREATE || message == WM_SIZE || message == WM_MOVE ||
           message == WM_DESTROY || message == WM_NCDESTROY;
}

}  // namespace

bool Eventually(const std::function<bool()>& condition)
{
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        // Unsigned subtraction keeps the elapsed time right across a wrap of the tick counter: a
        // start of 0xFFFFFFF0 and a reading of 0x10 give 32 ms.
        if (::GetTickCount() - start > kMustEnd) return false;
        ::Sleep(1);
    }
    return true;
}

TestThread::TestThread(std::function<void()> body)
{
    // The function lives on the heap because the constructor may return before the thread runs;
    // the thread then owns it, and it is deleted here only when no thread was created.
    auto* run = new std::function<void()>(std::move(body));
    handle_ = ::CreateThread(
        nullptr, 0,
        [](LPVOID argument) -> DWORD {
            std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(argument));
            (*run)();
            return 0;
        },
        run, 0, &id_);
    if (!handle_) delete run;
}

TestThread::~TestThread()
{
    Join();
    if (handle_) ::CloseHandle(handle_);
}

bool TestThread::Join(DWORD milliseconds)
{
    return !handle_ || ::WaitForSingleObject(handle_, milliseconds) == WAIT_OBJECT_0;
}

Watchdog::Watchdog(const char* what, DWORD milliseconds)
    : done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this, what, milliseconds] {
          if (::WaitForSingleObject(done_, milliseconds) == WAIT_OBJECT_0) return;
          std::fprintf(stderr, "%s\n", what);
          std::fflush(stderr);
          std::_Exit(1);
      })
{
}

Watchdog::~Watchdog()
{
    ::SetEvent(done_);
    thread_.Join(INFINITE);
    ::CloseHandle(done_);
}

RecordingWindow::RecordingWindow() : owner_(::GetCurrentThreadId())
{
    hwnd_ = quillon::test::MakeWindow(kClassName, &RecordingWindow::Procedure, new Record);
}

RecordingWindow::~RecordingWindow()
{
    // The pointer is read while the handle is still valid, and the record is deleted last because
    // the procedure still looks it up during the destruction messages.
    auto* record = reinterpret_cast<Record*>(::GetWindowLongPtrW(hwnd_, GWLP_USERDATA));
    ::DestroyWindow(hwnd_);
    delete record;
}

std::vector<UINT> RecordingWindow::Received() const
{
    auto* record = reinterpret_cast<Record*>(::GetWindowLongPtrW(hwnd_, GWLP_USERDATA));
    std::lock_guard<std::mutex> lock(record->mutex);
    return record->messages;
}

LRESULT CALLBACK RecordingWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* record = reinterpret_cast<Record*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!record || IsLifecycleMessage(message)) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    std::lock_guard<std::mutex> lock(record->mutex);
    record->messages.push_back(message);
    return static_cast<LRESULT>(wParam) + 1;  // lets a sender see that its message was handled here
}

}  // namespace runtime_test
