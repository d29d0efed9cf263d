// Per-thread message queues and windows: window classes with procedures, windows owned by the
// thread that creates them, posted and sent messages, the message loop, window timers and the
// wait that wakes for messages.
//
// Every thread has a queue. Sent messages from other threads are handled inside GetMessage,
// PeekMessage and the waits that serve the queue; posted messages come out of GetMessage and
// PeekMessage in the order they were posted, then WM_QUIT, then due WM_TIMER messages.
// A window's procedure runs only on the thread that created the window.
#pragma once

#include "platform/win32/Win32Types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_MOUSELAST = 0x020D;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Wake masks of MsgWaitForMultipleObjects.
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
// PeekMessage's kinds of messages (its remove flags' high word): with any of them, only messages
// of those kinds are taken; without, every kind. Sent messages are always delivered.
constexpr UINT PM_QS_INPUT = QS_INPUT << 16;
constexpr UINT PM_QS_POSTMESSAGE = (QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16;
constexpr UINT PM_QS_PAINT = QS_PAINT << 16;
constexpr UINT PM_QS_SENDMESSAGE = QS_SENDMESSAGE << 16;

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
// Not a Win32 index: the slot where the template-library layer (platform/atl) binds its C++
// objects to a window, so that GWLP_USERDATA and the class's extra bytes stay the window's own.
constexpr int GWLP_WINDOWOBJECTS = -64;
// Non-negative indexes address the class's extra window bytes (cbWndExtra) in steps of LONG_PTR.

// The styles that creation and destruction look at; the user-interface layer has the rest.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;

inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3));

struct WNDCLASSEXW {
    UINT cbSize = sizeof(WNDCLASSEXW);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

struct WNDCLASSW {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
};

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCTW {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCWSTR lpszName = nullptr;
    LPCWSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// WH_GETMESSAGE hooks see every message that GetMessage or PeekMessage returns on their thread
// (and each posted window message that a modal wait dispatches) before it is used; they may change
// it, or blank it out as WM_NULL. wParam is PM_REMOVE or PM_NOREMOVE, lParam the MSG*.
struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
constexpr int WH_GETMESSAGE = 3;
constexpr int HC_ACTION = 0;
// Only thread hooks of the calling thread (threadId 0 or its own id); null with
// ERROR_INVALID_PARAMETER for another kind or another thread.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Inside a hook: the next hook of the chain being run (the handle is not needed); 0 at its end.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Time (tick count) and cursor position (x in the low, y in the high 16 bits, screen coordinates)
// of the message that GetMessage or PeekMessage returned last on this thread.
DWORD GetMessagePos();
LONG GetMessageTime();

// A class name may also be given as an atom: MAKEINTATOM(atom).
inline LPCWSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(atom)); }

// Window classes are process-wide; names compare without case. 0 on failure (an existing name
// gives ERROR_CLASS_ALREADY_EXISTS).
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);

// Creates a window owned by the calling thread: WM_NCCREATE (FALSE refuses) and WM_CREATE
// (-1 refuses) are sent with the CREATESTRUCTW, then WM_SIZE and WM_MOVE, WM_PARENTNOTIFY to the
// parent of a child window, and WM_SHOWWINDOW for a WS_VISIBLE one. A child window (WS_CHILD)
// needs a parent of the same thread; its menu argument is its id. Without the user-interface
// layer no window is ever drawn.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only the owner thread may destroy a window. Its owned pop-up windows go first; then
// WM_PARENTNOTIFY to the parent of a child, WM_DESTROY to the window and then to its children from
// the top down, WM_NCDESTROY to the children first and the window last; then the handles are
// gone (their timers and waiting posted messages with them).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Calls the procedure for each window of the thread that lives when the call starts, until it
// answers FALSE; FALSE when the thread has no window.
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
// The owner thread's id; 0 for no window.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
// GWLP_USERDATA and GWLP_WNDPROC; the previous value is returned.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CLOSE destroys the window; WM_NCCREATE answers TRUE; WM_SETTEXT, WM_GETTEXT and
// WM_GETTEXTLENGTH keep the window's text; everything else goes to the user-interface layer when
// it runs, else answers 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A null window posts to the calling thread. FALSE for a window that no longer exists.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// On the owner thread the procedure is called at once; from another thread the message is queued
// to the owner and the caller waits for the result, serving its own sent messages (and, in a
// single-threaded apartment, its posted window messages and incoming calls) meanwhile. 0 when the
// window does not exist or its thread ends first.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Filter: window null = all messages of the thread, (HWND)-1 = thread messages only; a range of
// 0, 0 = every message. WM_QUIT passes every range. GetMessage: 0 for WM_QUIT, -1 for an
// invalid window, else a positive value.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);  // no keyboard translation here: FALSE
// Calls the procedure of the message's window (or the TIMERPROC of a WM_TIMER); a message for
// a window of another thread is not dispatched.
LRESULT DispatchMessageW(const MSG* msg);

// Window timers: a WM_TIMER for (window, id) comes out of the owner's queue when due; a null
// window gets a fresh id. Only the window's owner thread may set or kill its timers.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Waits like WaitForMultipleObjects and also ends, with WAIT_OBJECT_0 + count, while a message of
// the wake mask is waiting in the calling thread's queue (sent, posted or a due timer). With
// waitAll the objects end the wait when all are signalled, a message when it arrives.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);

// The names without the W.
inline ATOM RegisterClassEx(const WNDCLASSEXW* wc) { return RegisterClassExW(wc); }
inline ATOM RegisterClass(const WNDCLASSW* wc) { return RegisterClassW(wc); }
inline HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                           int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
inline LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
inline BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(hwnd, message, wParam, lParam);
}
inline BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostThreadMessageW(threadId, message, wParam, lParam);
}
inline LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(hwnd, message, wParam, lParam);
}
inline BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    return GetMessageW(msg, hwnd, filterMin, filterMax);
}
inline BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    return PeekMessageW(msg, hwnd, filterMin, filterMax, removeFlags);
}
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageW(msg); }
