/*
 * Puts a recorder in front of a window's procedure and turns what it hears into rows of text that
 * a test compares. The constructor swaps Procedure in and keeps the one it replaced; Procedure
 * then finds the recorder by window handle in a shared map, notes the messages asked for and
 * passes the call on. ExpectSequence empties the record, gives each step and takes what came of
 * it, so expected and heard rows line up by step. The map has one entry per window, so a window
 * takes one recorder at a time.
 */
#include "tests/platform/ui/MessageRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// The windows recorded, for the one procedure that sits in front of them all (a window procedure
// carries no context of its own). Only the windows' thread touches it.
std::map<HWND, MessageRecorder*>& Recorders()
{
    static std::map<HWND, MessageRecorder*> recorders;
    return recorders;
}

std::string Row(const std::string& input, const std::vector<Heard>& heard)
{
    std::string row = input + ":";
    for (const Heard& h : heard) row += " [" + Describe(h) + "]";
    return row;
}

}  // namespace

std::string Describe(const Heard& heard)
{
    char text[96];
    // The code is stored unsigned, so the cast to int brings back negative notification codes:
    // 0xFFFFFFFE prints as -2.
    if (heard.message == WM_COMMAND || heard.message == WM_NOTIFY) {
        std::snprintf(text, sizeof text, "%s code %d id %llu", heard.message == WM_COMMAND ? "WM_COMMAND" : "WM_NOTIFY",
                      static_cast<int>(heard.code), static_cast<unsigned long long>(heard.id));
    } else {
        std::snprintf(text, sizeof text, "message 0x%04x", heard.message);
    }
    return text;
}

MessageRecorder::MessageRecorder(HWND window, std::vector<UINT> messages)
    : window_(window), messages_(std::move(messages))
{
    // The entry goes in before the swap, so a message that reaches Procedure at once already finds
    // its recorder.
    Recorders()[window_] = this;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageRecorder::Procedure)));
}

MessageRecorder::~MessageRecorder()
{
    // A window destroyed first has no procedure to restore, but its entry must still go, as it
    // points at this object.
    if (IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    Recorders().erase(window_);
}

std::vector<Heard> MessageRecorder::Take() { return std::exchange(heard_, {}); }

LRESULT MessageRecorder::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto found = Recorders().find(hwnd);
    if (found == Recorders().end()) return DefWindowProcW(hwnd, message, wParam, lParam);
    MessageRecorder& recorder = *found->second;
    if (std::find(recorder.messages_.begin(), recorder.messages_.end(), message) != recorder.messages_.end()) {
        Heard heard{message};
        if (message == WM_COMMAND) {
            heard.code = HIWORD(static_cast<DWORD>(wParam));
            heard.id = LOWORD(static_cast<DWORD>(wParam));
        } else if (message == WM_NOTIFY && lParam) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            heard.code = header->code;
            heard.id = header->idFrom;
        }
        recorder.heard_.push_back(heard);
    }
    // previous_ is null until the constructor's SetWindowLongPtrW has returned.
    return recorder.previous_ ? CallWindowProcW(recorder.previous_, hwnd, message, wParam, lParam)
                              : DefWindowProcW(hwnd, message, wParam, lParam);
}

bool ClickMiddle(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return ui::SimulateClick(window, POINT{client.right / 2, client.bottom / 2});
}

void ExpectSequence(MessageRecorder& recorder, const std::vector<Step>& steps)
{
    // Whatever was waiting before the first step is served and dropped, so it cannot count towards
    // that step.
    PumpPending();
    recorder.Take();
    std::vector<std::string> expected;
    std::vector<std::string> heard;
    for (const Step& step : steps) {
        expected.push_back(Row(step.input, step.heard));
        if (!step.give()) {
            // The added words make this row differ from the expected one, so the comparison fails
            // for the step.
            heard.push_back(Row(step.input + " (could not be given)", {}));
            continue;
        }
        // A step that expects nothing passes here at once, and the pump after it brings in any
        // unexpected message.
        PumpUntil([&] { return recorder.Count() >= step.heard.size(); });
        PumpPending();
        heard.push_back(Row(step.input, recorder.Take()));
    }
    EXPECT_EQ(heard, expected) << "each input with the messages heard of it";
}

}  // namespace quillon::test
