// A device method's page in the frame's window as a person answers it: Enter in a page's number
// field answers the page, and a click on the greyed tree leaves the page the keyboard. The real DTM,
// its online control and the simulated device; each case in a process of its own. How the window's
// close and the signals end each method is in WindowCloseTest.cpp.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/CommandLine.h"
#include "frame/FrameHost.h"
#include "frame/HartChannel.h"
#include "frame/MessagePump.h"
#include "frame/UserDialogs.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/XmlDocument.h"
#include "sim/DeviceCommands.h"
#include "sim/HartCoding.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowmethodend {
namespace {

using namespace methodwindow;

class WindowMethodEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        options.gui = true;
        options.registryFile = folder.File("classes.reg");
        options.registerLibraries = {QUILLON_LIBRARY_PATH, QUILLON_ONLINE_PATH, QUILLON_OFFLINE_PATH};
        options.projectFile = folder.File("window.qfp");
        options.schemaFolder = FRAME_SCHEMAS "/FDT1.2.1";
        options.language = "en";
    }

    Ended RunApart(const Method& method, const std::function<void(frame::GuiFrame&, frame::FrameHost&)>& stop)
    {
        return methodwindow::RunApart(options, folder, method, stop);
    }

    frametest::TempFolder folder;
    frame::FrameOptions options;
};

// Enter in the number field of a method's page (the D/A trim's reading of the reference meter)
// answers the page as its OK does: the trim's command 45 goes to the device with the value typed.
TEST_F(WindowMethodEnd, EnterInAPagesNumberFieldAnswersThePage)
{
    const std::string said = folder.File("said");
    const Ended ended = RunApart(kDacTrim, [&](frame::GuiFrame&, frame::FrameHost& host) {
        std::ofstream file(said);
        const HWND field = GetFocus();
        file << "an edit field: " << controldriving::IsClass(field, L"Edit") << "\n";
        SendMessageW(field, EM_SETSEL, 0, -1);
        for (const wchar_t c : std::wstring(L"4.002")) SendMessageW(field, WM_CHAR, c, 0);
        quillon::ui::SimulateKey(field, VK_RETURN);
        const auto trimmed = [&] { return host.Channel().GetStatistics().commands.count(45) != 0; };
        file << "answered: " << Wait(trimmed) << "\n";
    });
    EXPECT_EQ(FileText(said), "an edit field: 1\nanswered: 1\n") << ended.out;
    const auto stopAt = std::find(ended.record.begin(), ended.record.end(), kStopLine);
    EXPECT_NE(std::find(stopAt, ended.record.end(), "45 0"), ended.record.end()) << ended.out;
}

// A click on the control's greyed tree while a method's page waits, as the window system delivers
// it, leaves the page the keyboard: Enter then answers the page (the D/A trim's reading goes to the
// device with the trim's command 45).
TEST_F(WindowMethodEnd, AClickOnTheGreyedTreeLeavesThePageTheKeyboard)
{
    const std::string said = folder.File("said");
    const Ended ended = RunApart(kDacTrim, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        std::ofstream file(said);
        const HWND field = GetFocus();
        const HWND tree = ControlTree(window);
        RECT line{};
        const HTREEITEM first = controldriving::Item(tree, TVGN_ROOT);
        std::memcpy(static_cast<void*>(&line), &first, sizeof first);
        SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&line));
        file << "greyed: " << !IsWindowEnabled(tree) << "\n";
        quillon::ui::SimulateSystemClick(tree, POINT{(line.left + line.right) / 2, (line.top + line.bottom) / 2});
        frame::PumpWaiting();
        file << "keyboard on the field: " << (GetFocus() == field) << "\n";
        quillon::ui::SimulateKey(GetFocus(), VK_RETURN);
        const auto trimmed = [&] { return host.Channel().GetStatistics().commands.count(45) != 0; };
        file << "answered: " << Wait(trimmed) << "\n";
    });
    EXPECT_EQ(FileText(said), "greyed: 1\nkeyboard on the field: 1\nanswered: 1\n") << ended.out;
}

}  // namespace
}  // namespace windowmethodend
