// Escape typed ahead keeps its place in line: at the wire's real speed, from the tree's first line,
// Down to the diagnostics view, Tab to its first drop-down list (the gas sensor's swap delay), Down
// and Escape and Tab, typed at once or 150 ms apart while the view still reads the list's value.
// The Down waits for the value, and the Escape behind it takes it back once it has acted: nothing
// is written. Without the Escape the Down's choice is written once. Keys arrive as the window
// system delivers them, against the real DTM, its controls and the simulated device; each row is
// judged on the device's record.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/FrameHost.h"
#include "frame/MessagePump.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/frame/gui/WindowHand.h"
#include "tests/ui/shell/ControlDriving.h"

namespace typedline {
namespace {

using windowhand::Changes;
using windowhand::kOnline;
using windowhand::Named;
using windowhand::Press;
using windowhand::Wait;

using namespace std::chrono_literals;

// The keys typed at the list once the keyboard has reached it, how far apart, and how many writes
// the device's record shows after them.
struct ListRow {
    const char* name;
    std::vector<int> atTheList;
    std::chrono::milliseconds apart;
    std::size_t writes;
};
void PrintTo(const ListRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedLineList : public windowhand::WindowRun, public testing::WithParamInterface<ListRow> {};

void Pause(std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    frame::PumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, time + 1s);
}

bool IsList(HWND window) { return window && controldriving::ClassOf(window) == L"combobox"; }

int DownsFrom(HWND tree, HTREEITEM from, HTREEITEM to)
{
    int downs = 0;
    for (HTREEITEM line = from; line && line != to; ++downs)
        line = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(line)));
    return downs;
}

TEST_P(WindowTypedLineList, EscapeTypedBehindAKeptDownTakesItBack)
{
    const ListRow& row = GetParam();
    options.wireTime = true;
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        windowhand::OpenByKeys(window, kOnline);
        Press(window, VK_TAB);
        const HWND tree = methodwindow::ControlTree(window);
        const HTREEITEM first = windowhand::Caret(tree);
        // The way, learnt by walking it once; the view read anew on the way back.
        windowhand::ShowViewByKeys(window, L"diagnostics_and_service");
        const int downs = DownsFrom(tree, first, windowhand::Caret(tree));
        int tabs = 0;
        for (; tabs < 40 && !IsList(GetFocus()); ++tabs) Press(window, VK_TAB);
        const HWND list = GetFocus();
        ASSERT_TRUE(IsList(list)) << Named(list);
        ASSERT_TRUE(Wait([&] { return windowhand::ListTakesChoices(list); }));
        for (int step = 0; step < tabs; ++step) Press(window, VK_TAB, quillon::ui::kShiftHeld);
        ASSERT_EQ(GetFocus(), tree) << Named(GetFocus());
        Press(window, VK_HOME);
        window.Settle();
        const std::size_t from = gate->Mark();
        std::vector<int> keys(static_cast<std::size_t>(downs), VK_DOWN);
        keys.insert(keys.end(), static_cast<std::size_t>(tabs), VK_TAB);
        keys.insert(keys.end(), row.atTheList.begin(), row.atTheList.end());
        for (const int key : keys) {
            ASSERT_TRUE(quillon::ui::SimulateWindowSystemKey(window.Window(), key, key == VK_TAB ? L'\t' : 0));
            Pause(row.apart);
        }
        // Every key has acted once the keyboard has left the list for the stop after it.
        if (!Wait([&] { return GetFocus() != list && GetFocus() != tree && IsWindow(list); }))
            failures.push_back("the keyboard stayed on " + Named(GetFocus()));
        if (row.writes > 0) Wait([&] { return !Changes(*gate, from).empty(); });
        Pause(3s);
        if (Changes(*gate, from).size() != row.writes)
            failures.push_back("written: " + testing::PrintToString(Changes(*gate, from)));
        if (!window.Control()) failures.push_back("the online control closed");
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const ListRow kListRows[] = {
    {"DownEscapeTabAtOnce", {VK_DOWN, VK_ESCAPE, VK_TAB}, 0ms, 0},
    {"DownEscapeTabApart", {VK_DOWN, VK_ESCAPE, VK_TAB}, 150ms, 0},
    // Without the Escape the Down's choice goes as the Tab leaves the list: the keys reach the list.
    {"DownTabApart", {VK_DOWN, VK_TAB}, 150ms, 1},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedLineList, testing::ValuesIn(kListRows),
                         [](const testing::TestParamInfo<ListRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace typedline
