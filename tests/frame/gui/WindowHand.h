// A person's hand at the frame's window, for the keyboard tests: keys as the window system
// delivers them, each handled before the next, the controls opened with keys alone, and the run of
// the window's job with the real DTM, its controls (online, offline, about) and the simulated
// device.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/CommandLine.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WinUser.h"
#include "tests/frame/TempFolder.h"

namespace methodwindow {
class LoopWatch;
}

namespace windowhand {

constexpr long kOffline = 2;
constexpr long kOnline = 3;
constexpr long kAbout = 10;

// The keys of the full stop, the comma and the minus sign, which type '.', ',' and '-'.
constexpr int kFullStopKey = 0xBE;
constexpr int kCommaKey = 0xBC;
constexpr int kMinusKey = 0xBD;

// How long a test waits for what a key or the DTM does; what comes at all comes far sooner.
constexpr std::chrono::milliseconds kWaitLimit{30000};

bool Wait(const std::function<bool()>& done);

// A person's key at the window, and what it does handled before the next one.
void Press(frame::GuiFrame& window, int key, unsigned held = 0, wchar_t typed = 0);
// Letters, digits, full stops, commas and minus signs, each by its key.
void Type(frame::GuiFrame& window, const std::wstring& text);
// Keys typed at once, faster than the window takes them: all are typed before it takes the first.
// A key is its virtual key, typing its character where it has one (letters, digits, Tab, Enter).
void TypeAhead(frame::GuiFrame& window, const std::vector<int>& keys);
// A window as a failure names it: its class and text.
std::string Named(HWND window);

HWND Control(frame::GuiFrame& window);
HTREEITEM Caret(HWND tree);

// The function's line chosen with the arrow keys, its control open and done with its start; F6
// then takes the keyboard back to the list, as a person does to come in by Tab.
void OpenByKeys(frame::GuiFrame& window, long function);

// The date a date field shows, and as a failure names it.
using Date = std::chrono::year_month_day;
std::optional<Date> DateOf(HWND field);
std::string Said(const std::optional<Date>& date);

// Whether a drop-down list of an online view takes a choice now: its parent gives its field the
// window's colour, not the dialog's it gives while the view reads the list's value, as the list
// asks before it draws.
bool ListTakesChoices(HWND list);

// The tree's line of the text key shown by the tree's own keys (Right, Down) from the keyboard on
// the tree; the view shows.
void ShowViewByKeys(frame::GuiFrame& window, const wchar_t* key);

// Control+P and Control+B as the window system gives them: the key with Control held, the control
// character it types.
constexpr wchar_t kControlP = L'\x10';
constexpr wchar_t kControlB = L'\x02';

// Keys given to the toolkit's print or file dialog as it opens, once; the dialog's buttons as it
// showed them.
class DialogHand {
public:
    struct Key {
        int key;
        wchar_t typed;
    };
    explicit DialogHand(std::vector<Key> keys);
    ~DialogHand();
    DialogHand(const DialogHand&) = delete;
    DialogHand& operator=(const DialogHand&) = delete;
    bool Shown() const { return !buttons_.empty(); }
    std::string Buttons() const;

private:
    void Answer();

    std::shared_ptr<methodwindow::LoopWatch> watch_;
    std::vector<Key> keys_;
    std::vector<std::wstring> buttons_;
};

std::vector<DialogHand::Key> Escape();
// A path typed into the file dialog by its keys, then Enter.
std::vector<DialogHand::Key> Typed(const std::string& path);

// What became of the window's print, once it has ended.
struct PrintWatch {
    explicit PrintWatch(frame::GuiFrame& window);
    bool ended = false;
    bool printed = false;
    std::string status;
};

// The commands since the mark that change the device, with their answers ("35 0").
std::vector<std::string> Changes(const frame::ChannelGate& gate, std::size_t from);
// Tab from where the keyboard is until it is on the stop whose text is the text; false when the
// round has none.
bool TabTo(frame::GuiFrame& window, const std::wstring& text);
// The view's edit whose label says the text.
HWND FieldLabelled(HWND view, const std::wstring& label);
// A field of an online view takes typing once the view's read of its value has ended.
bool Editable(HWND field);
// The offline control opened by Down, F6 back to the list, then what comes first, and the online
// control opened by Down: the keyboard is on the tree as the online control starts.
testing::AssertionResult OpensOnlineAfterOffline(frame::GuiFrame& window, const std::function<void()>& first);

// The window's job with the person's options (the real DTM and its three controls registered in
// the folder); the hand starts with the keyboard in the function list.
class WindowRun : public testing::Test {
protected:
    void SetUp() override;
    void Run(const std::function<void(frame::GuiFrame&)>& hand);
    // The same with the host, whose channel records what the device received.
    void Run(const frame::WindowHand& hand);

    frametest::TempFolder folder;
    frame::FrameOptions options;
    std::ostringstream out;
    std::ostringstream errors;
};

}  // namespace windowhand
