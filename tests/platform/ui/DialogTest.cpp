// Dialogs from templates: the window tree, dialog units, tab and enter, modal loops.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/Buttons.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Builds dialogs from templates in memory and checks their windows, keyboard handling, modal loops
// and what is left after them. Most tests start from SampleDialog; RecordingProc writes what the
// dialog receives into a Record that the caller passes as the init parameter. Modeless dialogs go
// through the fixture's Create, and their keys act when PumpUntil is given the dialog or a message
// hook stands in for that. Modal calls block, so their input comes from a timer or a posted
// message that the dialog's own loop delivers.
constexpr int kName = 100;
constexpr int kLabel = 101;

// The order of the items matters: it is the order of the child windows and of Tab. The label
// stands just before the edit, so its key leads there, and it has no WS_TABSTOP, so the edit is
// the first stop.
DialogTemplate SampleDialog()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 180;
    t.cy = 70;
    t.title = L"Sample";
    t.items = {
        {WC_STATIC, L"&Tag:", kLabel, SS_LEFT | WS_VISIBLE, 0, 7, 9, 40, 8},
        {WC_EDIT, L"PT-101", kName, ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 50, 7, 120, 12},
        {WC_BUTTON, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 66, 49, 50, 14},
        {WC_BUTTON, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 123, 49, 50, 14},
    };
    return t;
}

// What the dialog procedure saw.
struct Record {
    // Stays 0 unless WM_INITDIALOG arrives, which the failure test relies on.
    LPARAM initParam = 0;
    // The control that WM_INITDIALOG names as the one about to get the focus.
    HWND initFocus = nullptr;
    std::vector<std::pair<int, int>> commands;  // id, notification code
    // When set, a click ends the dialog with the clicked control's id as its result.
    bool endOnCommand = false;
};

// Keeps just the ids whose code is BN_CLICKED, since an edit's notifications come through
// WM_COMMAND as well.
std::vector<int> Clicked(const Record& record)
{
    std::vector<int> ids;
    for (auto [id, code] : record.commands)
        if (code == BN_CLICKED) ids.push_back(id);
    return ids;
}

// The Record's address comes in lParam of WM_INITDIALOG and is kept in DWLP_USER for later
// messages, so the Record must live as long as messages can come. TRUE for WM_INITDIALOG lets the
// dialog set the focus itself.
INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* record = reinterpret_cast<Record*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        record->initParam = lParam;
        record->initFocus = reinterpret_cast<HWND>(wParam);
        return TRUE;
    }
    // Null for a message that comes before WM_INITDIALOG, hence the test of record below.
    auto* record = reinterpret_cast<Record*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_COMMAND && record) {
        record->commands.emplace_back(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
        if (record->endOnCommand && HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED)
            EndDialog(dialog, LOWORD(static_cast<DWORD>(wParam)));
        return TRUE;
    }
    return FALSE;
}

// Gives at most 255 characters; a longer text is cut.
std::wstring TextOf(HWND hwnd)
{
    wchar_t text[256];
    GetWindowTextW(hwnd, text, 256);
    return text;
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64];
    GetClassNameW(hwnd, name, 64);
    return name;
}

// Maps the edges, not the size, from dialog units to pixels. For the label, left 7 gives 7 * 7 / 4
// = 12 and right 47 gives 47 * 7 / 4 = 82, after rounding.
RECT DialogUnits(HWND dialog, const DialogItemTemplate& item)
{
    RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
    MapDialogRect(dialog, &r);
    return r;
}

class Dialog : public testing::Test {
protected:
    void TearDown() override
    {
        // A test may have made no dialog through Create, or the window may already be gone.
        if (IsWindow(dialog_)) DestroyWindow(dialog_);
        PumpPending();
    }
    // Takes the template by value, so WS_VISIBLE is added to a copy. The window is remembered for
    // TearDown, which destroys just the last one made here; null means that creation failed.
    HWND Create(Record& record, DialogTemplate t = SampleDialog())
    {
        t.style |= WS_VISIBLE;
        dialog_ = CreateDialogIndirectParamW(nullptr, &t, nullptr, RecordingProc, reinterpret_cast<LPARAM>(&record));
        return dialog_;
    }
    HWND dialog_ = nullptr;
};

