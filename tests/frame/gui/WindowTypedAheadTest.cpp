// Keys typed ahead arrive where they were typed, and after a question the keys go on where they
// were. Keys typed while the online control starts, at the wire's real speed, at once or a person's
// pace apart, wait until the view they were typed toward can take them: none reaches the control's
// Close. A print's questions, its file dialog and the DTM's questions give the keyboard back to
// the field it was taken from. Keys arrive as the window system delivers them, against the real
// DTM, its controls and the simulated device, and each row is judged on what the next keys do:
// the device's record, or what the project kept.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/FrameHost.h"
#include "frame/MessagePump.h"
#include "platform/base/Utf8.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "sim/DeviceParameters.h"
#include "sim/HartCoding.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/frame/gui/WindowHand.h"
#include "tests/ui/shell/ControlDriving.h"

namespace typedahead {
namespace {

using controldriving::WindowText;
using methodwindow::DtmText;
using windowhand::Changes;
using windowhand::kOffline;
using windowhand::kOnline;
using windowhand::Named;
using windowhand::Press;
using windowhand::Type;
using windowhand::Wait;

using namespace std::chrono_literals;

class WindowTypedAhead : public windowhand::WindowRun {};

// ---- Keys typed while the online control starts

// How the person types after the online control opened: how long after it opened the first key
// comes (or, as the tree comes, once the control's tree takes keys while the device is still
// read), and how long between keys (none: all at once); on a slow window the window's thread
// takes each message late.
struct StartRow {
    const char* name;
    std::chrono::milliseconds first;
    std::chrono::milliseconds apart;
    bool slowWindow;
    bool asTheTreeComes = false;
};
void PrintTo(const StartRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAheadStart : public WindowTypedAhead, public testing::WithParamInterface<std::tuple<StartRow, int>> {};

// The window's thread takes each message 20 ms later than it could, as a loaded machine's does.
class SlowWindow {
public:
    explicit SlowWindow(bool slow)
    {
        if (slow) hook_ = SetWindowsHookExW(WH_GETMESSAGE, &Slow, nullptr, GetCurrentThreadId());
    }
    ~SlowWindow()
    {
        if (hook_) UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
    }
    SlowWindow(const SlowWindow&) = delete;
    SlowWindow& operator=(const SlowWindow&) = delete;

private:
    static LRESULT CALLBACK Slow(int code, WPARAM remove, LPARAM message)
    {
        if (code >= 0 && remove == PM_REMOVE) std::this_thread::sleep_for(20ms);
        return CallNextHookEx(hook_, code, remove, message);
    }
    static inline HHOOK hook_ = nullptr;
};

// The window serves what comes for the time given, as it does while a person waits.
void Pause(std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    frame::PumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, time + 1s);
}

// Types the keys; says where the keyboard was as each key was typed, for a failure to name.
std::string TypeAtPace(frame::GuiFrame& window, const StartRow& row, const std::vector<int>& keys)
{
    std::string trail = "the keyboard as each key was typed:";
    Pause(row.first);
    if (row.asTheTreeComes && !Wait([&] { return IsWindowEnabled(methodwindow::ControlTree(window)) != FALSE; }))
        return trail + " (the tree never took keys)";
    for (const int key : keys) {
        const bool character = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
        const wchar_t typed = key == VK_TAB ? L'\t' : key == VK_RETURN ? L'\r' : character ? key : 0;
        trail += " " + std::to_string(key) + "@" + Named(GetFocus());
        if (!quillon::ui::SimulateWindowSystemKey(window.Window(), key, typed)) return trail + " (not typed)";
        Pause(row.apart);
    }
    return trail;
}

// At the wire's real speed: the offline control opened, F6, Down opens the online control, and
// from then Down twice to the basic setup, Tab into its first field (the tag), a new tag and
// Enter. Each key waits until the view it was typed toward can take it: the device is written the
// new tag, once, and the control stays open.
TEST_P(WindowTypedAheadStart, KeysTypedAsTheOnlineControlStartsReachTheViewTheyWereTypedFor)
{
    const StartRow& row = std::get<0>(GetParam());
    options.wireTime = true;
    std::vector<std::string> failures;
    std::string tag;
    std::string trail;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        std::size_t from = 0;
        ASSERT_TRUE(windowhand::OpensOnlineAfterOffline(window, [&] { from = gate->Mark(); }));
        {
            const SlowWindow slow(row.slowWindow);
            trail = TypeAtPace(window, row, {VK_DOWN, VK_DOWN, VK_TAB, 'N', 'E', 'W', 'T', 'A', 'G', VK_RETURN});
            if (!Wait([&] { return !Changes(*gate, from).empty() || !window.Control(); }))
                failures.push_back("nothing was written");
            window.Settle();
        }
        if (!window.Control() || window.OpenFunction() != kOnline)
            failures.push_back("the online control closed: " + WideToUtf8(window.Status()));
        if (Changes(*gate, from).size() != 1)
            failures.push_back("written: " + testing::PrintToString(Changes(*gate, from)));
        if (!failures.empty()) failures.push_back(trail);
        tag = sim::UnpackAscii(host.Device().Value(sim::id::tag));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    EXPECT_EQ(tag.substr(0, tag.find_last_not_of(' ') + 1), "NEWTAG");
}

const StartRow kStartRows[] = {
    {"AllAtOnceAsItOpens", 0ms, 0ms, false},        {"ApartAsItOpens", 0ms, 150ms, false},
    {"ApartFromAMomentLater", 300ms, 150ms, false}, {"AllAtOnceAMomentLater", 300ms, 0ms, false},
    {"ApartOnASlowWindow", 300ms, 150ms, true},
    {"AllAtOnceAsTheTreeComes", 0ms, 0ms, false, true},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAheadStart,
                         testing::Combine(testing::ValuesIn(kStartRows), testing::Range(0, 2)),
                         [](const testing::TestParamInfo<std::tuple<StartRow, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// How many Downs lead from the tree's line to the other, through the lines on show.
int DownsFrom(HWND tree, HTREEITEM from, HTREEITEM to)
{
    int downs = 0;
    for (HTREEITEM line = from; line && line != to; ++downs)
        line = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(line)));
    return downs;
}

class WindowTypedAheadRead : public WindowTypedAhead, public testing::WithParamInterface<std::tuple<StartRow, int>> {};

// At the wire's real speed, from the tree's first line: Down to the view of the range values, Tab
// to its upper range field, a value and Enter. The view reads its values as it comes, its fields
// greyed until then: the Tab waits until they take keys, and with it the keys after it. The
// device takes the value once, and the control stays open.
TEST_P(WindowTypedAheadRead, KeysTypedTowardAViewBeingReadReachItsField)
{
    const StartRow& row = std::get<0>(GetParam());
    options.wireTime = true;
    std::vector<std::string> failures;
    float upper = 0;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        windowhand::OpenByKeys(window, kOnline);
        Press(window, VK_TAB);
        const HWND tree = methodwindow::ControlTree(window);
        const HTREEITEM first = windowhand::Caret(tree);
        // The way, learnt by walking it once; the view read anew on the way back.
        windowhand::ShowViewByKeys(window, L"signal_condition");
        const int downs = DownsFrom(tree, first, windowhand::Caret(tree));
        const HWND field = windowhand::FieldLabelled(methodwindow::ShownPage(window), DtmText(L"urv"));
        ASSERT_TRUE(field && Wait([&] { return windowhand::Editable(field); }));
        int tabs = 0;
        for (; tabs < 20 && GetFocus() != field; ++tabs) Press(window, VK_TAB);
        ASSERT_EQ(GetFocus(), field) << Named(GetFocus());
        for (int step = 0; step < tabs; ++step) Press(window, VK_TAB, quillon::ui::kShiftHeld);
        ASSERT_EQ(GetFocus(), tree) << Named(GetFocus());
        Press(window, VK_HOME);
        window.Settle();
        const std::size_t from = gate->Mark();
        std::string trail;
        {
            const SlowWindow slow(row.slowWindow);
            std::vector<int> keys(static_cast<std::size_t>(downs), VK_DOWN);
            keys.insert(keys.end(), static_cast<std::size_t>(tabs), VK_TAB);
            keys.insert(keys.end(), {'7', '7', VK_RETURN});
            trail = TypeAtPace(window, row, keys);
            if (!Wait([&] { return !Changes(*gate, from).empty() || !window.Control(); }))
                failures.push_back("nothing was written");
            window.Settle();
        }
        if (!window.Control()) failures.push_back("the online control closed: " + WideToUtf8(window.Status()));
        if (Changes(*gate, from).size() != 1)
            failures.push_back("written: " + testing::PrintToString(Changes(*gate, from)));
        if (!failures.empty()) failures.push_back(trail);
        upper = sim::DecodeFloat(host.Device().Value(sim::id::upperRange_value));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    EXPECT_EQ(upper, 77.0f);
}

const StartRow kReadRows[] = {
    {"AllAtOnce", 0ms, 0ms, false},
    {"Apart", 0ms, 150ms, false},
    {"AllAtOnceOnASlowWindow", 0ms, 0ms, true},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAheadRead,
                         testing::Combine(testing::ValuesIn(kReadRows), testing::Range(0, 2)),
                         [](const testing::TestParamInfo<std::tuple<StartRow, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// ---- After a question the keyboard is back where it was

// What takes the keyboard from the field: the print (Control+P) into a file that exists, its
// question answered No (the file dialog again, then cancelled) or Yes; the print's file dialog
// cancelled. (The DTM's questions are the same boxes of the layer; with a test's hand at the
// window the frame answers them unseen, so the layer's own tests show them.)
enum class Asked { ReplaceNo, ReplaceYes, FileDialogCancelled };
struct BackRow {
    const char* name;
    long function;
    Asked asked;
};
void PrintTo(const BackRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAheadBack : public WindowTypedAhead, public testing::WithParamInterface<BackRow> {};

// The keyboard in the field the row types into, once it takes typing: online the upper range
// value, offline the first field (the tag).
HWND IntoTheField(frame::GuiFrame& window, long function)
{
    windowhand::OpenByKeys(window, function);
    Press(window, VK_TAB);
    if (function == kOffline) return GetFocus();
    windowhand::ShowViewByKeys(window, L"signal_condition");
    const HWND field = windowhand::FieldLabelled(methodwindow::ShownPage(window), DtmText(L"urv"));
    if (!field || !Wait([&] { return windowhand::Editable(field); })) return nullptr;
    for (int step = 0; step < 20 && GetFocus() != field; ++step) Press(window, VK_TAB);
    return GetFocus() == field ? field : nullptr;
}

// Presses the key at each box of the layer as it shows, from inside its modal loop; first does
// what the row needs before the key.
class BoxHand {
public:
    BoxHand(std::vector<windowhand::DialogHand::Key> keys, std::function<void()> first = {})
        : keys_(std::move(keys)), first_(std::move(first))
    {
        watch_ = std::make_shared<methodwindow::LoopWatch>(methodwindow::BoxShown, [this] { Answer(); });
        watch_->Look();
    }
    ~BoxHand() { watch_->Stop(); }
    BoxHand(const BoxHand&) = delete;
    BoxHand& operator=(const BoxHand&) = delete;
    int Answered() const { return answered_; }

private:
    void Answer()
    {
        // One answer per box: its keys are on their way until its loop takes them.
        const HWND box = GetAncestor(GetFocus(), GA_ROOT);
        if (box == last_) return;
        last_ = box;
        ++answered_;
        if (first_) std::exchange(first_, {})();
        for (const auto& key : keys_) quillon::ui::SimulateWindowSystemKey(box, key.key, key.typed);
    }

    std::vector<windowhand::DialogHand::Key> keys_;
    std::function<void()> first_;
    std::shared_ptr<methodwindow::LoopWatch> watch_;
    HWND last_ = nullptr;
    int answered_ = 0;
};

// The row's question asked and answered; false when it did not come.
std::string AskAndAnswer(frame::GuiFrame& window, const BackRow& row, const std::string& file)
{
    windowhand::PrintWatch print(window);
    std::unique_ptr<windowhand::DialogHand> again;
    const std::vector<windowhand::DialogHand::Key> enter{{VK_RETURN, L'\r'}};
    switch (row.asked) {
    case Asked::ReplaceNo:
    case Asked::ReplaceYes: {
        // The dialog's completion may list the file as its name is typed: a person's first Enter
        // then closes the list, the second confirms the name.
        std::vector<windowhand::DialogHand::Key> typed = windowhand::Typed(file);
        typed.push_back({VK_RETURN, L'\r'});
        const windowhand::DialogHand dialog(typed);
        // No is the question's default; Tab leads to Yes. After No the file dialog asks again.
        const BoxHand box(row.asked == Asked::ReplaceNo
                              ? enter
                              : std::vector<windowhand::DialogHand::Key>{{VK_TAB, L'\t'}, {VK_RETURN, L'\r'}},
                          [&] {
                              if (row.asked == Asked::ReplaceNo)
                                  again = std::make_unique<windowhand::DialogHand>(windowhand::Escape());
                          });
        Press(window, 'P', quillon::ui::kControlHeld, windowhand::kControlP);
        if (!Wait([&] { return print.ended; })) return "the print did not end";
        if (box.Answered() != 1) return "the question came " + std::to_string(box.Answered()) + " times";
        if (print.printed != (row.asked == Asked::ReplaceYes)) return "the print: " + print.status;
        return "";
    }
    case Asked::FileDialogCancelled: {
        const windowhand::DialogHand dialog(windowhand::Escape());
        Press(window, 'P', quillon::ui::kControlHeld, windowhand::kControlP);
        if (!Wait([&] { return print.ended; })) return "the print did not end";
        return print.printed ? "printed" : "";
    }
    }
    return "";
}

// Online: the first digit of a value typed in the upper range field, then the row's question:
// nothing reaches the device while the person has not committed the value. After it, the second
// digit and Enter: the device takes the whole value, once, and the control stays open. Offline: a
// tag's first letter, the question, its second letter, Enter and OK: the control opened again
// shows the whole tag. A keyboard left anywhere else (the function list), or a text sent and
// chosen whole as the question came, would have taken the next keys otherwise.
TEST_P(WindowTypedAheadBack, AfterTheQuestionTheNextKeysGoOnInTheField)
{
    const BackRow& row = GetParam();
    const std::string file = folder.Path() + "/printed.pdf";
    std::ofstream(file) << "an earlier printout";
    std::vector<std::string> failures;
    float upper = 0;
    std::wstring kept;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        const HWND field = IntoTheField(window, row.function);
        ASSERT_TRUE(field) << Named(GetFocus());
        window.Settle();
        const std::size_t from = gate->Mark();
        const bool online = row.function == kOnline;
        Type(window, online ? L"6" : L"A");
        const std::string asked = AskAndAnswer(window, row, file);
        ASSERT_EQ(asked, "");
        window.Settle();
        if (!Changes(*gate, from).empty())
            failures.push_back("sent with the question: " + testing::PrintToString(Changes(*gate, from)));
        if (GetFocus() != field) failures.push_back("the keyboard is on " + Named(GetFocus()));
        Type(window, online ? L"6" : L"B");
        Press(window, VK_RETURN);
        if (online) {
            if (!Wait([&] { return !Changes(*gate, from).empty(); })) failures.push_back("nothing was written");
            window.Settle();
            if (Changes(*gate, from).size() != 1)
                failures.push_back("written: " + testing::PrintToString(Changes(*gate, from)));
            if (!window.Control()) failures.push_back("the control closed");
            upper = sim::DecodeFloat(host.Device().Value(sim::id::upperRange_value));
            return;
        }
        if (!windowhand::TabTo(window, DtmText(L"BUTTON_LABEL_OK"))) failures.push_back("no OK");
        const HWND ok = GetFocus();
        ASSERT_TRUE(Wait([&] { return IsWindowEnabled(ok) != FALSE; })) << "OK takes the change";
        Press(window, VK_RETURN);
        ASSERT_TRUE(Wait([&] { return !window.Control(); })) << WideToUtf8(window.Status());
        window.Settle();
        Press(window, VK_RETURN);
        ASSERT_EQ(window.OpenFunction(), kOffline) << WideToUtf8(window.Status());
        kept = WindowText(GetFocus());
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    if (row.function == kOnline)
        EXPECT_EQ(upper, 66.0f);
    else
        EXPECT_EQ(kept, L"AB");
}

const BackRow kBackRows[] = {
    {"OnlineReplaceNo", kOnline, Asked::ReplaceNo},
    {"OnlineReplaceYes", kOnline, Asked::ReplaceYes},
    {"OnlineFileDialogCancelled", kOnline, Asked::FileDialogCancelled},
    {"OfflineReplaceNo", kOffline, Asked::ReplaceNo},
    {"OfflineFileDialogCancelled", kOffline, Asked::FileDialogCancelled},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAheadBack, testing::ValuesIn(kBackRows),
                         [](const testing::TestParamInfo<BackRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace typedahead
