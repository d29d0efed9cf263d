// A message-sequence recorder for window tests: a table of inputs, each with the messages and
// notifications a window is expected to hear of it, given in order and compared as one table.
//
//   MessageRecorder parent(dialog);        // hears WM_COMMAND and WM_NOTIFY by default
//   ExpectSequence(parent, {
//       {"click the box", [&] { return ui::SimulateClick(box, {8, 10}); }, {Command(BN_CLICKED, 5)}},
//       {"set the check", [&] { SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0); return true; }, {}},
//   });
//
// A failure prints the whole table, each input with what was expected and what was heard, so a
// control test reads as the behaviour it pins down. The recorder sits in front of the window's
// own procedure (which still gets every message) from its construction to its destruction, on
// the thread of the window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UserInterface.h"

namespace quillon::test {

// One message a window heard: its number and, for a control's notice, the notification code and
// the control's id (WM_COMMAND: HIWORD and LOWORD of wParam; WM_NOTIFY: NMHDR's code and idFrom).
struct Heard {
    UINT message = 0;
    UINT code = 0;
    UINT_PTR id = 0;
    bool operator==(const Heard&) const = default;
};

inline Heard Command(UINT code, UINT_PTR id) { return {WM_COMMAND, code, id}; }
inline Heard Notify(UINT code, UINT_PTR id) { return {WM_NOTIFY, code, id}; }

// "WM_COMMAND code 0 id 5", "WM_NOTIFY code -2 id 7", "message 0x0201"
std::string Describe(const Heard& heard);

class MessageRecorder {
public:
    explicit MessageRecorder(HWND window, std::vector<UINT> messages = {WM_COMMAND, WM_NOTIFY});
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // What was heard since the recorder began or since the last call.
    std::vector<Heard> Take();
    std::size_t Count() const { return heard_.size(); }

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_;
    std::vector<UINT> messages_;
    WNDPROC previous_ = nullptr;
    std::vector<Heard> heard_;
};

// One row of a sequence: the input (a name for the table and the action that gives it, false
// when it could not be given) and what the window hears of it, in order.
struct Step {
    std::string input;
    std::function<bool()> give;
    std::vector<Heard> heard;
};

// A step's input: a left click in the middle of the window, as a person gives it (a disabled
// window takes it and does nothing); false for a window without a widget.
bool ClickMiddle(HWND window);

// Gives each step's input in turn, serves the thread's messages until the expected number has
// been heard (or the hang guard runs out) and then once more for any extra, and compares all
// rows at once.
void ExpectSequence(MessageRecorder& recorder, const std::vector<Step>& steps);

}  // namespace quillon::test