TEST_F(Dialog, TemplateGivesTheWindowTreeTextsIdsAndGeometryInDialogUnits)
{
    Record record;
    HWND dialog = Create(record);
    ASSERT_NE(dialog, nullptr);
    DialogTemplate t = SampleDialog();
    EXPECT_EQ(ClassOf(dialog), L"#32770");
    EXPECT_EQ(TextOf(dialog), L"Sample");
    EXPECT_TRUE(IsWindowVisible(dialog));

    // Child windows are walked in step with the template's items; the null expected after the loop
    // shows that there are no extra ones.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const DialogItemTemplate& item : t.items) {
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetDlgItem(dialog, item.id == IDC_STATIC ? kLabel : item.id), child);
        EXPECT_EQ(GetDlgCtrlID(child), item.id);
        EXPECT_EQ(ClassOf(child), item.className);
        EXPECT_EQ(TextOf(child), item.text);
        EXPECT_EQ(GetParent(child), dialog);
        EXPECT_TRUE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD);
        RECT want = DialogUnits(dialog, item);
        RECT got;
        GetWindowRect(child, &got);
        // A RECT is handled as two points, its corners, and turned from screen to client
        // coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.left, want.left) << TextOf(child);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
        // The same font handle, not just a similar font: the dialog hands its own to each control.
        EXPECT_EQ(SendMessageW(child, WM_GETFONT, 0, 0), SendMessageW(dialog, WM_GETFONT, 0, 0));
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr);

    // The dialog font's base units are fixed, and so is every size derived from them.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    // Four units across and eight down make one base unit, here 7 by 13 pixels.
    EXPECT_EQ(units.right, 7);
    EXPECT_EQ(units.bottom, 13);
    RECT client;
    GetClientRect(dialog, &client);
    // The template's size is that of the client area, without caption and frame: 180 * 7 / 4 =
    // 315, and 70 * 13 / 8 = 113.75, rounded to 114.
    EXPECT_EQ(client.right, 315);
    EXPECT_EQ(client.bottom, 114);

    EXPECT_EQ(record.initParam, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(record.initFocus, GetDlgItem(dialog, kName));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kName));
    // The low word is the default button's id, the high word says that there is one.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));

    // A new default button takes the default style from the old one.
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    // The button's type is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole.
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK,
              static_cast<LONG_PTR>(BS_PUSHBUTTON));
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & BS_TYPEMASK,
              static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
}

TEST_F(Dialog, TabMovesTheFocusAndEnterPressesTheDefaultButton)
{
    Record record;
    HWND dialog = Create(record);
    HWND edit = GetDlgItem(dialog, kName);
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    ASSERT_EQ(GetFocus(), edit);

    struct Step {
        int key;
        bool shift;
        HWND focusAfter;
    };
    // Tab goes from the edit to OK, Cancel and round to the edit, passing over the label;
    // Shift+Tab takes the same stops backwards.
    const Step steps[] = {{VK_TAB, false, ok},    {VK_TAB, false, cancel}, {VK_TAB, false, edit},
                          {VK_TAB, true, cancel}, {VK_TAB, true, ok},      {VK_TAB, true, edit}};
    for (const Step& step : steps) {
        // Sent to whatever has the focus, so each step starts where the one before it ended.
        ASSERT_TRUE(ui::SimulateKey(GetFocus(), step.key, L'\t', step.shift));
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == step.focusAfter; }, dialog)) << TextOf(step.focusAfter);
    }
    // The tab characters went to the dialog, not into the edit.
    EXPECT_EQ(TextOf(edit), L"PT-101");

    // An edit does not take Enter for itself here, so the default button, OK, is pressed.
    ASSERT_TRUE(ui::SimulateKey(edit, VK_RETURN, L'\r'));
    ASSERT_TRUE(PumpUntil([&] { return !Clicked(record).empty(); }, dialog));
    EXPECT_EQ(Clicked(record), std::vector<int>{IDOK});

    // Enter on a focused push button presses that button instead.
    record.commands.clear();
    SetFocus(cancel);
    ASSERT_TRUE(ui::SimulateKey(cancel, VK_RETURN, L'\r'));
    ASSERT_TRUE(PumpUntil([&] { return !Clicked(record).empty(); }, dialog));
    EXPECT_EQ(Clicked(record), std::vector<int>{IDCANCEL});
    EXPECT_EQ(TextOf(edit), L"PT-101");
}

