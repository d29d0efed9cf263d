/*
 * Keeps the list, selection and heights of a combo box window and answers the CB_ messages about
 * them. ComboProc passes list messages to ListMessage and height messages to ItemHeight; both work
 * on the ComboState of the window and call SyncState after changing it. The handlers here send the
 * parent only the focus notifications, so a selection set by message brings no CBN_SELCHANGE from
 * them.
 */
#include "platform/ui/ComboBox.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Gdi.h"

namespace {

struct Item {
    std::wstring text;
    LPARAM data = 0;
};

struct ComboState {
    std::vector<Item> items;
    // An index into items, or -1 for none; inserting and resetting must keep it so.
    int selected = -1;
    bool dropped = false;  // asked for by CB_SHOWDROPDOWN, or the list the person opened
    int fieldHeight = 0;   // of the selection field; 0 until set or first asked for
    int itemHeight = 0;    // of a list item; likewise
};

ComboState& StateOf(HWND hwnd) { return quillon::ui::detail::ControlState<ComboState>(hwnd); }

// WPARAM is unsigned, so -1 arrives as a huge value and this one comparison refuses it too.
bool Valid(const ComboState& state, WPARAM index) { return index < state.items.size(); }

// An index of -1 or past the end appends. Null text is refused before the list changes.
LRESULT Insert(HWND hwnd, WPARAM where, LPARAM text)
{
    ComboState& state = StateOf(hwnd);
    if (!text) return CB_ERR;
    size_t index = where == static_cast<WPARAM>(-1) || where > state.items.size() ? state.items.size() : where;
    state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(index), {reinterpret_cast<LPCWSTR>(text), 0});
    // Keeps the same item selected. With item 1 selected, an insert at 0 moves the selection to 2,
    // while an insert at 2 leaves it at 1. A selection of -1 is below every index and stays.
    if (state.selected >= static_cast<int>(index)) ++state.selected;
    quillon::ui::detail::SyncState(hwnd);
    return static_cast<LRESULT>(index);
}

LRESULT ListMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ComboState& state = StateOf(hwnd);
    switch (message) {
    case CB_GETCOUNT: return static_cast<LRESULT>(state.items.size());
    case CB_GETCURSEL: return state.selected;
    case CB_ADDSTRING: return Insert(hwnd, static_cast<WPARAM>(-1), lParam);
    case CB_INSERTSTRING: return Insert(hwnd, wParam, lParam);
    case CB_GETLBTEXTLEN: return Valid(state, wParam) ? static_cast<LRESULT>(state.items[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (!Valid(state, wParam) || !lParam) return CB_ERR;
        const std::wstring& text = state.items[wParam].text;
        // The message carries no buffer size: the caller must have room for CB_GETLBTEXTLEN's
        // answer plus one character. copy writes no NUL, so the next line adds it.
        text.copy(reinterpret_cast<LPWSTR>(lParam), text.size());
        reinterpret_cast<LPWSTR>(lParam)[text.size()] = L'\0';
        return static_cast<LRESULT>(text.size());
    }
    // An item whose value is -1 reads the same as CB_ERR.
    case CB_GETITEMDATA: return Valid(state, wParam) ? state.items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
        if (!Valid(state, wParam)) return CB_ERR;
        state.items[wParam].data = lParam;
        return TRUE;
    case CB_GETDROPPEDSTATE: return state.dropped;
    case CB_SHOWDROPDOWN:
        state.dropped = wParam != 0;
        quillon::ui::detail::SyncState(hwnd);
        return TRUE;
    case CB_SETCURSEL:
        // An index outside the list clears the selection and reports it as an error.
        state.selected = Valid(state, wParam) ? static_cast<int>(wParam) : -1;
        quillon::ui::detail::SyncState(hwnd);
        // Clearing the selection with -1 also answers CB_ERR, though it did what was asked.
        return state.selected < 0 ? CB_ERR : state.selected;
    // Anything ComboProc routes here without a case above empties the list, so a new message needs
    // its own case as well as its entry in ComboProc. The heights survive a reset.
    default:  // CB_RESETCONTENT
        state.items.clear();
        state.selected = -1;
        quillon::ui::detail::SyncState(hwnd);
        return TRUE;
    }
}

// The heights follow the window's font until the caller sets them: an item is one line of it,
// the selection field a little more.
void MeasureHeights(HWND hwnd, ComboState& state)
{
    // 0 marks a height still to be filled in; others are left as they are.
    if (state.itemHeight && state.fieldHeight) return;
    HDC dc = GetDC(hwnd);
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics;
    // A font line of 16 gives items of 16 and a field of 18; if the metrics fail, 13 and 15.
    int line = GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 13;
    // The font must be out of the device context before that is released.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    if (!state.itemHeight) state.itemHeight = line;
    if (!state.fieldHeight) state.fieldHeight = line + 2;
}

// All items share one height, so the index only tells the field (-1) from the list.
LRESULT ItemHeight(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ComboState& state = StateOf(hwnd);
    auto index = static_cast<LONG_PTR>(wParam);
    // An index equal to the item count passes, so that 0 works on an empty list.
    if (index != -1 && (index < 0 || static_cast<size_t>(index) > state.items.size())) return CB_ERR;
    // Comes first so that a query never answers 0, and so that the height set below is not
    // measured over.
    MeasureHeights(hwnd, state);
    int& height = index == -1 ? state.fieldHeight : state.itemHeight;
    if (message == CB_GETITEMHEIGHT) return height;
    if (lParam < 1 || lParam > 255) return CB_ERR;
    height = static_cast<int>(lParam);
    quillon::ui::detail::SyncState(hwnd);
    return 0;
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    quillon::ui::detail::KeepControlState<ComboState>(hwnd, message);
    switch (message) {
    // Makes HandleDialogKey leave the arrow keys to the combo box instead of moving the focus
    // within the group.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_GETLBTEXTLEN:
    case CB_GETLBTEXT:
    case CB_GETITEMDATA:
    case CB_SETITEMDATA:
    case CB_SETCURSEL:
    case CB_GETDROPPEDSTATE:
    case CB_SHOWDROPDOWN:
    case CB_RESETCONTENT: return ListMessage(hwnd, message, wParam, lParam);
    case CB_GETITEMHEIGHT:
    case CB_SETITEMHEIGHT: return ItemHeight(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
        quillon::ui::detail::NotifyCommand(hwnd, CBN_SETFOCUS);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KILLFOCUS:
        quillon::ui::detail::NotifyCommand(hwnd, CBN_KILLFOCUS);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterComboBoxClass()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterControlClass(WC_COMBOBOX, ComboProc, COLOR_WINDOW, 8); });
}

}  // namespace quillon::ui::detail
