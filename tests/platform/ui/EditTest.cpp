// The edit control: its limit, password, upper-case and read-only styles, the modified flag, the
// selection and the clipboard messages; what the person may type, and the notifications in order.
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Clipboard.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Drives edit windows with messages and simulated keys, then reads text, selection and modify flag
// back through the ordinary window calls. A replaced parent window procedure appends the EN_ codes
// to this list, so a test can compare both which notifications came and in what order. The list is
// shared by all tests here: the fixture empties it before a test, and the message table empties it
// again before a step. Sent messages are checked at once, while typed keys go through the message
// loop and are waited for.
std::vector<WORD> notifications;

// Keeps the high word of WM_COMMAND, the notification code, when the low word is control id 5; an
// edit with id 6 goes unrecorded. Recorded or not, the message goes on to DefWindowProcW, so the
// parent's former procedure is bypassed while this one is installed.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(static_cast<DWORD>(wParam)) == 5)
        notifications.push_back(HIWORD(static_cast<DWORD>(wParam)));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Null text just empties the clipboard, while L"" still puts a block there that holds nothing but
// the terminator. If the clipboard cannot be opened, the ASSERT returns from this helper alone:
// the failure is recorded and the calling test goes on.
void PutOnClipboard(const wchar_t* text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
        std::wstring copy(text);
        // SetClipboardData wants a movable block, so its address has to come from GlobalLock. The
        // size includes the terminator: "abc" needs (3 + 1) * sizeof(wchar_t) bytes.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (copy.size() + 1) * sizeof(wchar_t));
        auto* chars = static_cast<wchar_t*>(GlobalLock(block));
        // std::wstring::copy writes no terminator, hence the separate store after it.
        copy.copy(chars, copy.size());
        chars[copy.size()] = L'\0';
        GlobalUnlock(block);
        // Once this succeeds the block belongs to the clipboard, which is why it is unlocked
        // beforehand and not freed here.
        EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    }
    CloseClipboard();
}

class EditControl : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        // The list outlives a test, so codes left by an earlier one in the same process would
        // otherwise count in this one.
        notifications.clear();
    }
    std::wstring Text(HWND edit)
    {
        // Room for 31 characters and the terminator; a longer text would come back cut. The
        // longest used here has 8.
        wchar_t text[32] = {};
        GetWindowTextW(edit, text, 32);
        return text;
    }
    std::pair<DWORD, DWORD> Selection(HWND edit)
    {
        // 99 lies past the end of the texts used here, so an EM_GETSEL that writes nothing shows
        // up as a wrong pair instead of passing for 0, 0.
        DWORD start = 99;
        DWORD end = 99;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
};

// Each step is one message and what the edit then holds.
struct Step {
    const char* what;
    const wchar_t* clipboard;  // put there before the message (null: left as it is)
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const wchar_t* text;  // afterwards
    DWORD start, end;     // EM_GETSEL afterwards
    BOOL modified;        // EM_GETMODIFY afterwards
    bool changed;         // EN_CHANGE reached the parent
};