// The dialog gives the keyboard as Tab gives it wherever it gives it: at its start (its first stop)
// and when asked to move it (WM_NEXTDLGCTL to a control, to the next stop, to the previous one), an
// edit's text is chosen whole, so that a key typed next replaces it.
TEST_F(Dialog, TheDialogsOwnFocusChoosesAnEditsTextWholeSoThatTypingReplacesIt)
{
    Record record;
    HWND dialog = Create(record);
    HWND edit = GetDlgItem(dialog, kName);
    HWND ok = GetDlgItem(dialog, IDOK);
    // Expects the edit to have the focus already and the typed letter to become its whole text.
    // Were the old text not chosen whole, 7 would join PT-101 instead of replacing it.
    const auto type = [&](wchar_t letter, const std::wstring& expected) {
        EXPECT_EQ(GetFocus(), edit);
        ASSERT_TRUE(ui::SimulateKey(GetFocus(), letter, letter));
        EXPECT_TRUE(PumpUntil([&] { return TextOf(edit) == expected; }, dialog)) << TextOf(edit);
    };
    type(L'7', L"7");
    SetFocus(ok);
    // With lParam TRUE, wParam is the control to go to; with FALSE it is a direction, nonzero for
    // the previous stop and zero for the next.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    type(L'8', L"8");
    SetFocus(ok);
    SendMessageW(dialog, WM_NEXTDLGCTL, TRUE, FALSE);  // the stop before OK
    type(L'9', L"9");
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    SendMessageW(dialog, WM_NEXTDLGCTL, FALSE, FALSE);  // the stop after Cancel, round to the first
    type(L'5', L"5");
}

// A label's key gives the focus to the field after it: with Alt from anywhere, alone from a
// button; typed into the edit, the letter is the edit's.
TEST_F(Dialog, ALabelsKeyGivesTheFocusToItsFieldAndALetterTypedInTheEditStaysThere)
{
    Record record;
    HWND dialog = Create(record);
    HWND edit = GetDlgItem(dialog, kName);
    HWND ok = GetDlgItem(dialog, IDOK);
    const struct {
        HWND from;
        bool alt;
    } steps[] = {{ok, true}, {ok, false}, {edit, true}};
    // True once the queue is empty; PM_NOREMOVE looks without taking, so the pump still gets the
    // message. Waiting for the focus would not do, because in the last step the edit has it before
    // the key is handled.
    const auto served = [] {
        MSG waiting;
        return !PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE);
    };
    for (const auto& step : steps) {
        SetFocus(step.from);
        ASSERT_TRUE(ui::SimulateKey(step.from, 'T', L't', false, step.alt));
        ASSERT_TRUE(PumpUntil(served, dialog));
        EXPECT_EQ(GetFocus(), edit) << TextOf(step.from) << (step.alt ? " with Alt" : "");
        EXPECT_EQ(TextOf(edit), L"PT-101") << "the label's key is not typed";
    }
    ASSERT_TRUE(ui::SimulateKey(edit, 'T', L't'));
    ASSERT_TRUE(PumpUntil(served, dialog));
    // The six characters of PT-101 and the new one; where it went in is left open.
    EXPECT_EQ(TextOf(edit).size(), 7u);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(Clicked(record).empty());
}

TEST_F(Dialog, TypingAndClickingReachTheControls)
{
    Record record;
    HWND dialog = Create(record);
    HWND edit = GetDlgItem(dialog, kName);
    SetWindowTextW(edit, L"");
    ASSERT_TRUE(ui::SimulateKey(edit, 'A', L'a'));
    ASSERT_TRUE(ui::SimulateKey(edit, '7', L'7'));
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit) == L"a7"; }, dialog)) << TextOf(edit);
    ASSERT_FALSE(record.commands.empty());
    // Just the last command is compared, so other notifications from the edit before it do not
    // matter.
    EXPECT_EQ(record.commands.back(), std::make_pair(kName, static_cast<int>(EN_CHANGE)));

    record.commands.clear();
    ASSERT_TRUE(ui::SimulateClick(GetDlgItem(dialog, IDCANCEL), POINT{5, 5}));
    ASSERT_TRUE(PumpUntil([&] { return !Clicked(record).empty(); }, dialog));
    EXPECT_EQ(Clicked(record), std::vector<int>{IDCANCEL});
}

