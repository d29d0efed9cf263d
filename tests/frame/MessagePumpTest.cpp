// The frame thread's waits under a queue that never empties: each message handled posts the next,
// as a DTM's stream of calls and a busy window keep the queue full on a slow machine. Each takes a
// millisecond or more, so that the stream lasts far longer than any wait's look at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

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

}  // namespace