TEST_F(EditControl, MessagesKeepTextSelectionAndModifiedFlag)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    HWND edit = Make(WC_EDIT, ES_UPPERCASE, RECT{10, 10, 160, 34});
    ASSERT_NE(edit, nullptr);
    // Literals live as long as the program, so the pointers stored in the table are still good
    // when the steps run.
    const auto text = [](const wchar_t* t) { return reinterpret_cast<LPARAM>(t); };
    // One script on one edit: a step starts from the text, selection, limit, flag and clipboard
    // the step before left, so inserting or moving one alters what the later ones must expect.
    // Pasting "abc" over 2 to 6 of "PT-101" keeps "PT" and gives "PTABC" with the caret at 5.
    // Under the limit of 7, "QABCX" has room for two more, so "123456" goes in as "12" after the Q
    // and the caret stands at 3.
    const std::vector<Step> steps = {
        {"a new edit", nullptr, WM_NULL, 0, 0, L"", 0, 0, FALSE, false},
        {"a set text is no change of the person's", nullptr, WM_SETTEXT, 0, text(L"PT-101"), L"PT-101", 0, 0, FALSE,
         true},
        {"select a part", nullptr, EM_SETSEL, 3, 5, L"PT-101", 3, 5, FALSE, false},
        {"selected backwards", nullptr, EM_SETSEL, 5, 3, L"PT-101", 3, 5, FALSE, false},
        {"select all", nullptr, EM_SETSEL, 0, -1, L"PT-101", 0, 6, FALSE, false},
        {"take the selection away", nullptr, EM_SETSEL, static_cast<WPARAM>(-1), 0, L"PT-101", 6, 6, FALSE, false},
        {"past the end is the end", nullptr, EM_SETSEL, 2, 40, L"PT-101", 2, 6, FALSE, false},
        {"paste replaces the selection, in capitals", L"abc", WM_PASTE, 0, 0, L"PTABC", 5, 5, TRUE, true},
        {"only the first line is pasted", L"x\r\ny", WM_PASTE, 0, 0, L"PTABCX", 6, 6, TRUE, true},
        {"the flag is the caller's to clear", nullptr, EM_SETMODIFY, FALSE, 0, L"PTABCX", 6, 6, FALSE, false},
        {"an empty clipboard pastes nothing", L"", WM_PASTE, 0, 0, L"PTABCX", 6, 6, FALSE, false},
        {"replace a selection", nullptr, EM_SETSEL, 0, 2, L"PTABCX", 0, 2, FALSE, false},
        {"replaced", nullptr, EM_REPLACESEL, 0, text(L"q"), L"QABCX", 1, 1, TRUE, true},
        {"the limit cuts what is pasted", nullptr, EM_LIMITTEXT, 7, 0, L"QABCX", 1, 1, TRUE, false},
        {"pasted up to the limit", L"123456", WM_PASTE, 0, 0, L"Q12ABCX", 3, 3, TRUE, true},
        {"nothing fits", L"9", WM_PASTE, 0, 0, L"Q12ABCX", 3, 3, TRUE, false},
        {"copy", L"old", WM_COPY, 0, 0, L"Q12ABCX", 3, 3, TRUE, false},
        {"cut", nullptr, EM_SETSEL, 0, 3, L"Q12ABCX", 0, 3, TRUE, false},
        {"cut takes the selection", nullptr, WM_CUT, 0, 0, L"ABCX", 0, 0, TRUE, true},
        {"what was cut pastes again", nullptr, WM_PASTE, 0, 0, L"Q12ABCX", 3, 3, TRUE, true},
        {"read-only", nullptr, EM_SETREADONLY, TRUE, 0, L"Q12ABCX", 3, 3, TRUE, false},
        {"a read-only edit takes no paste", L"z", WM_PASTE, 0, 0, L"Q12ABCX", 3, 3, TRUE, false},
        {"nor a clear", nullptr, WM_CLEAR, 0, 0, L"Q12ABCX", 3, 3, TRUE, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A null keeps the clipboard as it is; the paste after the cut depends on that to bring
        // "Q12" back.
        if (step.clipboard) PutOnClipboard(step.clipboard);
        notifications.clear();
        // Nothing is pumped between this call and the checks, so the new state and its EN_CHANGE
        // must both be there when SendMessageW returns.
        SendMessageW(edit, step.message, step.wParam, step.lParam);
        EXPECT_EQ(Text(edit), step.text);
        EXPECT_EQ(Selection(edit), std::make_pair(step.start, step.end));
        EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), step.modified);
        // The whole list is compared, so a second EN_CHANGE or a stray code fails just as a
        // missing one does.
        EXPECT_EQ(notifications, step.changed ? std::vector<WORD>{EN_CHANGE} : std::vector<WORD>{});
    }
}

// Turns a plain edit into a password field after its text is set, then tries to copy and cut the
// whole of it. The clipboard is filled with "before" first, so that a refused copy can be told
// from one that went through.
TEST_F(EditControl, APasswordDoesNotLeaveItsField)
{
    HWND edit = Make(WC_EDIT, 0, RECT{10, 10, 160, 34});
    SetWindowTextW(edit, L"secret");
    SendMessageW(edit, EM_SETPASSWORDCHAR, L'*', 0);
    EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_PASSWORD);
    PutOnClipboard(L"before");
    // Selects everything; with an empty selection, copy and cut would have nothing to take and the
    // test would prove nothing.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_COPY, 0, 0);
    SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), L"secret");
    ASSERT_TRUE(OpenClipboard(edit));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)))), L"before");
    GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
    CloseClipboard();
}

