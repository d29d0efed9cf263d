// The window session that froze: the user switches fast between three views of the real online
// control while the simulated device, on a channel that takes the wire's time, answers each read
// of its tag with a tag other than the DTM's. Each switch asks the new view's reads on the frame's
// thread while the worker decodes the device's tag and tells the frame; neither may wait for the
// other.
//
// A switch drops the reads the view left had queued; the one on the wire ends, and the worker then
// takes the first read of the view shown. A person who never stays on a view sees none of its
// values, and the DTM reads none: where showing Device information takes the frame's thread
// longer than a command takes the wire (a slow, loaded machine, a sanitizer build), every answer
// reaches the DTM only once that view is shown, and the worker reads that view's first value,
// never the tag. The person here looks for the tag: on Basic setup, whose first value it is, they
// stay until the device is asked for it, and switch on while its answer comes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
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

constexpr int kSessions = 25;             // each a tag the DTM has not seen
constexpr DWORD kWholeBound = 240000;     // every session in this time, or the window froze
constexpr unsigned kReadTagCommand = 13;  // the universal command that reads the tag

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
    // Counted as the command goes on the wire, before the device answers it.
    const auto tagAsked = std::make_shared<std::atomic<unsigned>>(0);
    channelSettings.transacting = [tagAsked](unsigned command, const std::vector<std::uint8_t>&) {
        if (command == kReadTagCommand) ++*tagAsked;
    };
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
        // A tag command counted from here on is answered with the new tag.
        const unsigned askedBefore = *tagAsked;
        const std::size_t heard = frameObject->CallsOf(L"OnParameterChanged").size();
        bool asked = true;
        // The views change as fast as the window takes the clicks, but for the one stay on Basic
        // setup, until the DTM has read the new tag and told the frame.
        const bool told = WaitUntil([&] {
            const HTREEITEM view = views[switches++ % views.size()];
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view));
            quillon::test::PumpPending();
            if (view == views.front() && *tagAsked == askedBefore)
                asked = WaitUntil([&] { return *tagAsked != askedBefore; });
            return !asked || frameObject->CallsOf(L"OnParameterChanged").size() > heard;
        });
        ASSERT_TRUE(asked) << "session " << session << ": Basic setup shown, the device never asked for its tag\n"
                           << LogText();
        ASSERT_TRUE(told) << "session " << session << " after " << switches << " switches\n" << LogText();
    }
    EXPECT_GE(switches, kSessions);
}

}  // namespace
}  // namespace uiviewswitch
