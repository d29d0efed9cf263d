/*
 * Shows a modal message box built as a dialog template in memory. The type bits choose the
 * buttons, the texts are measured, and a static text is laid out above a centred row of buttons in
 * dialog units. The dialog then runs with MessageBoxProc, which centres it over its owner and ends
 * it with the id of the clicked button. That id travels back through EndDialog as the answer of
 * MessageBoxW. Measuring has to come before layout, because the box's size is derived from the
 * texts.
 */
#include <algorithm>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/UiLanguage.h"
#include "platform/ui/UserInterface.h"

namespace {

// The id is both the button's control id and the value MessageBoxW returns for it.
struct Answer {
    int id;
    std::wstring text;
};

// The buttons in the layer's language, named as the platform's own boxes name them.
std::vector<Answer> AnswersOf(UINT type)
{
    using quillon::ui::LayerText;
    using quillon::ui::TextOf;
    const Answer ok{IDOK, TextOf(LayerText::Ok)};
    const Answer cancel{IDCANCEL, TextOf(LayerText::Cancel)};
    const Answer yes{IDYES, TextOf(LayerText::Yes)};
    const Answer no{IDNO, TextOf(LayerText::No)};
    const Answer retry{IDRETRY, TextOf(LayerText::Retry)};
    // The mask drops the icon and default-button bits. An unknown type falls back to a lone OK, so
    // the list is never empty; the default index later relies on that.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, TextOf(LayerText::Abort)}, retry, {IDIGNORE, TextOf(LayerText::Ignore)}};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    default: return {ok};
    }
}

// The text's size in dialog units of the message box font, drawn with the format's flags.
SIZE TextUnits(LPCWSTR text, UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ previous = SelectObject(dc, font);
    RECT r{0, 0, 400, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | format);
    // A font must be out of the device context before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    LONG base = GetDialogBaseUnits();
    // At least 1, as both values are divisors below.
    int cx = std::max<int>(LOWORD(static_cast<DWORD>(base)), 1);
    int cy = std::max<int>(HIWORD(static_cast<DWORD>(base)), 1);
    // A dialog unit is a quarter of the base width and an eighth of the base height. Both
    // divisions round up and then add a little slack: with a base of 8 by 16, 100 by 26 pixels
    // give 50 + 2 = 52 and 13 + 1 = 14 units.
    return SIZE{(r.right * 4 + cx - 1) / cx + 2, (r.bottom * 8 + cy - 1) / cy + 1};
}

// A message box stands over the middle of the window it belongs to.
void CentreOnOwner(HWND box)
{
    HWND owner = GetWindow(box, GW_OWNER);
    // The owner given may be a child control; the box is centred over its top-level window.
    if (HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr) owner = root;
    RECT area{};
    RECT own{};
    if (!owner || !GetWindowRect(owner, &area) || !GetWindowRect(box, &own)) return;
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    SetWindowPos(box, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        CentreOnOwner(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED) {
        int id = LOWORD(static_cast<DWORD>(wParam));
        // Escape and the close box answer cancel only where the box offers it.
        if (id == IDCANCEL && !GetDlgItem(dialog, IDCANCEL)) {
            // Escape in a box with only OK answers IDOK. Yes/No and Abort/Retry/Ignore swallow it,
            // so a button has to be chosen.
            if (GetDlgItem(dialog, IDOK) && !GetDlgItem(dialog, IDNO)) EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (GetDlgItem(dialog, id)) EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    if (!quillon::ui::IsUserInterfaceThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    constexpr short kButtonHeight = 14;
    constexpr short kGap = 7;
    std::vector<Answer> answers = AnswersOf(type);
    // The buttons are as wide as the widest of their texts needs, at least as the platform's.
    short buttonWidth = 50;
    for (const Answer& answer : answers)
        buttonWidth = static_cast<short>(
            std::max<LONG>(buttonWidth, TextUnits(answer.text.c_str(), DT_SINGLELINE).cx + 2 * kGap));
    SIZE textSize = TextUnits(text ? text : L"");
    // Four units lie between buttons and none after the last: two buttons of 50 take 2 * 54 - 4 =
    // 104.
    short buttonsWidth = static_cast<short>(answers.size() * (buttonWidth + 4) - 4);
    short width = static_cast<short>(std::max<LONG>(textSize.cx, buttonsWidth) + 2 * kGap);
    short buttonsTop = static_cast<short>(kGap + textSize.cy + kGap);

    DialogTemplate box;
    box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    box.cx = width;
    box.cy = static_cast<short>(buttonsTop + kButtonHeight + kGap);
    box.title = caption ? caption : quillon::ui::TextOf(quillon::ui::LayerText::ErrorCaption);
    // SS_NOPREFIX matches the DT_NOPREFIX used in measuring, so an ampersand takes the same room
    // in both.
    box.items.push_back({WC_STATIC, text ? text : L"", IDC_STATIC, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0, kGap, kGap,
                         static_cast<short>(textSize.cx), static_cast<short>(textSize.cy)});
    // MB_DEFBUTTON2 is 0x100 and so gives index 1. An index past the last button is held to the
    // last one.
    size_t defaultIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, answers.size() - 1);
    short x = static_cast<short>((width - buttonsWidth) / 2);
    for (size_t i = 0; i < answers.size(); ++i) {
        DWORD style = WS_VISIBLE | WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        box.items.push_back(
            {WC_BUTTON, answers[i].text, answers[i].id, style, 0, x, buttonsTop, buttonWidth, kButtonHeight});
        // Places are fixed here, before the rotation below, so that changes the tab order and not
        // the order on screen.
        x = static_cast<short>(x + buttonWidth + 4);
    }
    // The default button goes first in the tab order, so that it has the focus when the box opens.
    std::rotate(box.items.begin() + 1, box.items.begin() + 1 + static_cast<long>(defaultIndex), box.items.end());
    return static_cast<int>(DialogBoxIndirectParamW(nullptr, &box, owner, MessageBoxProc, 0));
}
