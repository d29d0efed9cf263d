// Tooltips: the tool messages' answers, a tip shown for relayed mouse moves over a tool window
// or a tool rectangle (with the text its window hands over), hidden by a button, a move away or
// deactivation, and that it leaves nothing behind.
#include <string>
#include <vector>

#include "platform/ui/Tooltip.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Drives a tooltip window through its messages and checks the answers, the visibility and the text
// that come out. The fixture gives the parent a window procedure that supplies text on request,
// and creates a static label to serve as a tool beside the tip itself. A test registers a tool
// with Send, feeds made-up mouse messages through Relay, pumps until the tip is visible and reads
// it with Shown. The procedure is a plain function that cannot reach the fixture, so the ids it
// was asked for go into a file-level vector, which SetUp empties before each test.
std::vector<UINT_PTR> asked;  // the tool ids asked for their text

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // NMHDR is the first member of NMTTDISPINFOW, so the code can be read before the pointer is
    // taken for the larger record.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        asked.push_back(info->hdr.idFrom);
        // Static, because the tip reads the text through the pointer after this procedure has
        // returned.
        static const wchar_t text[] = L"Print the parameters";
        info->lpszText = const_cast<LPWSTR>(text);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Tooltip : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        asked.clear();
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
        label = Make(WC_STATIC, 0, RECT{10, 10, 90, 30});
        tip = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", WS_POPUP | TTS_BALLOON, 0, 0, 0, 0, parent, nullptr, nullptr,
                              nullptr);
    }
    // With TTF_IDISHWND the id is a window handle, so the whole label is the tool. The same hwnd
    // and uId name the tool again when it is replaced, removed or read.
    TTTOOLINFOW WindowTool(const wchar_t* text)
    {
        TTTOOLINFOW info;
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.uFlags = TTF_IDISHWND;
        info.hwnd = parent;
        info.uId = reinterpret_cast<UINT_PTR>(label);
        info.lpszText = const_cast<LPWSTR>(text);
        return info;
    }
    // TTM_GETTEXTW writes through the lpszText pointer, so a const record still fills the caller's
    // buffer.
    LRESULT Send(UINT message, const TTTOOLINFOW& info, WPARAM wParam = 0)
    {
        return SendMessageW(tip, message, wParam, reinterpret_cast<LPARAM>(&info));
    }
    // The point is in client coordinates of the window given, x in the low word and y in the high
    // word.
    void Relay(HWND over, UINT message, POINT at = POINT{5, 5})
    {
        MSG msg;
        msg.hwnd = over;
        msg.message = message;
        msg.lParam = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    std::wstring Shown()
    {
        wchar_t text[128] = {};
        GetWindowTextW(tip, text, 128);
        return text;
    }
    HWND label = nullptr;
    HWND tip = nullptr;
};

TEST_F(Tooltip, ToolMessagesAnswerAsTheCallersExpect)
{
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(IsWindowVisible(tip));
    TTTOOLINFOW tool = WindowTool(L"Gas concentration in %LEL");
    struct Step {
        const char* what;
        UINT message;
        TTTOOLINFOW info;
        LRESULT answer;
        LRESULT count;  // TTM_GETTOOLCOUNT afterwards
    };
    TTTOOLINFOW unsized = tool;
    unsized.cbSize = 0;
    // The steps run in order on one tip and each count rests on the steps before it; the last one
    // leaves a tool for the text checks below.
    for (const Step& step : std::vector<Step>{{"added", TTM_ADDTOOLW, tool, TRUE, 1},
                                              {"added again: replaced", TTM_ADDTOOLW, tool, TRUE, 1},
                                              {"a record without its size is refused", TTM_ADDTOOLW, unsized, FALSE, 1},
                                              {"removed", TTM_DELTOOLW, tool, 0, 0},
                                              {"removed again: nothing to remove", TTM_DELTOOLW, tool, 0, 0},
                                              {"added back", TTM_ADDTOOLW, tool, TRUE, 1}}) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(Send(step.message, step.info), step.answer);
        EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), step.count);
    }
    wchar_t text[8] = {};
    TTTOOLINFOW get = WindowTool(nullptr);
    get.lpszText = text;
    // The 8 counts the terminating null, so seven characters are copied and seven is the answer.
    EXPECT_EQ(Send(TTM_GETTEXTW, get, 8), 7);
    EXPECT_EQ(std::wstring(text), L"Gas con");  // cut to the caller's buffer
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300), -1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 300);
}

TEST_F(Tooltip, AMoveOntoAToolShowsItsTipAndAButtonOrAMoveAwayHidesIt)
{
    const wchar_t* text = L"The measured gas concentration, in percent of the lower explosive limit";
    Send(TTM_ADDTOOLW, WindowTool(text));
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 150);
    SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    Relay(label, WM_MOUSEMOVE);
    // Showing is waited for; hiding is checked straight after the message, so it has to be done
    // before that message returns.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    EXPECT_EQ(Shown(), text);
    RECT r;
    GetWindowRect(tip, &r);
    EXPECT_LE(r.right - r.left, 150 + 20);  // wrapped at the width asked for, with the frame
    EXPECT_GT(r.bottom - r.top, 30);
    RECT at;
    GetWindowRect(label, &at);
    EXPECT_GT(r.top, at.top);  // below the mouse
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(tip, QUILLON_UI_PICTURE_DIR "/tooltip.png"));

    Relay(label, WM_LBUTTONDOWN);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Leaving first makes the next move over the label count as entering the tool anew.
    Relay(parent, WM_MOUSEMOVE);  // off the tool, then back on it
    Relay(label, WM_MOUSEMOVE);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    Relay(parent, WM_MOUSEMOVE);
    EXPECT_FALSE(IsWindowVisible(tip));
    Relay(label, WM_MOUSEMOVE);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(Tooltip, AToolRectangleAsksItsWindowForTheText)
{
    TTTOOLINFOW area;
    area.hwnd = parent;
    area.uId = 11;
    area.rect = RECT{100, 40, 140, 80};
    // This value in place of a text makes the tip ask the tool's window, where ParentProc answers.
    area.lpszText = LPSTR_TEXTCALLBACKW;
    ASSERT_TRUE(Send(TTM_ADDTOOLW, area));
    Relay(parent, WM_MOUSEMOVE, POINT{20, 50});  // beside the rectangle: no tool
    Relay(parent, WM_MOUSEMOVE, POINT{120, 50});
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    // One entry: the move at x 20, left of the rectangle's 100, asked for nothing, and the tip
    // asked once for the tool it showed.
    EXPECT_EQ(asked, (std::vector<UINT_PTR>{11}));
    EXPECT_EQ(Shown(), L"Print the parameters");
    area.rect = RECT{0, 0, 10, 10};
    Send(TTM_NEWTOOLRECTW, area);
    Relay(parent, WM_MOUSEMOVE, POINT{121, 50});
    EXPECT_FALSE(IsWindowVisible(tip));  // the tool moved away from under the mouse
}

}  // namespace
}  // namespace quillon::test
