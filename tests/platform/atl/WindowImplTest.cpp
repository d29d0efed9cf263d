// Window classes with message maps: dispatch order, bHandled, chaining, alternate maps of
// contained windows, subclassing and superclassing, and an object deleted in its own handler.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/atl/ContainedWindow.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/CommonControls.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Numbers from WM_APP up are left to applications, so the system controls and the default
// procedure give them no meaning of their own and answer 0.
constexpr UINT WM_PROBE = WM_APP + 1;
constexpr UINT WM_PASS = WM_APP + 2;

using Trace = std::vector<std::string>;

// A map chained from the window's map, as a base class's map is.
class BaseMap {
public:
    // Keeps a reference and no copy, so the entries of the base, the member and the window land in
    // one list in the order they ran. The list must outlive this object.
    explicit BaseMap(Trace& trace) : trace_(trace) {}
    BEGIN_MSG_MAP(BaseMap)
    MESSAGE_HANDLER(WM_PROBE, OnProbe)
    MESSAGE_HANDLER(WM_PASS, OnPass)
    END_MSG_MAP()

private:
    LRESULT OnProbe(UINT, WPARAM, LPARAM, BOOL&)
    {
        // handled is left TRUE, so the search ends here and 2 is the answer.
        trace_.push_back("base probe");
        return 2;
    }
    LRESULT OnPass(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        trace_.push_back("base pass");
        // Sends the search on to the next chained map; the 0 returned here is then replaced by
        // what that map answers.
        handled = FALSE;
        return 0;
    }
    Trace& trace_;
};

// A member whose map is chained after the base's.
class MemberMap {
public:
    // Shares the window's list in the same way, which lets a test see that this map ran after the
    // base's.
    explicit MemberMap(Trace& trace) : trace_(trace) {}
    BEGIN_MSG_MAP(MemberMap)
    MESSAGE_HANDLER(WM_PASS, OnPass)
    END_MSG_MAP()

private:
    LRESULT OnPass(UINT, WPARAM, LPARAM, BOOL&)
    {
        trace_.push_back("member pass");
        return 3;
    }
    Trace& trace_;
};

// A window with two maps in one: map 0 serves the window itself and goes on to BaseMap and then to
// member, while map 1 serves the contained edit. Handlers write a line to trace and return
// differing numbers, so a test can check both who ran and whose answer won.
class TracedWindow : public CWindowImpl<TracedWindow>, public BaseMap {
public:
    // BaseMap is built before the trace member exists, so its constructor may bind the reference
    // but must not write to it. member needs trace to be declared before it. The 1 given to edit
    // selects the alternate map its messages go to.
    TracedWindow() : BaseMap(trace), member(trace), edit(this, 1) {}

    // ALT_MSG_MAP(1) ends map 0, so the entries below it are not tried for the window's own
    // messages. WM_PROBE stands in both maps on purpose: the window answers 1 plus wParam, the
    // edit 11.
    BEGIN_MSG_MAP(TracedWindow)
    MESSAGE_HANDLER(WM_PROBE, OnProbe)
    COMMAND_HANDLER(7, BN_CLICKED, OnClicked)
    COMMAND_ID_HANDLER(8, OnEight)
    NOTIFY_HANDLER(9, NM_CLICK, OnNotify)
    CHAIN_MSG_MAP(BaseMap)
    CHAIN_MSG_MAP_MEMBER(member)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_CHAR, OnEditChar)
    MESSAGE_HANDLER(WM_PROBE, OnEditProbe)
    END_MSG_MAP()

    Trace trace;
    // Makes the window's WM_PROBE handler step aside, so that the chained base answers instead.
    bool passProbe = false;
    MemberMap member;
    CContainedWindow edit;

