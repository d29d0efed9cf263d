// Input through the thread's queue: hooks see key presses before the window and may blank them;
// key state, message position, reflection and help.
#include <string>
#include <vector>

#include "platform/ui/Buttons.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Sends simulated keys, clicks and notifications to real windows and checks which hook or window
// procedure sees them. Hook and window procedures are plain functions with no fixture to write to,
// so they share file-level state: the hook logs in hooked, the windows in seen. Queued input is
// handled only while a test pumps, so a test pumps until the expected entries are there before it
// compares the logs. SetUp empties both logs for each test.
std::vector<MSG> hooked;
// Virtual-key code that BlankingHook suppresses. SetUp does not reset it, so a test that installs
// the hook sets it before simulating keys.
UINT blankedKey = 0;
// Kept at file level so that TearDown can remove the hook even when an ASSERT ends the test early.
HHOOK hook = nullptr;

// For WH_GETMESSAGE, lParam points to the message being retrieved, so a write here changes what
// the message loop gets.
LRESULT BlankingHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // A message that is only peeked at stays in the queue and comes by again; asking for PM_REMOVE
    // records it once.
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        // Copied before any blanking, so the log keeps the original message number.
        hooked.push_back(*msg);
        // WM_KEYDOWN carries a key code but WM_CHAR a character, hence the upper-casing: with
        // blankedKey 'X', the character 'x' matches too. WM_KEYUP passes unchanged.
        if ((msg->message == WM_KEYDOWN && msg->wParam == blankedKey) ||
            (msg->message == WM_CHAR && towupper(static_cast<wint_t>(msg->wParam)) == blankedKey))
            msg->message = WM_NULL;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

std::vector<UINT> seen;

