// The frame thread's waits under a queue that never empties: each message handled posts the next,
// as a DTM's stream of calls and a busy window keep the queue full on a slow machine. Each takes a
// millisecond or more, so that the stream lasts far longer than any wait's look at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "frame/MessagePump.h"
#include "platform/win32/Win32.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT kNext = WM_APP + 7;
constexpr wchar_t kClass[] = L"QuillonFrameTestEndlessQueue";
// The stream: 20 s at the least, where a wait that looks at its end while the queue fills handles
// a few milliseconds' worth after its end came.
constexpr int kStream = 20000;
constexpr int kFewAfterTheEnd = 100;

struct Stream {
    int handled = 0;
    int interruptAt = 0;  // the message after which the thread's waits are interrupted; 0: none
};

LRESULT CALLBACK StreamProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kNext) return DefWindowProcW(window, message, wParam, lParam);
    auto* stream = reinterpret_cast<Stream*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    ++stream->handled;
    Sleep(1);
    if (stream->handled == stream->interruptAt) frame::InterruptWaits(GetCurrentThreadId(), "stopped mid-stream");
    if (stream->handled < kStream) PostMessageW(window, kNext, 0, 0);
    return 0;
}

// A window of the calling thread whose messages follow each other without end (nearly).
class EndlessQueue {
public:
    explicit EndlessQueue(Stream& stream)
    {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &StreamProc;
            wc.lpszClassName = kClass;
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&stream));
        PostMessageW(window_, kNext, 0, 0);
    }
    ~EndlessQueue() { DestroyWindow(window_); }
    EndlessQueue(const EndlessQueue&) = delete;
    EndlessQueue& operator=(const EndlessQueue&) = delete;

private:
    HWND window_ = nullptr;
};

TEST(MessagePump, AWaitSeesItsEndThoughMoreMessagesKeepComing)
{
    Stream stream;
    const EndlessQueue queue(stream);
    EXPECT_TRUE(frame::PumpUntil([&] { return stream.handled >= 3; }, 60s));
    EXPECT_LT(stream.handled, 3 + kFewAfterTheEnd);
}

// A look at the end that takes long (a test's picture of a whole window, under a sanitizer) leaves
// the queue at least as long again before the next look: what the wait waits for comes with the
// messages, and looks that took nearly all of the thread would starve it.
TEST(MessagePump, ACostlyLookLeavesTheQueueAsLongAgain)
{
    using Clock = std::chrono::steady_clock;
    Stream stream;
    const EndlessQueue queue(stream);
    Clock::duration looking{};
    int looks = 0;
    const auto from = Clock::now();
    EXPECT_TRUE(frame::PumpUntil(
        [&] {
            const auto start = Clock::now();
            std::this_thread::sleep_for(40ms);
            looking += Clock::now() - start;
            return ++looks == 8;
        },
        60s));
    const Clock::duration serving = Clock::now() - from - looking;
    // Each of the seven rounds before the last look served the queue for a look's time at least.
    EXPECT_GE(serving, looking * 3 / 4) << "looks " << looks << ", queue " << stream.handled;
}

// The interrupt holds for the whole process: the case runs in a child of its own.
TEST(MessagePump, AnInterruptEndsTheWaitWithTheMessageThatBroughtItThoughMoreKeepComing)
{
    EXPECT_EXIT(
        {
            Stream stream;
            stream.interruptAt = 3;
            const EndlessQueue queue(stream);
            bool interrupted = false;
            try {
                frame::PumpUntil([] { return false; }, 60s);
            } catch (const frame::JobInterrupted&) {
                interrupted = true;
            }
            std::_Exit(interrupted && stream.handled == 3 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// ---- A wait whose look at its end serves the queue itself

// The frame thread's window whose one message is the end a wait waits for: a DTM's call, posted
// from its own thread, that ends a method.
constexpr UINT kEnded = WM_APP + 8;
constexpr wchar_t kEndClass[] = L"QuillonFrameTestEndOfTheWait";

LRESULT CALLBACK EndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kEnded) return DefWindowProcW(window, message, wParam, lParam);
    *reinterpret_cast<bool*>(GetWindowLongPtrW(window, GWLP_USERDATA)) = true;
    return 0;
}

class EndWindow {
public:
    explicit EndWindow(bool& ended)
    {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &EndProc;
            wc.lpszClassName = kEndClass;
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        window_ = CreateWindowExW(0, kEndClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ended));
    }
    ~EndWindow() { DestroyWindow(window_); }
    EndWindow(const EndWindow&) = delete;
    EndWindow& operator=(const EndWindow&) = delete;
    HWND Window() const { return window_; }

private:
    HWND window_ = nullptr;
};

// How the look at the end serves the queue: a key pressed there whose effect it waits for, or
// what waits handled at once.
struct ServingRow {
    const char* name;
    std::function<void(const bool& ended)> serve;
};
void PrintTo(const ServingRow& row, std::ostream* out) { *out << row.name; }

class MessagePumpServing : public testing::TestWithParam<ServingRow> {};

// The end is posted by another thread while the wait looks at it, after the look has read it
// still to come, and the look's own serving dispatches it: the wait ends with the look that
// follows, not at its time-out.
TEST_P(MessagePumpServing, AnEndServedWhileTheWaitLooksForItEndsTheWait)
{
    bool ended = false;
    const EndWindow end(ended);
    bool posted = false;
    const auto looked = [&] {
        if (ended) return true;
        if (!posted) {
            posted = true;
            std::thread dtm([&] { PostMessageW(end.Window(), kEnded, 0, 0); });
            dtm.join();
            GetParam().serve(ended);
        }
        return false;
    };
    constexpr auto kTimeOut = 30s;
    const auto from = std::chrono::steady_clock::now();
    EXPECT_TRUE(frame::PumpUntil(looked, kTimeOut));
    EXPECT_TRUE(ended);
    // The end came at once: a wait that slept through it woke at its time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - from, kTimeOut / 2);
}

const ServingRow kServingRows[] = {
    {"ANestedWait", [](const bool& ended) { frame::PumpUntil([&] { return ended; }, 30s); }},
    {"WhatWaits", [](const bool&) { frame::PumpWaiting(); }},
};
INSTANTIATE_TEST_SUITE_P(Look, MessagePumpServing, testing::ValuesIn(kServingRows),
                         [](const testing::TestParamInfo<ServingRow>& info) { return std::string(info.param.name); });

}  // namespace