private:
    LRESULT OnProbe(UINT, WPARAM wParam, LPARAM, BOOL& handled)
    {
        trace.push_back("window probe");
        handled = !passProbe;
        // The answer depends on wParam to show that the parameter arrived: a wParam of 4 gives 5.
        return 1 + static_cast<LRESULT>(wParam);
    }
    // Command handlers get the code before the id; the trace turns them round and writes id/code.
    LRESULT OnClicked(WORD code, WORD id, HWND, BOOL&)
    {
        trace.push_back("clicked " + std::to_string(id) + "/" + std::to_string(code));
        return 0;
    }
    LRESULT OnEight(WORD, WORD, HWND, BOOL&)
    {
        trace.push_back("command 8");
        return 0;
    }
    LRESULT OnNotify(int id, LPNMHDR header, BOOL&)
    {
        // The code is unsigned and NM_CLICK lies just below zero, so without the cast the text
        // would show a huge number instead of -2.
        trace.push_back("notify " + std::to_string(id) + "/" + std::to_string(static_cast<int>(header->code)));
        return 5;
    }
    LRESULT OnEditChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
    {
        trace.push_back("edit char " + std::string(1, static_cast<char>(wParam)));
        // For 'a' the search ends and the edit's own procedure is not called; for 'x' the result 0
        // is dropped and the edit's answer counts.
        handled = wParam != 'x';  // 'x' goes on to the edit itself
        return 0;
    }
    LRESULT OnEditProbe(UINT, WPARAM, LPARAM, BOOL&)
    {
        trace.push_back("edit probe");
        return 11;
    }
};

using WindowImplTest = CountedControls;

TEST_F(WindowImplTest, MapTriesItsEntriesThenTheChainedMapsInOrder)
{
    TracedWindow window;
    RECT r{0, 0, 100, 50};
    ASSERT_TRUE(window.Create(parent, r, L"traced"));
    // The handle stored in the object is the one the window system lists as the parent's child.
    EXPECT_EQ(window.m_hWnd, GetWindow(parent, GW_CHILD));
    EXPECT_EQ(window.GetStyle() & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);  // the control traits

    EXPECT_EQ(window.SendMessage(WM_PROBE, 4), 5);
    window.passProbe = true;  // the window's handler clears bHandled: the base's handler answers
    // The window's handler still runs and returns 5, but with handled cleared that value is
    // dropped for the base's 2.
    EXPECT_EQ(window.SendMessage(WM_PROBE, 4), 2);
    EXPECT_EQ(window.SendMessage(WM_PASS), 3);  // the base passes on, the member answers
    // The first line is from the first probe, the next two from the second, the last two from
    // WM_PASS.
    EXPECT_EQ(window.trace, (Trace{"window probe", "window probe", "base probe", "base pass", "member pass"}));
    window.DestroyWindow();
    EXPECT_EQ(window.m_hWnd, nullptr);
}

TEST_F(WindowImplTest, CommandAndNotifyEntriesMatchIdAndCode)
{
    TracedWindow window;
    ASSERT_TRUE(window.Create(parent));
    window.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), 0);
    // BN_CLICKED is 0, so the code here is 5. The entry for 7 wants both id and code; the one for
    // 8 below takes any code.
    window.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED + 5), 0);  // no entry: default
    window.SendMessage(WM_COMMAND, MAKEWPARAM(8, 3), 0);
    NMHDR header{nullptr, 9, NM_CLICK};
    EXPECT_EQ(window.SendMessage(WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&header)), 5);
    // No entry names id 10, so the default answer 0 comes back and nothing is added to the trace.
    header.idFrom = 10;
    EXPECT_EQ(window.SendMessage(WM_NOTIFY, 10, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(window.trace, (Trace{"clicked 7/0", "command 8", "notify 9/" + std::to_string(int(NM_CLICK))}));
    window.DestroyWindow();
}

TEST_F(WindowImplTest, ContainedWindowRoutesToTheOwnersAlternateMapThenToItsOwnProcedure)
{
    TracedWindow window;
    ASSERT_TRUE(window.Create(parent));
    HWND edit =
        CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, window, nullptr, nullptr, nullptr);
    // Kept to prove below that unsubclassing puts back exactly the procedure that was there.
    const auto before = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    ASSERT_TRUE(window.edit.SubclassWindow(edit));
    // The object already holds a window, so a second attempt fails and leaves the first attachment
    // working.
    EXPECT_FALSE(window.edit.SubclassWindow(edit));  // one contained window per window

    SendMessageW(edit, WM_CHAR, 'a', 0);  // taken by the alternate map: the edit never sees it
    SendMessageW(edit, WM_CHAR, 'x', 0);  // passed on: the edit types it
    EXPECT_EQ(SendMessageW(edit, WM_PROBE, 0, 0), 11);
    EXPECT_EQ(window.edit.GetWindowText(), L"x");
    EXPECT_EQ(window.trace, (Trace{"edit char a", "edit char x", "edit probe"}));
    // wParam is 0, so map 0 answers 1 + 0; map 1 would have said 11.
    EXPECT_EQ(window.SendMessage(WM_PROBE), 1);  // the window itself still uses map 0

    EXPECT_EQ(window.edit.UnsubclassWindow(), edit);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), before);
    SendMessageW(edit, WM_CHAR, 'b', 0);
    // Three lines from the edit and one from the window's own probe. The 'b' sent after
    // unsubclassing adds none.
    EXPECT_EQ(window.trace.size(), 4u);
    window.DestroyWindow();
}

