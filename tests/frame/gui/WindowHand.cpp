/*
 * Turns simulated keys into window-system messages and pumps the message loop until they are
 * consumed. Press is the base: Type, TabTo, OpenByKeys and ShowViewByKeys are built on it and read
 * the focus, the tree's caret or the open function between keys to decide the next one. Toolkit
 * dialogs run their own loop, so DialogHand answers them from a watch instead of through Press.
 * WindowRun starts the job and passes the window to a test's hand. Helpers that use ASSERT return
 * early on failure without stopping their caller.
 */
#include "tests/frame/gui/WindowHand.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "frame/MessagePump.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/UserInterface.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowhand {

using namespace std::chrono_literals;

namespace {

// Looks only at keyboard messages and leaves them queued, so pending paints, timers or mouse input
// do not prolong a wait.
bool InputWaiting()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE;
}

// Gives 0 for a key that types nothing, such as an arrow or F6. Letters come out as capitals
// because a letter's virtual key is its capital's code; Type passes its own character to get a
// small one.
wchar_t CharacterOf(int key)
{
    switch (key) {
    case VK_TAB: return L'\t';
    case VK_RETURN: return L'\r';
    case VK_ESCAPE: return L'\x1b';
    case VK_SPACE: return L' ';
    default: return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ? static_cast<wchar_t>(key) : 0;
    }
}

}  // namespace

bool Wait(const std::function<bool()>& done) { return frame::PumpUntil(done, kWaitLimit); }

void Press(frame::GuiFrame& window, int key, unsigned held, wchar_t typed)
{
    ASSERT_TRUE(quillon::ui::SimulateWindowSystemKey(window.Window(), key, typed ? typed : CharacterOf(key), held));
    // An empty queue only shows that the key was taken, so Settle follows for the work it set off.
    Wait([] { return !InputWaiting(); });
    window.Settle();
}

namespace {

// The key that types the character: a letter's key is its capital's.
int KeyOf(wchar_t typed)
{
    switch (typed) {
    case L'.': return kFullStopKey;
    case L',': return kCommaKey;
    case L'-': return kMinusKey;
    // L'c' gives 'C', while a digit is its own key code: L'7' stays '7'.
    default: return typed >= L'a' && typed <= L'z' ? typed - L'a' + L'A' : typed;
    }
}

}  // namespace

void Type(frame::GuiFrame& window, const std::wstring& text)
{
    for (const wchar_t typed : text) Press(window, KeyOf(typed), 0, typed);
}

void TypeAhead(frame::GuiFrame& window, const std::vector<int>& keys)
{
    // Nothing pumps messages inside this loop, which is what leaves all the keys queued together.
    for (const int key : keys)
        ASSERT_TRUE(quillon::ui::SimulateWindowSystemKey(window.Window(), key, CharacterOf(key)));
    Wait([] { return !InputWaiting(); });
    window.Settle();
}

std::string Named(HWND window)
{
    if (!window) return "(nowhere)";
    std::ostringstream name;
    name << WideToUtf8(controldriving::ClassOf(window)) << " \"" << WideToUtf8(controldriving::WindowText(window))
         << "\"";
    return name.str();
}

std::vector<std::string> Changes(const frame::ChannelGate& gate, std::size_t from)
{
    std::vector<std::string> changes;
    for (const std::string& line : methodwindow::RecordLines(gate.Since(from)))
        if (!methodwindow::Reads(line)) changes.push_back(line);
    return changes;
}

bool TabTo(frame::GuiFrame& window, const std::wstring& text)
{
    // The text is checked before each Tab, so no key is pressed when the focus is already there;
    // 60 steps bound a round that lacks the stop.
    for (int step = 0; step < 60 && controldriving::WindowText(GetFocus()) != text; ++step) Press(window, VK_TAB);
    return controldriving::WindowText(GetFocus()) == text;
}

