// The frame's window job run a device method of the online control in a process of its own, as a
// person runs it, and ended while the method holds the device: the helpers the window's method
// tests share. The real DTM, its online control and the simulated device; the record of the
// commands the device received is written from the method's start on, with a line where the
// window is ended.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/CommandLine.h"
#include "frame/FrameHost.h"
#include "frame/gui/GuiFrame.h"
#include "platform/ui/WinUser.h"
#include "tests/frame/TempFolder.h"

namespace methodwindow {

// A bound against a hang only, far beyond what each wait needs.
constexpr std::chrono::milliseconds kBound{90000};
constexpr long kOnlineFunction = 3;

bool Wait(const std::function<bool()>& done);

// The DTM's English text of the key, as its text file holds it.
std::wstring DtmText(const std::wstring& key);

HWND ControlWindow(frame::GuiFrame& window);
HWND ControlTree(frame::GuiFrame& window);
HWND ShownPage(frame::GuiFrame& window);
// The page's button of the key, enabled; none when the page on show has none.
HWND PageButton(frame::GuiFrame& window, const wchar_t* key);
// A page of the method waits for the person: the keyboard is in it, on an enabled OK or Cancel.
bool PageWaits(frame::GuiFrame& window);
// The online control opened in the window, its start with the device done.
bool OpenOnline(frame::GuiFrame& window);

// A method of the online control: the view its button is on, the button, how far down each list
// of its pages is moved before its OK, and the command after whose answer the window is ended.
struct Method {
    const char* name;
    const wchar_t* viewKey;
    const wchar_t* buttonKey;
    int downs;
    unsigned holds;
};

extern const Method kDacTrim;
extern const Method kLoopTest;
extern const Method kSensorTrim;

// The record since the mark: a line per transaction, "command code", with the current of a command
// 40 ("40 4.000 0").
std::vector<std::string> RecordLines(const std::vector<frame::ChannelGate::Transaction>& record);
// A line of the record whose command changes nothing in the device.
bool Reads(const std::string& line);

// The method started from its button, `from` marking the record at its start: true once it is.
bool StartFromItsButton(frame::GuiFrame& window, frame::ChannelGate& gate, const Method& method, std::size_t& from);
// The lists of the page on show moved down as far as the method asks, once each.
void MoveLists(frame::GuiFrame& window, const Method& method, std::vector<HWND>& moved);
// The method started from its button and its pages answered with OK until the device has answered
// the command that holds it and a page waits again: true then.
bool RunUntilItHolds(frame::GuiFrame& window, frame::ChannelGate& gate, const Method& method, std::size_t& from);

// The line of the record where the window is ended.
constexpr const char* kStopLine = "-- the window is ended here";

// What a row's process left: what it printed, its exit code and the record from the method's start.
struct Ended {
    int code = -1;
    std::string out;
    std::vector<std::string> record;
    std::string Account() const;
};

std::string FileText(const std::string& path);
std::vector<std::string> FileLines(const std::string& path);

// The job in a process of its own, the hand at its window; `stop` ends the window once the hand
// has run the method until it holds the device. The process's exit code, its output (both streams)
// and the record.
Ended RunApart(const frame::FrameOptions& options, const frametest::TempFolder& folder, const Method& method,
               const std::function<void(frame::GuiFrame&, frame::FrameHost&)>& stop);
// The same with the hand's own way to the point where the window is ended: `drive` starts the
// method (marking the record's start in `from`) and takes it there, true when it got there.
// `prepare` meets the host first (a fault for the simulated device).
using Drive = std::function<bool(frame::GuiFrame&, frame::ChannelGate&, std::size_t& from)>;
Ended RunApart(const frame::FrameOptions& options, const frametest::TempFolder& folder, const Drive& drive,
               const std::function<void(frame::GuiFrame&, frame::FrameHost&)>& stop,
               const std::function<void(frame::FrameHost&)>& prepare = {});

// The window's options as the person's: the project in the folder, the real DTM and its controls
// registered there, the shipped defaults otherwise.
frame::FrameOptions WindowOptions(const frametest::TempFolder& folder);

// Does `then` each time `shown` holds, looked at from every loop of the user-interface thread (the
// toolkit's dialogs serve only the toolkit's own queue).
class LoopWatch : public std::enable_shared_from_this<LoopWatch> {
public:
    LoopWatch(std::function<bool()> shown, std::function<void()> then);
    void Look();
    void Stop() { stopped_ = true; }

private:
    std::function<bool()> shown_;
    std::function<void()> then_;
    bool stopped_ = false;
};

// A message box of the layer has the keyboard.
bool BoxShown();

}  // namespace methodwindow