TEST_F(WindowImplTest, ContainedWindowLetsGoWhenItsWindowIsDestroyed)
{
    TracedWindow window;
    ASSERT_TRUE(window.Create(parent));
    HWND edit = CreateWindowExW(0, WC_EDIT, L"", WS_CHILD, 0, 0, 50, 20, window, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window.edit.SubclassWindow(edit));
    // The edit is destroyed directly, while its owner lives on; the contained window must notice
    // that by itself and drop the handle.
    DestroyWindow(edit);
    EXPECT_EQ(window.edit.m_hWnd, nullptr);
    window.DestroyWindow();
}

// A push button whose own procedure comes first: it counts clicks and leaves the rest to the
// button class.
class CountingButton : public CWindowImpl<CountingButton, CWindow, CWinTraitsOR<WS_TABSTOP>> {
public:
    // Builds a new window class on top of the button class: messages pass through this map first,
    // and what it leaves goes to the button's procedure. The WS_TABSTOP in the traits is added to
    // whatever style Create is given.
    DECLARE_WND_SUPERCLASS(nullptr, WC_BUTTON)
    BEGIN_MSG_MAP(CountingButton)
    MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
    MESSAGE_HANDLER(BM_GETCHECK, OnGetCheck)
    END_MSG_MAP()

    std::vector<std::wstring> texts;

private:
    LRESULT OnSetText(UINT, WPARAM, LPARAM lParam, BOOL& handled)
    {
        // Copied at once, because the pointer in lParam is good only while the message is being
        // handled.
        texts.emplace_back(reinterpret_cast<LPCWSTR>(lParam));
        handled = FALSE;  // the button keeps the text
        return 0;
    }
    // 42 is no check state a button can have, so seeing it proves that the map answered and not
    // the button.
    LRESULT OnGetCheck(UINT, WPARAM, LPARAM, BOOL&) { return 42; }
};

TEST_F(WindowImplTest, SuperclassRunsItsOwnProcedureBeforeTheOriginalClass)
{
    CountingButton button;
    RECT r{5, 5, 80, 30};
    ASSERT_TRUE(button.Create(parent, r, L"first", WS_CHILD | WS_VISIBLE));
    // Create was called without this style, so it can come only from the traits.
    EXPECT_TRUE(button.GetStyle() & WS_TABSTOP);
    button.SetWindowText(L"second");
    EXPECT_EQ(button.GetWindowText(), L"second");
    // "first" is missing because the text given at creation does not pass through this handler as
    // WM_SETTEXT; the later change does.
    EXPECT_EQ(button.texts, (std::vector<std::wstring>{L"second"}));
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 42);
    // The original procedure still answers what the map leaves: the button's default size hint.
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE) & DLGC_BUTTON, DLGC_BUTTON);
    button.DestroyWindow();
}

TEST_F(WindowImplTest, SuperclassOfAButtonIsShownAndClickedAsAButton)
{
    TracedWindow owner;
    RECT area{0, 0, 200, 100};
    ASSERT_TRUE(owner.Create(parent, area));
    CountingButton button;
    RECT r{5, 5, 80, 30};
    // The last argument is the control id. It has to be 7, the id that the owner's BN_CLICKED
    // entry names.
    ASSERT_TRUE(button.Create(owner, r, L"go", WS_CHILD | WS_VISIBLE, 0, 7U));
    // The click travels as input through the message queue, so the messages must be pumped until
    // the owner has been told.
    ASSERT_TRUE(ui::SimulateClick(button, POINT{10, 10}));
    EXPECT_TRUE(PumpUntil([&] { return !owner.trace.empty(); }));
    EXPECT_EQ(owner.trace, (Trace{"clicked 7/0"}));
    owner.DestroyWindow();
}