// The hosting pattern of a modeless dialog in a loop that knows nothing of it: a message hook
// hands the dialog's keys to IsDialogMessage and blanks them for the loop.
HWND hookedDialog = nullptr;
// A hook procedure is given no pointer of the caller's, so the dialog is found through
// hookedDialog, which must be set before the hook is installed.
LRESULT DialogMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // Only when the message is being removed from the queue: a look with PM_NOREMOVE would
    // otherwise have the same key handled twice.
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        IsDialogMessageW(hookedDialog, msg)) {
        // The loop still translates and dispatches what it gets, so a key the dialog has used is
        // made into a message that does nothing.
        msg->message = WM_NULL;
        msg->wParam = 0;
        msg->lParam = 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Dialog, AMessageHookGivesAModelessDialogItsKeysInAPlainLoop)
{
    Record record;
    hookedDialog = Create(record);
    // Bound to this thread alone, so no module handle is needed for the procedure.
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, DialogMessageHook, nullptr, GetCurrentThreadId());
    HWND edit = GetDlgItem(hookedDialog, kName);
    ASSERT_EQ(GetFocus(), edit);
    ASSERT_TRUE(ui::SimulateKey(edit, VK_TAB, L'\t'));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == GetDlgItem(hookedDialog, IDOK); }));  // no IsDialogMessage here
    ASSERT_TRUE(ui::SimulateKey(GetFocus(), VK_RETURN, L'\r'));
    ASSERT_TRUE(PumpUntil([&] { return !Clicked(record).empty(); }));
    EXPECT_EQ(Clicked(record), std::vector<int>{IDOK});
    EXPECT_EQ(TextOf(edit), L"PT-101");
    // Otherwise the hook would go on offering the keys of later tests to this test's dialog.
    UnhookWindowsHookEx(hook);
}

TEST_F(Dialog, ModalDialogReturnsWhatEndDialogGaveAndFreesItsWindows)
{
    // Counted before anything is made, to be compared once the dialog is gone.
    size_t widgets = ui::WidgetCount();
    DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    Record record;
    record.endOnCommand = true;
    // Escape arrives once the loop runs: the dialog answers IDCANCEL.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        // The timer would repeat every 10 ms; one Escape is enough.
        KillTimer(nullptr, id);
        ui::SimulateKey(GetFocus(), VK_ESCAPE, 0x1B);
    });
    ASSERT_NE(timer, 0u);
    DialogTemplate t = SampleDialog();
    // Returns after the timer's Escape becomes a command with IDCANCEL, for which RecordingProc
    // calls EndDialog because endOnCommand is set.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, RecordingProc, reinterpret_cast<LPARAM>(&record)),
              IDCANCEL);
    EXPECT_EQ(GetFocus(), nullptr);
    // Work still queued is finished before the counts are compared.
    PumpPending();
    EXPECT_EQ(ui::WidgetCount(), widgets);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

TEST_F(Dialog, ModalDialogDestroyedByItsProcedureGivesMinusOneAndFreesItsOwner)
{
    HWND owner = CreateWindowExW(0, WC_DIALOG, L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    DialogTemplate t = SampleDialog();
    auto proc = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        // Posted, not done at once, so that the window is destroyed from inside the running modal
        // loop.
        if (message == WM_INITDIALOG) PostMessageW(dialog, WM_APP, 0, 0);
        if (message == WM_APP) {
            EXPECT_FALSE(IsWindowEnabled(GetParent(dialog)));  // the owner waits for the box
            DestroyWindow(dialog);
        }
        return message == WM_INITDIALOG;
    };
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, proc, 0), -1);
    // The owner must be enabled again even though EndDialog was never called.
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