TEST_F(EditControl, TypingMarksTheTextModifiedInCapitalsAndFocusIsReportedInOrder)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    HWND first = Make(WC_EDIT, ES_UPPERCASE, RECT{10, 10, 160, 34});
    // Id 6 keeps this edit's notifications out of the list; it is there to take the focus from the
    // first.
    HWND second = CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 10, 40, 150, 24, parent,
                                  reinterpret_cast<HMENU>(static_cast<LONG_PTR>(6)), nullptr, nullptr);
    PumpPending();
    SetFocus(first);
    // Virtual-key codes of letters are the capitals, while the character passed stays small, so
    // capitals in the text must come from ES_UPPERCASE.
    for (wchar_t c : std::wstring(L"ab")) ASSERT_TRUE(ui::SimulateKey(first, std::towupper(c), c));
    ASSERT_TRUE(PumpUntil([&] { return Text(first) == L"AB"; })) << Text(first).size();
    PumpPending();
    EXPECT_TRUE(SendMessageW(first, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(Selection(first), std::make_pair(DWORD{2}, DWORD{2}));  // the caret followed the typing
    SetFocus(second);
    // One EN_CHANGE for each of the two keys, between gaining and losing the focus.
    EXPECT_EQ(notifications, (std::vector<WORD>{EN_SETFOCUS, EN_CHANGE, EN_CHANGE, EN_KILLFOCUS}));
    // Text the program sets clears the flag again, and a selection it sets is the widget's too.
    SetWindowTextW(first, L"xyz");
    EXPECT_FALSE(SendMessageW(first, EM_GETMODIFY, 0, 0));
    // Covers the "y", so the typed key replaces it. The "x" and "z" stay small: the upper-case
    // style does not touch text set by the program.
    SendMessageW(first, EM_SETSEL, 1, 2);
    SetFocus(first);
    ASSERT_TRUE(ui::SimulateKey(first, 'Q', L'q'));
    ASSERT_TRUE(PumpUntil([&] { return Text(first) == L"xQz"; })) << Text(first).size();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/edit.png"));
}

// A text chosen whole stays chosen while another window has the keyboard for a moment, as the
// platform's edit only hides its selection: back in the field, a typed key replaces the whole text
// (a full field, at its limit, would otherwise refuse it).
TEST_F(EditControl, TheSelectionOutlastsAMomentWithoutTheKeyboard)
{
    HWND edit = Make(WC_EDIT, 0, RECT{10, 10, 160, 34});
    HWND other = CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 10, 40, 150, 24, parent,
                                 reinterpret_cast<HMENU>(static_cast<LONG_PTR>(6)), nullptr, nullptr);
    SetWindowTextW(edit, L"QUILLON1");
    SendMessageW(edit, EM_LIMITTEXT, 8, 0);
    PumpPending();
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    PumpPending();
    SetFocus(other);
    PumpPending();
    // Read once while the other field has the focus and again after the return, so a failure tells
    // at which of the two moves the selection was lost.
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{8}));
    SetFocus(edit);
    PumpPending();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{8}));
    ASSERT_TRUE(ui::SimulateKey(edit, 'T', L'T'));
    EXPECT_TRUE(PumpUntil([&] { return Text(edit) == L"T"; })) << Text(edit).size();
}

TEST_F(EditControl, TheLimitStopsWhatThePersonTypes)
{
    HWND edit = Make(WC_EDIT, ES_PASSWORD, RECT{10, 10, 160, 34});
    ASSERT_NE(edit, nullptr);
    // The limit of an edit that was given none. Setting 0 further down brings this value back; it
    // does not forbid text.
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    SendMessageW(edit, EM_LIMITTEXT, 2, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 2);
    PumpPending();
    for (wchar_t c : std::wstring(L"abc")) ASSERT_TRUE(ui::SimulateKey(edit, std::towupper(c), c));
    ASSERT_TRUE(PumpUntil([&] { return Text(edit) == L"ab"; })) << Text(edit).size();
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    ASSERT_TRUE(ui::SimulateKey(edit, 'D', L'd'));
    // Had the refused "c" been held back somewhere, the text would now read "abcd".
    ASSERT_TRUE(PumpUntil([&] { return Text(edit) == L"abd"; }));
}

}  // namespace
}  // namespace quillon::test