// A window that owns itself: OnFinalMessage deletes it.
class SelfOwned : public CWindowImpl<SelfOwned> {
public:
    // The counter belongs to the test, since the object is gone by the time the count is read.
    explicit SelfOwned(int* finals) : finals_(finals) {}
    BEGIN_MSG_MAP(SelfOwned)
    MESSAGE_HANDLER(WM_PROBE, OnProbe)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()
    void OnFinalMessage(HWND) override
    {
        // Counted before the delete, because finals_ is itself a member. Nothing may touch the
        // object after that, and it must have been made with new.
        ++*finals_;
        delete this;
    }

private:
    // Destroys the window from inside a nested handler and still uses the object afterwards.
    LRESULT OnProbe(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        // The outer call, with wParam 0, sends the same message again with 1. The inner call
        // destroys the window, so both handlers are on the stack when the window dies, and
        // deletion has to wait for the outer one.
        if (wParam == 0) {
            HWND self = m_hWnd;
            ::SendMessageW(self, WM_PROBE, 1, 0);
            EXPECT_EQ(*finals_, 0);  // not yet: this handler still runs
            // 3 is the sum of one count before DestroyWindow, one in OnDestroy and one after it,
            // so the object was still usable at each point.
            return calls_;
        }
        ++calls_;
        DestroyWindow();
        ++calls_;
        return 0;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        ++calls_;
        // Counts the message but lets the usual handling of WM_DESTROY follow.
        handled = FALSE;
        return 0;
    }
    int* finals_;
    int calls_ = 0;
};

TEST_F(WindowImplTest, ObjectDeletedInItsOwnHandlerOnlyAfterTheOutermostHandler)
{
    int finals = 0;
    auto* window = new SelfOwned(&finals);
    HWND hwnd = window->Create(parent);
    ASSERT_TRUE(hwnd);
    // From this call on the window pointer must not be used: the object deletes itself before
    // SendMessageW returns. The handle and the counter are all that is checked afterwards.
    EXPECT_EQ(SendMessageW(hwnd, WM_PROBE, 0, 0), 3);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(finals, 1);
}

TEST_F(WindowImplTest, ObjectDestroyedFromOutsideIsToldOnce)
{
    int finals = 0;
    auto* window = new SelfOwned(&finals);
    ASSERT_TRUE(window->Create(parent));
    DestroyWindow(parent);  // the parent takes the window with it
    // The handle no longer names a window, so the fixture must not go on holding it.
    parent = nullptr;
    EXPECT_EQ(finals, 1);
}

// Subclassing an existing window and giving it back.
class Subclasser : public CWindowImpl<Subclasser> {
public:
    BEGIN_MSG_MAP(Subclasser)
    MESSAGE_HANDLER(WM_PROBE, OnProbe)
    END_MSG_MAP()
    LRESULT OnProbe(UINT, WPARAM, LPARAM, BOOL&) { return 9; }
};

TEST_F(WindowImplTest, SubclassedWindowGetsItsProcedureBack)
{
    // A plain static made outside the class, so there is a foreign procedure to put in front of
    // and to restore.
    HWND stat = Make(WC_STATIC, 0, RECT{0, 0, 10, 10});
    const auto before = GetWindowLongPtrW(stat, GWLP_WNDPROC);
    {
        Subclasser sub;
        ASSERT_TRUE(sub.SubclassWindow(stat));
        EXPECT_EQ(SendMessageW(stat, WM_PROBE, 0, 0), 9);
        SetWindowTextW(stat, L"kept");  // left to the static's own procedure
        EXPECT_EQ(sub.UnsubclassWindow(), stat);
        EXPECT_EQ(GetWindowLongPtrW(stat, GWLP_WNDPROC), before);
        // Attached again and left so on purpose: this time the destructor has to detach the
        // object.
        ASSERT_TRUE(sub.SubclassWindow(stat));
    }  // the object goes first: its window no longer reaches it
    // The static knows nothing of WM_PROBE and answers 0; a 9 would mean that the dead object was
    // still called.
    EXPECT_EQ(SendMessageW(stat, WM_PROBE, 0, 0), 0);
    EXPECT_EQ(CWindow(stat).GetWindowText(), L"kept");
}

