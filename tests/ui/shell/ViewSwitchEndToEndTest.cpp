// The window session that froze: the user switches fast between three views of the real online
// control while the simulated device, on a channel that takes the wire's time, answers each read
// of its tag with a tag other than the DTM's. Each switch asks the new view's reads on the frame's
// thread while the worker decodes the device's tag and tells the frame; neither may wait for the
// other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TreeView.h"
#include "sim/DeviceParameters.h"
#include "sim/HartCoding.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uiviewswitch {
namespace {

using namespace realdtmcontrol;
using controldriving::Collect;
using controldriving::FindItem;

constexpr int kSessions = 25;          // each a tag the DTM has not seen
constexpr DWORD kWholeBound = 240000;  // every session in this time, or the window froze

class ViewSwitch : public RealDtmControlFixture {
protected:
    void ReleaseControl() override { CloseControl(control); }
    bool ChecksUserObjects() const override { return false; }

    ComPtr<IOleObject> control;
};

TEST_F(ViewSwitch, FastSwitchesWhileTheDeviceTellsNewTagsNeverFreezeTheWindow)
{
    const runtime_test::Watchdog watchdog(
        "The window froze: the frame's thread and the DTM's worker wait for each other.", kWholeBound);
    channelSettings.wireTime = true;
    OpenOnlineControl(control);
    ASSERT_TRUE(control);
    Pump();
    const HWND controlWindow = WindowOf(control);
    GoOnline();
    ASSERT_TRUE(WaitForValuesRead(controlWindow)) << LogText();
    std::vector<HWND> trees;
    Collect(controlWindow, WC_TREEVIEWW, trees);
    ASSERT_EQ(trees.size(), 1u);
    const HWND tree = trees.front();
    std::vector<HTREEITEM> views;
    for (const wchar_t* label : {L"Basic setup", L"Device information", L"Clock"}) {
        views.push_back(FindItem(tree, label));
        ASSERT_TRUE(views.back()) << WideToUtf8(label);
    }

    int switches = 0;
    for (int session = 0; session < kSessions; ++session) {
        const std::string tag = "RENAME" + std::to_string(session);
        device->SetValue(sim::id::tag, sim::PackAscii(tag, 8));
        const std::size_t heard = frameObject->CallsOf(L"OnParameterChanged").size();
        // The views change as fast as the window takes the clicks, until the DTM has read the new
        // tag and told the frame.
        const bool told = WaitUntil([&] {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(views[switches++ % views.size()]));
            quillon::test::PumpPending();
            return frameObject->CallsOf(L"OnParameterChanged").size() > heard;
        });
        ASSERT_TRUE(told) << "session " << session << " after " << switches << " switches\n" << LogText();
    }
    EXPECT_GE(switches, kSessions);
}

}  // namespace
}  // namespace uiviewswitch