// A message box over a frame window: in the middle of it, with a dialog's frame where the frame
// window has its minimise and maximise boxes.
TEST_F(Dialog, AMessageBoxOpensOverTheMiddleOfItsOwnerWithADialogsFrame)
{
    HWND owner = CreateWindowExW(0, WC_DIALOG, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(ui::TitleBarButtons(owner), WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    // Static because a timer procedure cannot be a lambda with captures; both are reset below,
    // since statics keep their values if the test is run again in one process.
    static RECT box;
    static DWORD buttons;
    box = RECT{};
    buttons = 0;
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND shown = GetFocus() ? GetAncestor(GetFocus(), GA_ROOT) : nullptr;
        // Until the box is up and has the focus, the timer stays alive and tries again 10 ms
        // later. Class and title are both checked, so that the owner, which has the same class, is
        // not taken for the box.
        if (!shown || ClassOf(shown) != WC_DIALOG || TextOf(shown) != L"Quillon") return;
        KillTimer(nullptr, id);
        GetWindowRect(shown, &box);
        buttons = ui::TitleBarButtons(shown);
        // Pressing OK ends the box, which lets the blocked MessageBoxW call below return.
        SendMessageW(GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(MessageBoxW(owner, L"The device answered.", L"Quillon", MB_OK), IDOK);
    EXPECT_EQ(buttons, WS_SYSMENU);
    EXPECT_GT(box.right, box.left);
    // The owner's middle is 100 + 320 = 420 across and 80 + 240 = 320 down; one pixel is allowed
    // for halving odd sizes.
    EXPECT_LE(std::abs((box.left + box.right) / 2 - (100 + 640 / 2)), 1);
    EXPECT_LE(std::abs((box.top + box.bottom) / 2 - (80 + 480 / 2)), 1);
    DestroyWindow(owner);
}

TEST_F(Dialog, TemplateNamingAnUnknownClassFailsCleanly)
{
    size_t widgets = ui::WidgetCount();
    DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    DialogTemplate t = SampleDialog();
    // Placed last, so four good controls come before it and the failure has to clean up after them
    // too.
    t.items.push_back({L"NoSuchControl", L"", 200, WS_VISIBLE, 0, 0, 0, 10, 10});
    Record record;
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, &t, nullptr, RecordingProc, reinterpret_cast<LPARAM>(&record)),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // The modal call reports the same failure as -1, where the modeless one gives null.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, RecordingProc, reinterpret_cast<LPARAM>(&record)), -1);
    EXPECT_EQ(record.initParam, 0);  // WM_INITDIALOG never came
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, nullptr, RecordingProc, 0), -1);
    PumpPending();
    EXPECT_EQ(ui::WidgetCount(), widgets);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
    EXPECT_FALSE(ui::SaveWindowImage(nullptr, "/nonexistent/picture.png"));
}

TEST_F(Dialog, ChildDialogIsAControlParentWhoseControlsTabReaches)
{
    Record outerRecord;
    HWND dialog = Create(outerRecord);
    DialogTemplate inner;
    inner.style = DS_CONTROL | DS_SETFONT | WS_CHILD | WS_VISIBLE;
    inner.cx = 60;
    inner.cy = 20;
    inner.items = {{WC_EDIT, L"", 300, WS_VISIBLE | WS_TABSTOP, 0, 2, 2, 50, 12}};
    Record innerRecord;
    HWND child =
        CreateDialogIndirectParamW(nullptr, &inner, dialog, RecordingProc, reinterpret_cast<LPARAM>(&innerRecord));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), dialog);
    // The template asked for DS_CONTROL, not for this style; it is what makes the search for tab
    // stops go into the child dialog.
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    // The child dialog was created last, so its edit comes after Cancel.
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, IDCANCEL), FALSE), GetDlgItem(child, 300));
    // After the last stop the search wraps to the edit, as the label before it is no stop.
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(child, 300), FALSE), GetDlgItem(dialog, kName));
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

TEST_F(Dialog, SampleDialogIsWrittenAsAPicture)
{
    Record record;
    HWND dialog = Create(record);
    ASSERT_NE(dialog, nullptr);
    const std::string path = QUILLON_UI_PICTURE_DIR "/sample-dialog.png";
    // A picture left by an earlier run must not pass for this one's.
    std::remove(path.c_str());
    ASSERT_TRUE(ui::SaveWindowImage(dialog, path));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fseek(file, 0, SEEK_END);
    EXPECT_GT(std::ftell(file), 1000);  // more than a blank picture
    std::fclose(file);
    // The second byte of a PNG file's signature is the letter P.
    EXPECT_EQ(signature[1], 'P');
    // The window's own WM_PRINT draws the controls into a memory device context too.
    RECT client;
    GetClientRect(dialog, &client);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(dialog, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    // Above and left of the controls, the first of which starts about 12 pixels in, so this is the
    // dialog's background.
    EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_BTNFACE));
    RECT editRect;
    GetWindowRect(GetDlgItem(dialog, kName), &editRect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&editRect), 2);
    // Inside the border at the top right corner, well past the end of the short text PT-101.
    EXPECT_EQ(GetPixel(dc, editRect.right - 4, editRect.top + 4), RGB(255, 255, 255));  // the edit's field
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
}  // namespace quillon::test
