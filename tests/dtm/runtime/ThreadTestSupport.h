// Helpers of the threading tests: waiting for a condition without timing assumptions, and a
// window that records the messages dispatched to it.
#pragma once

#include <functional>
#include <vector>

#include "platform/win32/Messages.h"
#include "tests/platform/win32/ThreadTestSupport.h"

namespace runtime_test {

// Polls until the condition holds; false only when it still fails after a generous limit, so
// that a fault shows as a failed check rather than a hang.
bool Eventually(const std::function<bool()>& condition);

// The generous limit (milliseconds) for waits that must end.
constexpr DWORD kMustEnd = quillon::test::kPatience;

// A thread of the platform running a function; joined (with the generous limit) on destruction.
class TestThread {
public:
    explicit TestThread(std::function<void()> body);
    ~TestThread();
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // True when the thread has ended within the limit.
    bool Join(DWORD milliseconds = kMustEnd);
    DWORD Id() const { return id_; }

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// Ends the program, naming what happened, when it is not let go within the bound: a test whose
// threads wait for each other then fails instead of hanging the run.
class Watchdog {
public:
    Watchdog(const char* what, DWORD milliseconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    HANDLE done_;
    TestThread thread_;
};

// A hidden window of the calling thread that records every message its procedure receives.
class RecordingWindow {
public:
    RecordingWindow();
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    // The messages at or above WM_NULL + 1 that reached the procedure, in order (creation and
    // destruction messages left out).
    std::vector<UINT> Received() const;
    DWORD OwnerThread() const { return owner_; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    DWORD owner_ = 0;
};

}  // namespace runtime_test