HWND FieldLabelled(HWND view, const std::wstring& label)
{
    // Relies on the sibling order label, icon, edit: two steps back from an edit is its label. The
    // first match wins.
    for (const HWND edit : controldriving::Find(view, L"Edit")) {
        const HWND icon = GetWindow(edit, GW_HWNDPREV);
        if (icon && controldriving::WindowText(GetWindow(icon, GW_HWNDPREV)) == label) return edit;
    }
    return nullptr;
}

bool Editable(HWND field)
{
    return field && IsWindowEnabled(field) &&
           (static_cast<DWORD>(GetWindowLongPtrW(field, GWL_STYLE)) & ES_READONLY) == 0;
}

testing::AssertionResult OpensOnlineAfterOffline(frame::GuiFrame& window, const std::function<void()>& first)
{
    Press(window, VK_DOWN);
    if (window.OpenFunction() != kOffline) return testing::AssertionFailure() << WideToUtf8(window.Status());
    Press(window, VK_F6);
    first();
    Press(window, VK_DOWN);
    if (window.OpenFunction() != kOnline) return testing::AssertionFailure() << WideToUtf8(window.Status());
    return testing::AssertionSuccess();
}

HWND Control(frame::GuiFrame& window) { return window.Control() ? window.Control()->Window() : nullptr; }

HTREEITEM Caret(HWND tree) { return controldriving::Item(tree, TVGN_CARET); }

void OpenByKeys(frame::GuiFrame& window, long function)
{
    const auto& functions = window.Functions();
    const auto at =
        std::find_if(functions.begin(), functions.end(), [&](const auto& line) { return line.id == function; });
    // Must hold before the loop below, which forms at + 1.
    ASSERT_NE(at, functions.end());
    // Walks from the first line through the target itself: for the third line the keys are Home,
    // Down, Down. The focus is checked before each step because a control opened on the way may
    // have taken it, and an arrow key would then go there.
    for (auto line = functions.begin(); line != at + 1; ++line) {
        const std::string was = Named(GetFocus());
        if (GetFocus() != window.FunctionTree()) Press(window, VK_F6);
        ASSERT_EQ(GetFocus(), window.FunctionTree()) << "F6 from " << was << " led to " << Named(GetFocus());
        Press(window, line == functions.begin() ? VK_HOME : VK_DOWN);
    }
    ASSERT_EQ(window.OpenFunction(), function) << WideToUtf8(window.Status());
    // Only the online function has a start to wait for, seen in its status text; for the others
    // this holds at once.
    const auto started = [&] {
        return function != kOnline ||
               controldriving::StatusText(Control(window)) == methodwindow::DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
    };
    ASSERT_TRUE(Wait(started));
    window.Settle();
    if (GetFocus() != window.FunctionTree()) Press(window, VK_F6);
    ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
}

std::optional<Date> DateOf(HWND field)
{
    SYSTEMTIME shown{};
    // A result other than GDT_VALID, as from a field with no date chosen, leaves no usable time in
    // the structure.
    if (SendMessageW(field, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)) != GDT_VALID) return std::nullopt;
    return Date{std::chrono::year{shown.wYear}, std::chrono::month{shown.wMonth}, std::chrono::day{shown.wDay}};
}

std::string Said(const std::optional<Date>& date)
{
    if (!date) return "no date";
    // Numbers are not padded: 5 March 2024 reads 2024-3-5.
    return std::to_string(static_cast<int>(date->year())) + "-" + std::to_string(static_cast<unsigned>(date->month())) +
           "-" + std::to_string(static_cast<unsigned>(date->day()));
}

