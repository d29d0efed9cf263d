// A person's hand at the frame's window, for the keyboard tests: keys as the window system
// delivers them, each handled before the next, the controls opened with keys alone, and the run of
// the window's job with the real DTM, its controls (online, offline, about) and the simulated
// device.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>

#include "frame/CommandLine.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WinUser.h"
#include "tests/frame/TempFolder.h"

namespace windowhand {

constexpr long kOffline = 2;
constexpr long kOnline = 3;
constexpr long kAbout = 10;

// The key of the full stop, which types '.'.
constexpr int kFullStopKey = 0xBE;

// How long a test waits for what a key or the DTM does; what comes at all comes far sooner.
constexpr std::chrono::milliseconds kWaitLimit{30000};

bool Wait(const std::function<bool()>& done);

// A person's key at the window, and what it does handled before the next one.
void Press(frame::GuiFrame& window, int key, unsigned held = 0, wchar_t typed = 0);
// Letters, digits and full stops, each by its key.
void Type(frame::GuiFrame& window, const std::wstring& text);
// A window as a failure names it: its class and text.
std::string Named(HWND window);

HWND Control(frame::GuiFrame& window);
HTREEITEM Caret(HWND tree);

// The function's line chosen with the arrow keys, its control open and done with its start; F6
// then takes the keyboard back to the list, as a person does to come in by Tab.
void OpenByKeys(frame::GuiFrame& window, long function);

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