TEST_F(WindowImplTest, ContainedWindowCreatedAsASuperclassOfItsNamedClass)
{
    TracedWindow window;
    ASSERT_TRUE(window.Create(parent));
    // Given a class name, this contained window makes its own control through Create and needs no
    // existing one to subclass. Its messages go to map 1 of window, the same map that the edit
    // member uses.
    CContainedWindow edit(WC_EDIT, &window, 1);
    RECT r{0, 0, 60, 20};
    HWND hwnd = edit.Create(window, r, L"", WS_CHILD | WS_VISIBLE);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(edit.m_hWnd, hwnd);
    SendMessageW(hwnd, WM_CHAR, 'a', 0);
    SendMessageW(hwnd, WM_CHAR, 'x', 0);
    EXPECT_EQ(edit.GetWindowText(), L"x");  // what the map leaves, the edit class does
    EXPECT_EQ(window.trace, (Trace{"edit char a", "edit char x"}));
    window.DestroyWindow();  // takes the edit with it
    // The object outlives its window here, so it must have dropped the handle when the parent took
    // the window down.
    EXPECT_EQ(edit.m_hWnd, nullptr);
}

TEST_F(WindowImplTest, TwoObjectsOfDifferentClassesOnOneWindowEachGetTheirMessages)
{
    TracedWindow owner;
    ASSERT_TRUE(owner.Create(parent));
    CountingButton button;
    RECT r{0, 0, 60, 20};
    ASSERT_TRUE(button.Create(owner, r, L"b", WS_CHILD | WS_VISIBLE));
    // Two objects now share one window. A message goes to the owner's map 1 first, then to the
    // button object's map, and last to the button class.
    ASSERT_TRUE(owner.edit.SubclassWindow(button));  // the contained window goes in front
    EXPECT_EQ(button.SendMessage(WM_PROBE), 11);     // the owner's alternate map answers
    button.SetWindowText(L"c");                      // passed on through the button object's map
    EXPECT_EQ(button.texts, (std::vector<std::wstring>{L"c"}));
    // Map 1 has no entry for this, so it falls through to the button object, whose 42 still comes
    // before the button's own answer.
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 42);
    owner.DestroyWindow();
    // Both layers have to see the end of the window: if the front one kept it to itself, the
    // button object would hold a dead handle.
    EXPECT_EQ(button.m_hWnd, nullptr);
    EXPECT_EQ(owner.edit.m_hWnd, nullptr);
}

// A handler that throws: the exception stops at the window procedure.
class Thrower : public CWindowImpl<Thrower> {
public:
    BEGIN_MSG_MAP(Thrower)
    MESSAGE_HANDLER(WM_PROBE, OnProbe)
    END_MSG_MAP()
    LRESULT OnProbe(UINT, WPARAM, LPARAM, BOOL&) { throw std::runtime_error("probe failed"); }
};

TEST_F(WindowImplTest, AHandlerThatThrowsIsAnsweredZeroAndTheWindowLivesOn)
{
    Thrower window;
    ASSERT_TRUE(window.Create(parent));
    // The exception must not travel through the window system's call into the sender, so the
    // sender gets a plain 0.
    EXPECT_EQ(window.SendMessage(WM_PROBE), 0);
    // The note of the message being handled is cleared even though the handler left by an
    // exception.
    EXPECT_EQ(window.GetCurrentMessage(), nullptr);
    EXPECT_TRUE(window.SetWindowText(L"still"));
    window.DestroyWindow();
}

