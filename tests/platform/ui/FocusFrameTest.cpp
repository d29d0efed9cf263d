// Every kind of stop of a dialog shows when it has the keyboard: Tab brings the keyboard to each
// in turn, and the stop's part of the dialog's picture changes as it comes and changes back as it
// goes on. The pictures are written beside the test for a person to look at.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/ComboBox.h"
#include "platform/ui/DatePicker.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

struct StopRow {
    const char* kind;
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    short cy;
};

// One stop of each kind, in the Tab order of the dialog.
const StopRow kStops[] = {
    {"edit", WC_EDIT, L"PT-101", ES_AUTOHSCROLL | WS_BORDER, 12},
    {"check box", WC_BUTTON, L"Alarm latched", BS_AUTOCHECKBOX, 12},
    {"radio button", WC_BUTTON, L"Relay on alarm", BS_AUTORADIOBUTTON, 12},
    {"drop-down list", WC_COMBOBOX, L"", CBS_DROPDOWNLIST | WS_VSCROLL, 60},
    {"date field", DATETIMEPICK_CLASSW, L"", 0, 12},
    {"push button", WC_BUTTON, L"Apply", BS_PUSHBUTTON, 14},
};
constexpr int kFirstId = 200;

DialogTemplate StopsDialog()
{
    DialogTemplate t;
    t.style |= WS_VISIBLE;
    t.cx = 200;
    t.cy = 130;
    t.title = L"Stops";
    short y = 6;
    int id = kFirstId;
    for (const StopRow& stop : kStops) {
        t.items.push_back(
            {stop.className, stop.text, id++, stop.style | WS_VISIBLE | WS_TABSTOP, 0, 10, y, 120, stop.cy});
        y = static_cast<short>(y + 18);
    }
    return t;
}

INT_PTR KeepFocusProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// How many pixels of the window's rectangle differ between two pictures of the dialog.
long Changed(const Pixels& before, const Pixels& after, HWND dialog, HWND stop)
{
    RECT place{};
    GetClientRect(stop, &place);
    MapWindowPoints(stop, dialog, reinterpret_cast<POINT*>(&place), 2);
    long changed = 0;
    for (int y = std::max(0, static_cast<int>(place.top)); y < std::min(static_cast<int>(place.bottom), before.height);
         ++y)
        for (int x = std::max(0, static_cast<int>(place.left));
             x < std::min(static_cast<int>(place.right), before.width); ++x)
            if (before.At(x, y) != after.At(x, y)) ++changed;
    return changed;
}

// Far more pixels than a caret has: a frame round the stop.
constexpr long kSeenChange = 100;

TEST(FocusFrame, EveryKindOfStopLooksDifferentWhileItHasTheKeyboard)
{
    const DialogTemplate t = StopsDialog();
    const HWND dialog = CreateDialogIndirectParamW(nullptr, &t, nullptr, KeepFocusProc, 0);
    ASSERT_TRUE(dialog);
    const HWND list = GetDlgItem(dialog, kFirstId + 3);
    for (const wchar_t* entry : {L"Disabled", L"Enabled"})
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(dialog, kFirstId + static_cast<int>(std::size(kStops)) - 1));
    PumpPending();
    const std::string folder = QUILLON_UI_PICTURE_DIR "/focus-frame-";
    Pixels before = ShownPixels(dialog, folder + "0.png");
    ASSERT_GT(before.width, 0);
    std::vector<std::string> unseen;
    for (std::size_t k = 0; k <= std::size(kStops); ++k) {
        const HWND stop = GetDlgItem(dialog, kFirstId + static_cast<int>(k % std::size(kStops)));
        const HWND came = GetFocus();
        ASSERT_TRUE(ui::SimulateWindowSystemKey(dialog, VK_TAB, L'\t'));
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == stop; }, dialog)) << kStops[k % std::size(kStops)].kind;
        PumpPending();
        const Pixels now = ShownPixels(dialog, folder + std::to_string(k + 1) + ".png");
        if (k < std::size(kStops) && Changed(before, now, dialog, stop) < kSeenChange)
            unseen.push_back(std::string(kStops[k].kind) + " as the keyboard came");
        if (k > 0 && Changed(before, now, dialog, came) < kSeenChange)
            unseen.push_back(std::string(kStops[k - 1].kind) + " as the keyboard left");
        before = now;
    }
    EXPECT_TRUE(unseen.empty()) << testing::PrintToString(unseen);
    DestroyWindow(dialog);
    PumpPending();
}

}  // namespace
}  // namespace quillon::test