bool ListTakesChoices(HWND list)
{
    // The parent sets its colours on this memory context, so the question draws nothing on the
    // screen. The colour has to be read before the context is deleted.
    const HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(GetParent(list), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
    const COLORREF colour = GetBkColor(dc);
    DeleteDC(dc);
    return colour != GetSysColor(COLOR_BTNFACE);
}

void ShowViewByKeys(frame::GuiFrame& window, const wchar_t* key)
{
    const HWND tree = methodwindow::ControlTree(window);
    ASSERT_EQ(GetFocus(), tree) << Named(GetFocus());
    const HTREEITEM entry = controldriving::FindItem(tree, methodwindow::DtmText(key));
    ASSERT_TRUE(entry) << WideToUtf8(key);
    for (int step = 0; step < 200 && Caret(tree) != entry; ++step) {
        Press(window, VK_RIGHT);
        // Right may open a branch or move the caret to a child. If it has just reached the entry,
        // a Down would step past it.
        if (Caret(tree) != entry) Press(window, VK_DOWN);
    }
    ASSERT_EQ(Caret(tree), entry);
    ASSERT_TRUE(Wait([&] { return methodwindow::ShownPage(window) != nullptr; }));
    window.Settle();
}

DialogHand::DialogHand(std::vector<Key> keys)
    : watch_(std::make_shared<methodwindow::LoopWatch>([] { return !quillon::ui::ToolkitDialogButtons().empty(); },
                                                       [this] { Answer(); })),
      keys_(std::move(keys))
{
    // Started in the body, when keys_ and buttons_ exist, because Answer uses both.
    watch_->Look();
}

// The watch's callback holds this object's address, so it must not run after the object is gone.
DialogHand::~DialogHand() { watch_->Stop(); }

std::string DialogHand::Buttons() const
{
    std::string shown;
    for (const std::wstring& button : buttons_) shown += " [" + WideToUtf8(button) + "]";
    return shown;
}

void DialogHand::Answer()
{
    // Stopped before events are processed, so a loop turn below cannot give the keys a second
    // time.
    watch_->Stop();
    // What the toolkit had waiting when the dialog opened is done first.
    quillon::ui::ProcessToolkitEvents();
    // Copied before any key is given, since a key may close the dialog; Shown and Buttons read
    // this copy.
    buttons_ = quillon::ui::ToolkitDialogButtons();
    for (const Key& key : keys_) {
        quillon::ui::SimulateToolkitDialogKey(key.key, key.typed);
        quillon::ui::ProcessToolkitEvents();
    }
}

std::vector<DialogHand::Key> Escape() { return {{VK_ESCAPE, L'\x1b'}}; }

std::vector<DialogHand::Key> Typed(const std::string& path)
{
    std::vector<DialogHand::Key> keys;
    for (const char c : path) {
        const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool letterOrDigit = std::isalnum(static_cast<unsigned char>(c)) != 0;
        // 'a' becomes key 'A' typing 'a'; '/' has key 0 and is carried by its character alone.
        keys.push_back({letterOrDigit ? upper : 0, static_cast<wchar_t>(c)});
    }
    keys.push_back({VK_RETURN, L'\r'});
    return keys;
}

PrintWatch::PrintWatch(frame::GuiFrame& window)
{
    // The observer writes through this pointer, so the PrintWatch must stay in place while the
    // window can still report a print.
    window.SetPrintObserver([this](const frame::GuiFrame::Printout& printout) {
        ended = true;
        printed = printout.printed;
        status = WideToUtf8(printout.status);
    });
}

void WindowRun::SetUp()
{
    options = methodwindow::WindowOptions(folder);
    options.registerLibraries = {QUILLON_LIBRARY_PATH, QUILLON_ONLINE_PATH, QUILLON_OFFLINE_PATH, QUILLON_ABOUT_PATH};
}

void WindowRun::Run(const std::function<void(frame::GuiFrame&)>& hand)
{
    // The two-parameter lambda fits only the WindowHand overload, so this call does not recurse.
    Run([&](frame::GuiFrame& window, frame::FrameHost&) { hand(window); });
}

void WindowRun::Run(const frame::WindowHand& hand)
{
    const int code = frame::RunGuiJob(options, out, errors, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        // A failure here leaves only the lambda: the hand is skipped, and RunGuiJob still returns
        // its code.
        ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
        hand(window, host);
    });
    EXPECT_EQ(code, 0) << errors.str();
}

}  // namespace windowhand