// Every kind of map entry once, each answering its own tag.
class EveryEntry : public CWindowImpl<EveryEntry> {
public:
    // The two chain lines lead back into this class's own alternate maps 2 and 3, the first
    // through the class and the second through an object. Entries are tried in order, so the ids
    // and codes are chosen not to hit an earlier entry.
    BEGIN_MSG_MAP(EveryEntry)
    MESSAGE_RANGE_HANDLER(WM_APP + 10, WM_APP + 12, OnRange)
    COMMAND_CODE_HANDLER(9, OnCommandCode)
    COMMAND_RANGE_HANDLER(20, 29, OnCommandRange)
    COMMAND_RANGE_CODE_HANDLER(30, 39, 4, OnCommandRangeCode)
    NOTIFY_ID_HANDLER(40, OnNotifyId)
    NOTIFY_CODE_HANDLER(NM_RCLICK, OnNotifyCode)
    NOTIFY_RANGE_HANDLER(50, 59, OnNotifyRange)
    REFLECTED_COMMAND_HANDLER(60, 1, OnReflectedCommand)
    REFLECTED_COMMAND_ID_HANDLER(61, OnReflectedCommand)
    REFLECTED_NOTIFY_HANDLER(62, NM_CLICK, OnReflectedNotify)
    REFLECTED_NOTIFY_ID_HANDLER(63, OnReflectedNotify)
    REFLECTED_NOTIFY_CODE_HANDLER(NM_DBLCLK, OnReflectedNotify)
    CHAIN_MSG_MAP_ALT(EveryEntry, 2)
    CHAIN_MSG_MAP_ALT_MEMBER(*this, 3)
    DEFAULT_REFLECTION_HANDLER()
    ALT_MSG_MAP(2)
    MESSAGE_HANDLER(WM_APP + 13, OnAlternate)
    ALT_MSG_MAP(3)
    MESSAGE_HANDLER(WM_APP + 14, OnAlternate)
    END_MSG_MAP()

private:
    // Answers are spaced by hundreds to name the handler, with the id or message offset added:
    // WM_APP + 10 gives 110, and command 25 gives 325.
    LRESULT OnRange(UINT message, WPARAM, LPARAM, BOOL&) { return 100 + message - WM_APP; }
    LRESULT OnCommandCode(WORD, WORD, HWND, BOOL&) { return 200; }
    LRESULT OnCommandRange(WORD, WORD id, HWND, BOOL&) { return 300 + id; }
    LRESULT OnCommandRangeCode(WORD, WORD id, HWND, BOOL&) { return 400 + id; }
    LRESULT OnNotifyId(int, LPNMHDR, BOOL&) { return 500; }
    LRESULT OnNotifyCode(int, LPNMHDR, BOOL&) { return 600; }
    LRESULT OnNotifyRange(int id, LPNMHDR, BOOL&) { return 700 + id; }
    LRESULT OnReflectedCommand(WORD, WORD id, HWND, BOOL&) { return 800 + id; }
    // Takes the id from the header and not from the parameter, so 64 gives 964.
    LRESULT OnReflectedNotify(int, LPNMHDR header, BOOL&) { return 900 + static_cast<LRESULT>(header->idFrom); }
    LRESULT OnAlternate(UINT message, WPARAM, LPARAM, BOOL&) { return 1000 + message - WM_APP; }
};

TEST_F(WindowImplTest, EveryKindOfEntryMatchesWhatItNames)
{
    EveryEntry window;
    ASSERT_TRUE(window.Create(parent));
    auto command = [&](UINT message, WORD id, WORD code) {
        return window.SendMessage(message, MAKEWPARAM(id, code), 0);
    };
    auto notify = [&](UINT message, UINT_PTR id, UINT code) {
        NMHDR header{nullptr, id, code};
        // The header lives on this function's stack, which is enough because SendMessage returns
        // only after the handler has finished.
        return window.SendMessage(message, id, reinterpret_cast<LPARAM>(&header));
    };
    struct Case {
        const char* what;
        LRESULT answer;
        LRESULT expected;
    };
    // The messages are sent while this table is being filled, row by row, and compared afterwards.
    // Command 35 with code 5 gets 0, since 35 is outside 20 to 29 and the range from 30 to 39
    // wants code 4. Notify id 64 has no entry of its own, so its code alone finds the handler.
    // WM_APP + 15 stands in no map.
    const Case cases[] = {
        {"range start", window.SendMessage(WM_APP + 10), 110},
        {"range end", window.SendMessage(WM_APP + 12), 112},
        {"command code", command(WM_COMMAND, 1, 9), 200},
        {"command range", command(WM_COMMAND, 25, 3), 325},
        {"command range and code", command(WM_COMMAND, 35, 4), 435},
        {"command range, other code", command(WM_COMMAND, 35, 5), 0},
        {"notify id", notify(WM_NOTIFY, 40, 7), 500},
        {"notify code", notify(WM_NOTIFY, 3, NM_RCLICK), 600},
        {"notify range", notify(WM_NOTIFY, 55, 7), 755},
        {"reflected command", command(OCM_COMMAND, 60, 1), 860},
        {"reflected command id", command(OCM_COMMAND, 61, 5), 861},
        {"reflected notify", notify(OCM_NOTIFY, 62, NM_CLICK), 962},
        {"reflected notify id", notify(OCM_NOTIFY, 63, 9), 963},
        {"reflected notify code", notify(OCM_NOTIFY, 64, NM_DBLCLK), 964},
        {"chained alternate map", window.SendMessage(WM_APP + 13), 1013},
        {"chained member's alternate map", window.SendMessage(WM_APP + 14), 1014},
        {"alternate entries only through the chain", window.SendMessage(WM_APP + 15), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
    window.DestroyWindow();
}

}  // namespace
}  // namespace quillon::test
