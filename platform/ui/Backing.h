// What the window calls ask of the toolkit side (platform/ui/qt): the widget that mirrors a
// window follows its geometry, visibility, enabled state, z-order and focus. Internal to the
// user-interface layer; every function is called on the window's own thread, without the kernel
// lock, and does nothing for a window without a widget unless it says otherwise.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Gdi.h"
#include "platform/ui/WinUser.h"

namespace quillon::ui::detail {

// The calling thread is the user-interface thread.
bool OnUserInterfaceThread();
// Makes the widget (and those of the parents) when the window is shown, then shows or hides it;
// false when the window may not be shown on this thread (last error set).
bool SyncVisibility(HWND hwnd);
void SyncGeometry(HWND hwnd);
// The enabled state and what the window's style says of its widget (a default button, a
// read-only edit).
void SyncState(HWND hwnd);
void SyncZOrder(HWND hwnd);
void SyncFocus(HWND hwnd);
// Asks for a paint of the rectangle (null: all); `now` paints before returning.
void RequestPaint(HWND hwnd, const RECT* rect, bool erase, bool now);
// The focus window of the calling thread is gone or changes: the thread's record of it.
HWND& FocusWindow();
// The focus window is being destroyed, or greyed or hidden (with the windows inside it): the
// thread has none until the keyboard is handed on to a window around it that takes keys.
void FocusWindowDestroyed(HWND hwnd);
void FocusWindowLost(HWND hwnd);
// A modal dialog has closed: the keyboard goes back to the window it was taken from, as the
// window system gives it back with the owner's activation, where that window still takes keys.
void GiveKeyboardBack(HWND before);
// The window LockWindowUpdate holds, or null.
HWND& LockedWindow();
HWND& ActiveWindow();

}  // namespace quillon::ui::detail

namespace quillon::ui::detail {

// The layer's own window classes: the dialog class and the standard controls.
void RegisterDialogClasses();
// Ends the modal loop of every dialog of the layer that runs one, as its cancel would
// (quillon::ui::EndModalLoops).
void EndModalDialogs();
void RegisterStandardClasses();
// A control's window class, once per process: its background is a system colour index (or
// kNoBackground: the control erases nothing) and its window keeps its values in `extraBytes` of
// window-long slots.
constexpr int kNoBackground = -1;
void RegisterControlClass(const wchar_t* name, WNDPROC proc, int background, int extraBytes = 0);
// WM_PAINT and WM_PRINTCLIENT of a control that draws itself: `draw` paints the client area on
// the device context; false for any other message.
bool PaintControl(HWND hwnd, UINT message, WPARAM wParam, void (*draw)(HWND, HDC));

// A control whose values do not fit window longs keeps them in a record of its own in its first
// window-long slot, made with the window and deleted with it; call first for every message.
template <class State>
void KeepControlState(HWND hwnd, UINT message)
{
    if (message == WM_NCCREATE) SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new State));
    if (message != WM_NCDESTROY) return;
    delete reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
    SetWindowLongPtrW(hwnd, 0, 0);
}
template <class State>
State& ControlState(HWND hwnd)
{
    return *reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
}
// WM_COMMAND with the notification code from the control to its parent.
void NotifyCommand(HWND hwnd, WORD code);

}  // namespace quillon::ui::detail

namespace quillon::ui::detail {

// The file of the module's resource `name` (an id) for an image of the type (IMAGE_ICON,
// IMAGE_CURSOR, IMAGE_BITMAP), as LoadImageW describes it; empty when there is none.
std::wstring ResourceFile(HINSTANCE instance, LPCWSTR name, UINT type);

// The toolkit's clipboard text (none when it holds no text); false off the user-interface thread,
// where the clipboard keeps its own.
bool ToolkitClipboardText(std::optional<std::wstring>* text);
bool SetToolkitClipboardText(const std::optional<std::wstring>& text);

// WM_NOTIFY to the parent: the record's header is filled with the control and its id and the
// code; the parent's answer (0 without a parent).
LRESULT SendNotify(HWND hwnd, UINT code, NMHDR* record);

}  // namespace quillon::ui::detail
