// The user-interface thread: the one thread that runs the toolkit's application, shows windows
// and draws them. It is also an apartment thread with a message queue; its waits that serve the
// queue sleep in the toolkit's event dispatcher, so that the toolkit's events, the thread's
// messages and calls from other apartments are all served by one loop without polling.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Gdi.h"
#include "platform/win32/FileReplace.h"

namespace quillon::ui {

// Makes the calling thread the user-interface thread (the toolkit's application, the layer's
// window classes, the event pump). Starting it again on the same thread does nothing; false
// when another thread already is the user-interface thread or the toolkit cannot start (the
// reason is logged to stderr). The toolkit's platform comes from QT_QPA_PLATFORM ("offscreen"
// for tests).
bool StartUserInterface();
// Ends it on the same thread: every window of the thread must be gone.
void StopUserInterface();
bool IsUserInterfaceThread();

// Lets the toolkit handle what it has waiting (paint requests, input, window-system events)
// without waiting; the thread's messages are not touched.
void ProcessToolkitEvents();

// Runs the call on the user-interface thread from whichever loop serves it then: a wait of the
// layer, a modal dialog's loop, or the loop of one of the toolkit's own dialogs (a file or print
// dialog), which serves none of the thread's messages. Any thread; false (and the call dropped)
// when the user interface is not running.
bool CallFromEveryLoop(std::function<void()> call);
// Ends every modal loop open on the user-interface thread as its cancel would: a dialog or message
// box of the layer hears IDCANCEL as from Escape and ends with IDCANCEL when its procedure does not
// end it; the toolkit's dialogs are rejected and its popups (a menu, an open list) closed. From then
// on until the user interface stops, a modal loop about to open ends at once as cancelled, unseen.
void EndModalLoops();
bool ModalLoopsEnded();

// Whether the toolkit shows its windows on a screen of a window system; false on the offscreen
// platform, whose stand-in screen bounds no window (its windows are pictures).
bool ShowsOnScreen();

// A window class made from an existing class's information with a procedure of its own in
// front (a superclass) is shown as the existing class's windows are: a superclass of "Button"
// gets a push button's widget. Any thread; the classes are the process's.
void RegisterSuperclass(const std::wstring& className, const std::wstring& baseClassName);

// Living toolkit widgets behind windows.
std::size_t WidgetCount();

// Writes what the window shows (with its children) as a PNG file, as every file is written
// (ReplaceFileContents); false when the window has no widget (it was never shown) or the file
// cannot be written, and then `why` says why.
bool SaveWindowImage(HWND hwnd, const std::string& path, std::string& why);
bool SaveWindowImage(HWND hwnd, const std::string& path);
// The same into the file a walk found before (FindFileTarget, FileIn): written in its folder.
bool SaveWindowImage(HWND hwnd, const FileTarget& target, std::string& why);

// The title-bar buttons the window system is asked to show on a top-level window, as the style
// bits that ask for them: WS_SYSMENU (the window menu and close box), WS_MINIMIZEBOX and
// WS_MAXIMIZEBOX. 0 for a child or a window never shown.
DWORD TitleBarButtons(HWND hwnd);
// Whether the window system lets a person change a top-level window's size: true for one with a
// sizing border (WS_THICKFRAME), false for a dialog or message box, a child or a window never
// shown.
bool ResizableByWindowSystem(HWND hwnd);
// The top-level window the window system keeps this one over as its own (the owner's); null for
// a window without an owner or one never shown.
HWND TransientOwner(HWND hwnd);

// A text a window draws and the room it draws it in, in pixels of the layer's fonts: `needed` is
// the width the text takes (on one line; for a static that breaks lines, its widest word) and the
// height of its lines at the window's width; `room` the rectangle the window keeps for it.
struct ShownText {
    std::wstring text;
    SIZE needed{};
    SIZE room{};
    bool Whole() const { return needed.cx <= room.cx && needed.cy <= room.cy; }
};
// The texts a static, a button or a status bar's parts draw, as they are drawn now; none for a
// window of another kind, without a widget or without text.
std::vector<ShownText> ShownTexts(HWND hwnd);

// Input as a person gives it, for tests and demonstrations: the toolkit's events are made and
// delivered to the window's widget, from where they go the way of real input.
// A key with its character (0: none), Shift or Alt held; while a popup of the toolkit is open (a
// drop-down list), the key goes to it, as a person's does.
bool SimulateKey(HWND hwnd, int virtualKey, wchar_t character = 0, bool shift = false, bool alt = false);
bool SimulateClick(HWND hwnd, POINT clientPoint, bool right = false);
// A key as the window system delivers it to the top-level window the window belongs to: the
// toolkit hands it to the widget it keeps the keyboard on there (an open popup first), wherever
// that is, as a person's key. Shift, Control and Alt held as the flags say.
enum SimulatedModifier : unsigned { kShiftHeld = 1, kControlHeld = 2, kAltHeld = 4 };
bool SimulateWindowSystemKey(HWND hwnd, int virtualKey, wchar_t character = 0, unsigned modifiers = 0);
// The same key to the toolkit's own modal dialog open now (the print or the file dialog), which
// has no window of the layer; false when none is open.
bool SimulateToolkitDialogKey(int virtualKey, wchar_t character = 0, unsigned modifiers = 0);
// A left click as the window system delivers it: the toolkit moves the keyboard for it first, as
// for a person's click.
bool SimulateSystemClick(HWND hwnd, POINT clientPoint);
// A left double click: a click, then the second press as the window system tells it, and its end.
bool SimulateDoubleClick(HWND hwnd, POINT clientPoint);
// The mouse moved to the point of the window's client area, no button held.
bool SimulateMouseMove(HWND hwnd, POINT clientPoint);
// The mouse wheel turned over the point of the window's client area: `turn` in WHEEL_DELTA steps
// a notch, positive away from the person.
bool SimulateWheel(HWND hwnd, POINT clientPoint, int turn);
// The window system gives a top-level window a new size, as a window manager does when a person
// drags its border; false for a window without a widget or a child window.
bool SimulateWindowSystemResize(HWND hwnd, SIZE size);
// The window system asks a top-level window to close, as its close box does, and a window
// manager's Alt+F4; false for a window without a widget or a child window.
bool SimulateWindowSystemClose(HWND hwnd);

}  // namespace quillon::ui
