#include "tests/frame/gui/WindowHand.h"

#include <algorithm>
#include <chrono>

#include "frame/MessagePump.h"
#include "platform/base/Utf8.h"
#include "platform/ui/UserInterface.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowhand {

using namespace std::chrono_literals;

namespace {

bool InputWaiting()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE;
}

wchar_t CharacterOf(int key)
{
    switch (key) {
    case VK_TAB: return L'\t';
    case VK_RETURN: return L'\r';
    case VK_ESCAPE: return L'\x1b';
    case VK_SPACE: return L' ';
    default: return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ? static_cast<wchar_t>(key) : 0;
    }
}

}  // namespace

bool Wait(const std::function<bool()>& done) { return frame::PumpUntil(done, kWaitLimit); }

void Press(frame::GuiFrame& window, int key, unsigned held, wchar_t typed)
{
    ASSERT_TRUE(quillon::ui::SimulateWindowSystemKey(window.Window(), key, typed ? typed : CharacterOf(key), held));
    Wait([] { return !InputWaiting(); });
    window.Settle();
}

void Type(frame::GuiFrame& window, const std::wstring& text)
{
    for (const wchar_t typed : text) Press(window, typed == L'.' ? kFullStopKey : typed, 0, typed);
}

std::string Named(HWND window)
{
    if (!window) return "(nowhere)";
    std::ostringstream name;
    name << WideToUtf8(controldriving::ClassOf(window)) << " \"" << WideToUtf8(controldriving::WindowText(window))
         << "\"";
    return name.str();
}

HWND Control(frame::GuiFrame& window) { return window.Control() ? window.Control()->Window() : nullptr; }

HTREEITEM Caret(HWND tree) { return controldriving::Item(tree, TVGN_CARET); }

void OpenByKeys(frame::GuiFrame& window, long function)
{
    const auto& functions = window.Functions();
    const auto at =
        std::find_if(functions.begin(), functions.end(), [&](const auto& line) { return line.id == function; });
    ASSERT_NE(at, functions.end());
    for (auto line = functions.begin(); line != at + 1; ++line) {
        const std::string was = Named(GetFocus());
        if (GetFocus() != window.FunctionTree()) Press(window, VK_F6);
        ASSERT_EQ(GetFocus(), window.FunctionTree()) << "F6 from " << was << " led to " << Named(GetFocus());
        Press(window, line == functions.begin() ? VK_HOME : VK_DOWN);
    }
    ASSERT_EQ(window.OpenFunction(), function) << WideToUtf8(window.Status());
    const auto started = [&] {
        return function != kOnline ||
               controldriving::StatusText(Control(window)) == methodwindow::DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
    };
    ASSERT_TRUE(Wait(started));
    window.Settle();
    if (GetFocus() != window.FunctionTree()) Press(window, VK_F6);
    ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
}

void WindowRun::SetUp()
{
    options = methodwindow::WindowOptions(folder);
    options.registerLibraries = {QUILLON_LIBRARY_PATH, QUILLON_ONLINE_PATH, QUILLON_OFFLINE_PATH, QUILLON_ABOUT_PATH};
}

void WindowRun::Run(const std::function<void(frame::GuiFrame&)>& hand)
{
    Run([&](frame::GuiFrame& window, frame::FrameHost&) { hand(window); });
}

void WindowRun::Run(const frame::WindowHand& hand)
{
    const int code = frame::RunGuiJob(options, out, errors, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
        hand(window, host);
    });
    EXPECT_EQ(code, 0) << errors.str();
}

}  // namespace windowhand