// Logs keys by wParam and mouse buttons by message number. WM_KEYUP is not logged, so one key
// press gives two entries, such as 'Y' and 'y'.
LRESULT SeeingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        seen.push_back(message == WM_KEYDOWN || message == WM_CHAR ? static_cast<UINT>(wParam) : message);
    // Checked inside the procedure because key state and message position belong to the message
    // being handled. The fixed 12, 9 ties this to the click in
    // MouseMessagesCarryPositionKeysAndTime.
    if (message == WM_LBUTTONDOWN) {
        EXPECT_EQ(LOWORD(static_cast<DWORD>(lParam)), 12);
        EXPECT_EQ(HIWORD(static_cast<DWORD>(lParam)), 9);
        EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
        POINT screen{12, 9};
        ClientToScreen(hwnd, &screen);
        DWORD pos = GetMessagePos();
        EXPECT_EQ(static_cast<SHORT>(LOWORD(pos)), screen.x);
        EXPECT_EQ(static_cast<SHORT>(HIWORD(pos)), screen.y);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Input : public testing::Test {
protected:
    void SetUp() override
    {
        // The static registers the class once per process; registering the same name again for the
        // next test would fail.
        static const ATOM atom = [] {
            WNDCLASSEXW wc;
            wc.lpfnWndProc = SeeingProc;
            wc.lpszClassName = L"QuillonUiInputWindow";
            return RegisterClassExW(&wc);
        }();
        window_ = CreateWindowExW(0, MAKEINTATOM(atom), L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
        // Cleared after the window exists, so that messages from its creation do not count.
        hooked.clear();
        seen.clear();
    }
    void TearDown() override
    {
        // Removes only the hook held in the global; a test that installs another must remove it
        // itself.
        if (hook) UnhookWindowsHookEx(hook);
        hook = nullptr;
        DestroyWindow(window_);
    }
    HWND window_ = nullptr;
};

TEST_F(Input, HookSeesKeyPressesFirstAndCanBlankThem)
{
    hook = SetWindowsHookExW(WH_GETMESSAGE, BlankingHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    blankedKey = 'X';
    ASSERT_TRUE(ui::SimulateKey(window_, 'X', L'x'));
    ASSERT_TRUE(ui::SimulateKey(window_, 'Y', L'y'));
    ASSERT_TRUE(PumpUntil([] { return seen.size() >= 2; }));
    // The wait ends at Y's character; this lets the WM_KEYUP behind it reach the hook as well.
    PumpPending();
    // The hook saw both keys, down, character and up, in order; the window only Y.
    std::vector<std::pair<UINT, WPARAM>> order;
    for (const MSG& msg : hooked) order.emplace_back(msg.message, msg.wParam);
    using Entry = std::pair<UINT, WPARAM>;
    EXPECT_EQ(
        order,
        (std::vector<Entry>{
            {WM_KEYDOWN, 'X'}, {WM_CHAR, 'x'}, {WM_KEYUP, 'X'}, {WM_KEYDOWN, 'Y'}, {WM_CHAR, 'y'}, {WM_KEYUP, 'Y'}}));
    EXPECT_EQ(seen, (std::vector<UINT>{'Y', 'y'}));
    for (const MSG& msg : hooked) EXPECT_EQ(msg.hwnd, window_);
}

TEST_F(Input, HooksChainAndAnEditNeverGetsABlankedKey)
{
    HWND edit =
        CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, window_, nullptr, nullptr, nullptr);
    // Static because a lambda used as a hook procedure cannot capture; reset so that a repeated
    // run starts at zero.
    static int outerCalls = 0;
    outerCalls = 0;
    HHOOK outer = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            ++outerCalls;
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, 0);
    hook = SetWindowsHookExW(WH_GETMESSAGE, BlankingHook, nullptr, 0);  // the newest runs first
    blankedKey = 'Q';
    for (wchar_t c : std::wstring(L"aqb")) ASSERT_TRUE(ui::SimulateKey(edit, towupper(c), c));
    wchar_t text[16] = {};
    ASSERT_TRUE(PumpUntil([&] {
        GetWindowTextW(edit, text, 16);
        return std::wstring(text) == L"ab";
    })) << text;
    // Three keys with three messages each; q's are logged although its press and character are
    // blanked.
    EXPECT_EQ(hooked.size(), 9u);
    // The older hook ran after the newer one passed each message on, blanked ones too.
    EXPECT_GE(outerCalls, 9);
    UnhookWindowsHookEx(outer);
}

TEST_F(Input, MouseMessagesCarryPositionKeysAndTime)
{
    // Moved off the origin so that client and screen coordinates differ: 12, 9 in the window is
    // 52, 39 on the screen.
    SetWindowPos(window_, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(ui::SimulateClick(window_, POINT{12, 9}));
    ASSERT_TRUE(PumpUntil([] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU) {
        seen.push_back(WM_CONTEXTMENU);
        seen.push_back(static_cast<UINT>(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)))));
        return 0;
    }
    LRESULT result = 0;
    // Reflection gets the message before the cases below; when it takes the message, its result is
    // the answer.
    if (ReflectNotifications(hwnd, message, wParam, lParam, &result)) return result;
    if (message == WM_HELP) {
        seen.push_back(static_cast<UINT>(reinterpret_cast<const HELPINFO*>(lParam)->dwContextId));
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= OCM__BASE && message < OCM__BASE + 0x400) seen.push_back(message);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(Input, NotificationsAreReflectedToTheChildAndF1AsksForHelpUpTheTree)
{
    WNDCLASSEXW wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = L"QuillonUiReflectingParent";
    RegisterClassExW(&wc);
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = L"QuillonUiReflectedChild";
    RegisterClassExW(&wc);
    HWND parent = CreateWindowExW(0, L"QuillonUiReflectingParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                  nullptr, nullptr, nullptr);
    // For a child window the menu argument is its id. The WM_DRAWITEM below has a zero lParam, so
    // id 5 is all that names the child.
    HWND child = CreateWindowExW(0, L"QuillonUiReflectedChild", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent,
                                 reinterpret_cast<HMENU>(5), nullptr, nullptr);
    seen.clear();
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), reinterpret_cast<LPARAM>(child));
    NMHDR header{child, 5, 0xFFFFFFF0u};
    SendMessageW(parent, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header));
    SendMessageW(parent, WM_DRAWITEM, 5, 0);
    SendMessageW(parent, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(child));
    EXPECT_EQ(seen, (std::vector<UINT>{OCM_COMMAND, OCM_NOTIFY, OCM_DRAWITEM, OCM_CTLCOLORSTATIC}));

    seen.clear();
    SetWindowContextHelpId(child, 321);
    // ChildProc does not handle WM_HELP, so DefWindowProcW hands it up to ParentProc, which logs
    // the child's context id.
    SetFocus(child);
    ASSERT_TRUE(ui::SimulateKey(child, VK_F1));
    ASSERT_TRUE(PumpUntil([] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<UINT>{321}));

    // A right click asks for a context menu, which the child leaves to its parent.
    seen.clear();
    // WM_CONTEXTMENU carries screen coordinates: parent at x 100 plus 4 in the child gives the 104
    // expected below.
    SetWindowPos(parent, nullptr, 100, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(ui::SimulateClick(child, POINT{4, 4}, true));
    ASSERT_TRUE(PumpUntil([] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CONTEXTMENU, 104}));
    DestroyWindow(parent);
}

}  // namespace
}  // namespace quillon::test
