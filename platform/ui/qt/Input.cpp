// Input: the toolkit's mouse and keyboard events on a window's widget become window messages
// posted to the thread's queue (so that WH_GETMESSAGE hooks see them before the window does);
// a control's widget gets them back from the default window procedure. Focus is the layer's own
// state; the toolkit's focus follows it.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UserInterface.h"
#include "platform/ui/qt/QtBacking.h"
#include "platform/win32/MessageQueue.h"

namespace quillon::ui::qt {
namespace {

struct KeyMapping {
    int qtKey;
    int virtualKey;
};
const KeyMapping kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},     {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},   {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},   {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};

int VirtualKeyOf(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyMapping& mapping : kKeys)
        if (mapping.qtKey == qtKey) return mapping.virtualKey;
    return 0;
}

int QtKeyOf(int virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return Qt::Key_F1 + (virtualKey - VK_F1);
    for (const KeyMapping& mapping : kKeys)
        if (mapping.virtualKey == virtualKey) return mapping.qtKey;
    return Qt::Key_unknown;
}

using KeyStates = std::array<bool, 256>;
KeyStates keyDown{};      // as the toolkit's events left it
KeyStates messageKeys{};  // as of the input message taken from the queue last: what GetKeyState says
// The key state that came with each input message posted and not yet taken, oldest first.
struct PostedInput {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    KeyStates keys;
    bool atFocus;  // a key posted to the window that had the keyboard then
};
std::deque<PostedInput> posted;
// The window the last key taken went to: its character follows it.
HWND keyWent = nullptr;
POINT cursor;
HWND cursorWindow = nullptr;  // the window whose WM_SETCURSOR runs: SetCursor shapes its widget
bool replaying = false;       // input handed back to a control's widget passes the filter
QWidget* replayedTo = nullptr;  // the widget a key is handed back to, while it is
bool syncingFocus = false;    // the toolkit's focus follows the layer's: not a change of its own
// A click moves the keyboard only to a window that takes the click: the toolkit gives it to the
// nearest enabled window around a greyed one before the click arrives, and the click on the greyed
// window then gives it back to the window that had it (a method's page keeps the keyboard when
// the greyed tree beside it is clicked).
struct ClickFocus {
    QPointer<QWidget> taker;
    HWND before = nullptr;
};
ClickFocus clickFocus;

// The modifiers of the message being handled, for the events replayed to a control.
Qt::KeyboardModifiers Modifiers()
{
    Qt::KeyboardModifiers modifiers;
    if (messageKeys[VK_SHIFT]) modifiers |= Qt::ShiftModifier;
    if (messageKeys[VK_CONTROL]) modifiers |= Qt::ControlModifier;
    if (messageKeys[VK_MENU]) modifiers |= Qt::AltModifier;
    return modifiers;
}

void NoteModifiers(Qt::KeyboardModifiers modifiers)
{
    keyDown[VK_SHIFT] = (modifiers & Qt::ShiftModifier) != 0;
    keyDown[VK_CONTROL] = (modifiers & Qt::ControlModifier) != 0;
    keyDown[VK_MENU] = (modifiers & Qt::AltModifier) != 0;
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(win32::KernelLock());
        if (!win32::PostInputLocked(hwnd, message, wParam, lParam, cursor)) return;
    }
    const bool key = message >= WM_KEYFIRST && message <= WM_KEYLAST;
    posted.push_back(PostedInput{hwnd, message, wParam, lParam, keyDown, key && hwnd == GetFocus()});
    if (posted.size() > 1024) posted.pop_front();  // taken by someone else's filter: not kept for ever
}

// A key typed at the window that had the keyboard goes to the window that has it as the key is
// taken, as the window system's keys do: keys typed ahead of a slow window, all posted to the
// window that had the keyboard as they came, follow the keys before them that moved it (Tab into a
// view, a tree's line that shows another view). A character goes where its key went.
void ToTheKeyboard(MSG& msg)
{
    const bool character = msg.message == WM_CHAR;
    const HWND now = character && keyWent && IsWindow(keyWent) ? keyWent : GetFocus();
    if (now && now != msg.hwnd && GetAncestor(now, GA_ROOT) == GetAncestor(msg.hwnd, GA_ROOT)) msg.hwnd = now;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

bool ToToolkitDialog(MSG& msg);

// The input message is in hand: its key state becomes the one reported, and a key the window
// that has the keyboard, or the toolkit's dialog that has it now. Messages before it that no one
// took (a hook blanked them) are passed over; the keys before a mouse message stay, as a wait
// that drops the mouse leaves the keys in the queue for later.
void Taken(MSG& msg)
{
    if (!IsUserInterfaceThread()) return;
    auto it = std::find_if(posted.begin(), posted.end(), [&](const PostedInput& p) {
        return p.hwnd == msg.hwnd && p.message == msg.message && p.wParam == msg.wParam && p.lParam == msg.lParam;
    });
    if (it == posted.end()) return;
    messageKeys = it->keys;
    const bool atFocus = it->atFocus;
    if (IsKeyMessage(msg.message))
        posted.erase(posted.begin(), it + 1);
    else
        posted.erase(
            std::remove_if(posted.begin(), it + 1, [](const PostedInput& p) { return !IsKeyMessage(p.message); }),
            it + 1);
    if (IsKeyMessage(msg.message) && ToToolkitDialog(msg)) return;
    if (atFocus) ToTheKeyboard(msg);
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) keyWent = msg.hwnd;
}

// The characters that WM_CHAR carries: printable text and the control keys a dialog reads.
bool IsTyped(const QString& text)
{
    if (text.size() != 1) return !text.isEmpty();
    QChar c = text.at(0);
    return c.isPrint() || c == u'\r' || c == u'\t' || c == u'\x1b' || c == u'\b';
}

// The window a key the toolkit brought to a greyed widget is for: the focus window, as the window
// system's keys are; with none, the top-level window the key came to, whose keys the frame
// handles.
HWND KeyTarget(HWND hwnd)
{
    const HWND focus = GetFocus();
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    if (!focus) return root ? root : hwnd;
    return GetAncestor(focus, GA_ROOT) == root ? focus : hwnd;
}

// The top-level window each key went down in, while it is down; none when its press went to a
// window that is not the layer's (a toolkit's dialog).
std::array<HWND, 256> pressedIn{};

// A key is the window's where it went down: its release in another top-level window (the one a
// dialog closed by the press gives the keyboard back to) is not handed on, as a key pressed to
// close a dialog must reach nothing behind it. The controls act on the release of Enter, and would
// act on a key that was never pressed at them.
bool ReleasedWherePressed(HWND hwnd, int vk, bool press)
{
    if (!vk) return true;
    HWND& went = pressedIn[static_cast<size_t>(vk)];
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    if (press) {
        went = root;
        return true;
    }
    return std::exchange(went, nullptr) == root;
}

bool PostKey(HWND hwnd, QKeyEvent* event)
{
    int vk = VirtualKeyOf(event->key());
    bool press = event->type() == QEvent::KeyPress;
    NoteModifiers(event->modifiers());
    if (vk) keyDown[static_cast<size_t>(vk)] = press;
    if (!ReleasedWherePressed(hwnd, vk, press)) return true;
    LPARAM flags = 1 | (press ? 0 : (LPARAM{3} << 30));
    if (vk) Post(hwnd, press ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), flags);
    if (press && IsTyped(event->text()))
        for (QChar c : event->text()) Post(hwnd, WM_CHAR, c.unicode(), flags);
    return true;
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    bool right = button == Qt::RightButton;
    bool middle = button == Qt::MiddleButton;
    switch (type) {
    case QEvent::MouseButtonPress: return right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease: return right ? WM_RBUTTONUP : middle ? WM_MBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick: return right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    default: return WM_MOUSEMOVE;
    }
}

bool PostMouse(HWND hwnd, QMouseEvent* event)
{
    QPoint local = event->position().toPoint();
    // In the layer's screen coordinates, so that ScreenToClient of GetCursorPos or GetMessagePos
    // gives back the point in the window (the toolkit's may add a window frame's margin).
    POINT screen{local.x(), local.y()};
    ClientToScreen(hwnd, &screen);
    cursor = screen;
    NoteModifiers(event->modifiers());
    keyDown[VK_LBUTTON] = (event->buttons() & Qt::LeftButton) != 0;
    keyDown[VK_RBUTTON] = (event->buttons() & Qt::RightButton) != 0;
    UINT message = MouseMessage(event->type(), event->button());
    if (message == WM_MOUSEMOVE) {
        HWND outer = std::exchange(cursorWindow, hwnd);
        SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        cursorWindow = outer;
    }
    Post(hwnd, message, MouseKeys(event->buttons(), event->modifiers()),
         MAKELPARAM(static_cast<WORD>(local.x()), static_cast<WORD>(local.y())));
    return true;
}

// The wheel turned over a window: WM_MOUSEWHEEL with the turn (WHEEL_DELTA a notch, up
// positive) and the cursor's screen point, for the window under the cursor; one that does not
// scroll hands it to its parent. The toolkit's own controls take the wheel themselves and pass
// what they do not use on to the window they stand in, whose widget hears it next.
bool PostWheel(HWND hwnd, QWheelEvent* event)
{
    Backing* backing = BackingOf(hwnd);
    const int turn = event->angleDelta().y();
    if (!backing || backing->native || turn == 0) return false;
    QPoint local = event->position().toPoint();
    POINT screen{local.x(), local.y()};
    ClientToScreen(hwnd, &screen);
    cursor = screen;
    NoteModifiers(event->modifiers());
    const auto keys = static_cast<WORD>(MouseKeys(event->buttons(), event->modifiers()));
    Post(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(std::clamp(turn, -32768, 32767))),
         MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    return true;
}

bool IsKey(QEvent::Type type) { return type == QEvent::KeyPress || type == QEvent::KeyRelease; }

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

void GiveBackClickFocus(QWidget* pressed)
{
    const ClickFocus taken = std::exchange(clickFocus, {});
    if (taken.taker && taken.taker != pressed && taken.taker->isAncestorOf(pressed) && taken.before &&
        IsWindow(taken.before))
        SetFocus(taken.before);
}

bool IsChainReason(Qt::FocusReason reason) { return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason; }

class InputFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        HWND hwnd = WindowOfWidget(widget);
        // A key the window's control leaves is not the windows' around it, as the window system
        // gives an unused key to no parent: the toolkit would hand it up to them (and one of them
        // move the keyboard on its own).
        if (hwnd && replaying && replayedTo && watched != replayedTo && IsKey(event->type())) return true;
        if (!hwnd || replaying) return false;
        // A disabled window (or one in a disabled window) hears no input, as the window system's
        // do not: the toolkit hands its filters a click on a greyed widget all the same.
        if (!widget->isEnabled() && IsInput(event->type())) {
            // The toolkit may keep its keyboard on a widget greyed while the layer gave the focus
            // to none: the key is the layer's focus window's, or the top-level window's.
            if (IsKey(event->type()) && KeyTarget(hwnd) != hwnd)
                return PostKey(KeyTarget(hwnd), static_cast<QKeyEvent*>(event));
            if (event->type() == QEvent::MouseButtonPress) GiveBackClickFocus(widget);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) clickFocus = {};
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return PostKey(hwnd, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return PostMouse(hwnd, static_cast<QMouseEvent*>(event));
        case QEvent::Wheel: return PostWheel(hwnd, static_cast<QWheelEvent*>(event));
        case QEvent::FocusIn:
            clickFocus = {};
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) clickFocus = {widget, GetFocus()};
            // The toolkit's own focus chain (it hands the keyboard on when the widget that has it is
            // hidden or greyed) moves nothing: the layer's tab keys and its focus rules do.
            if (!syncingFocus && !IsChainReason(static_cast<QFocusEvent*>(event)->reason()) && GetFocus() != hwnd)
                SetFocus(hwnd);
            return false;
        default: return false;
        }
    }
};

InputFilter& Filter()
{
    static auto& filter = quillon::ProcessLifetime<InputFilter>("the toolkit may still deliver events to it at exit");
    return filter;
}

// The layer's focus window keeps the toolkit's keyboard after a key its control took: a control
// of the toolkit moves it on its own for some keys (a button for the arrow keys), which would
// leave the keys after it at a window the layer does not have the focus on.
void KeepToolkitFocus()
{
    const HWND focus = GetFocus();
    Backing* backing = focus ? BackingOf(focus) : nullptr;
    if (!backing || !backing->widget) return;
    const QWidget* held = backing->widget->window()->focusWidget();
    if (held && held != backing->widget && !backing->widget->isAncestorOf(held)) detail::SyncFocus(focus);
}

void Deliver(QWidget* widget, QEvent& event)
{
    bool outer = std::exchange(replaying, true);
    const bool key = IsKey(event.type());
    QWidget* outerTarget = key ? std::exchange(replayedTo, widget) : replayedTo;
    QCoreApplication::sendEvent(widget, &event);
    replayedTo = outerTarget;
    replaying = outer;
    if (key && !replaying) KeepToolkitFocus();
}

Qt::MouseButton ButtonOf(UINT message)
{
    switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return Qt::RightButton;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return Qt::MiddleButton;
    case WM_MOUSEMOVE: return Qt::NoButton;
    default: return Qt::LeftButton;
    }
}

QEvent::Type MouseTypeOf(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return QEvent::MouseButtonPress;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return QEvent::MouseButtonRelease;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: return QEvent::MouseButtonDblClick;
    default: return QEvent::MouseMove;
    }
}

Qt::MouseButtons ButtonsOf(WPARAM keys)
{
    Qt::MouseButtons buttons;
    if (keys & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (keys & MK_RBUTTON) buttons |= Qt::RightButton;
    if (keys & MK_MBUTTON) buttons |= Qt::MiddleButton;
    return buttons;
}

}  // namespace

bool ReplayingInput() { return replaying; }

void InstallInputFilter(QWidget* widget)
{
    static const bool observing = [] {
        win32::SetInputObserver(Taken);
        return true;
    }();
    (void)observing;
    widget->installEventFilter(&Filter());
    // Every window hears the mouse move over it, a button held or not, as the platform's windows
    // do: the toolkit drops moves without a button at widgets that do not track the mouse, and
    // the tooltips of the standard controls (a label, an edit) would never hear of them.
    widget->setMouseTracking(true);
}

bool ReplayInput(Backing& backing, UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = backing.widget;
    if (!widget) return false;
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        QKeyEvent event(message == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease,
                        QtKeyOf(static_cast<int>(wParam)), Modifiers());
        Deliver(widget, event);
        return true;
    }
    if (message == WM_CHAR) {
        QKeyEvent event(QEvent::KeyPress, 0, Modifiers(), QString(QChar(static_cast<char16_t>(wParam))));
        Deliver(widget, event);
        return true;
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL) {
        QPointF local(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                      static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam))));
        Qt::MouseButton button = ButtonOf(message);
        Qt::MouseButtons buttons = ButtonsOf(wParam);
        if (MouseTypeOf(message) == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
        QMouseEvent event(MouseTypeOf(message), local, widget->mapToGlobal(local), button, buttons, Modifiers());
        Deliver(widget, event);
        return true;
    }
    return false;
}

void ShowCursorShape(int shape)
{
    Backing* backing = BackingOf(cursorWindow);
    if (backing && backing->widget) backing->widget->setCursor(static_cast<Qt::CursorShape>(shape));
}

}  // namespace quillon::ui::qt

namespace quillon::ui::detail {

HWND& FocusWindow()
{
    thread_local HWND focus = nullptr;
    return focus;
}

namespace {

// A window a key can reach: shown and enabled, and so every window around it.
bool TakesKeys(HWND window)
{
    if (!IsWindowVisible(window)) return false;
    for (; window; window = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr)
        if (!IsWindowEnabled(window)) return false;
    return true;
}

// Once the work that took the keyboard away is done (a pane that greys or makes its buttons anew,
// say), the keyboard goes to the first tab stop of the nearest of the windows that takes keys and
// shows one, unless something has taken it meanwhile: a key typed then reaches a window that shows
// the keyboard, never nowhere.
void HandFocusOnLater(std::vector<HWND> around)
{
    if (around.empty()) return;
    CallFromEveryLoop([around = std::move(around)] {
        if (GetFocus()) return;
        for (HWND window : around) {
            if (!TakesKeys(window)) continue;
            if (HWND stop = GetNextDlgTabItem(window, nullptr, FALSE)) {
                FocusTabStop(stop);
                return;
            }
        }
    });
}

HWND ParentOf(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr; }

}  // namespace

// A question or notice ends with the keys where the person left them: a key after it goes on in
// that field or list, never to a window the dialog's close happened to leave it in (the function
// list, the first pane). An edit keeps its text, caret and selection, as the platform's modal
// dialogs leave them: what was typed before the dialog is not sent yet, and the keys after it go
// on with it.
void GiveKeyboardBack(HWND before)
{
    if (!before || !IsWindow(before)) return;
    if (GetFocus() == before) {
        SyncFocus(before);
        return;
    }
    if (TakesKeys(before)) SetFocus(before);
}

// A focus window destroyed hands the keyboard to the windows around it, out to its top-level one.
void FocusWindowDestroyed(HWND hwnd)
{
    FocusWindow() = nullptr;
    std::vector<HWND> around;
    for (HWND window = ParentOf(hwnd); window; window = ParentOf(window)) around.push_back(window);
    HandFocusOnLater(std::move(around));
}

// A focus window greyed or hidden in a dialog hands it to the dialog's first stop, so that the
// keyboard stays where the person works (Apply greyed once applied). Elsewhere its owner says
// where it goes (a tree greyed while its control works gives it back when it is enabled again),
// and a window greyed around it (a control held while the window ends its work) keeps it from the
// windows inside.
void FocusWindowLost(HWND hwnd)
{
    SetFocus(nullptr);
    const HWND pane = ParentOf(hwnd);
    wchar_t name[16] = {};
    if (pane && GetClassNameW(pane, name, 16) && std::wstring_view(name) == WC_DIALOG) HandFocusOnLater({pane});
}

HWND& LockedWindow()
{
    thread_local HWND locked = nullptr;
    return locked;
}

HWND& ActiveWindow()
{
    thread_local HWND active = nullptr;
    return active;
}

void SyncFocus(HWND hwnd)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return;
    qt::syncingFocus = true;
    backing->widget->setFocus(Qt::OtherFocusReason);
    qt::syncingFocus = false;
}

}  // namespace quillon::ui::detail

namespace quillon::ui {

namespace {

// Where the toolkit sends a person's key: an open popup (a drop-down list) has the keyboard
// before the window under it.
QWidget* KeyReceiver(QWidget* widget)
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup || popup == widget || popup->isAncestorOf(widget)) return widget;
    return popup->focusWidget() ? popup->focusWidget() : popup;
}

}  // namespace

bool SimulateKey(HWND hwnd, int virtualKey, wchar_t character, bool shift, bool alt)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return false;
    Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    if (alt) modifiers |= Qt::AltModifier;
    int key = virtualKey == VK_TAB && shift ? Qt::Key_Backtab : qt::QtKeyOf(virtualKey);
    QString text = character ? QString(QChar(static_cast<char16_t>(character))) : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(KeyReceiver(backing->widget), &press);
    // The press may have closed the popup: the release goes where the keyboard is now.
    backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return true;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(KeyReceiver(backing->widget), &release);
    return true;
}

namespace {

// The top-level window that has the keyboard once a dialog has closed: the one the toolkit made
// active, else the window the dialog stood over, which the window system gives it back to.
QWidget* KeyboardAfterClose(const QPointer<QWidget>& closed)
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* owner = closed ? closed->parentWidget() : nullptr;
    return owner && owner->window()->isVisible() ? owner->window() : nullptr;
}

// A key as the window system delivers it to a top-level widget: to the widget the toolkit keeps
// the keyboard on there (an open popup first).
void DeliverWindowSystemKey(QWidget* window, int virtualKey, wchar_t character, unsigned modifiers)
{
    Qt::KeyboardModifiers held;
    if (modifiers & kShiftHeld) held |= Qt::ShiftModifier;
    if (modifiers & kControlHeld) held |= Qt::ControlModifier;
    if (modifiers & kAltHeld) held |= Qt::AltModifier;
    const int key = virtualKey == VK_TAB && (modifiers & kShiftHeld) ? Qt::Key_Backtab : qt::QtKeyOf(virtualKey);
    const QString text = character ? QString(QChar(static_cast<char16_t>(character))) : QString();
    // The receiver is looked up for each event: the press may move the keyboard or close a popup.
    const auto deliver = [&](QWidget* to, QEvent::Type type) {
        QWidget* receiver = KeyReceiver(to->focusWidget() ? to->focusWidget() : to);
        QKeyEvent event(type, key, held, text);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(receiver, &event);
    };
    QPointer<QWidget> alive = window;
    deliver(window, QEvent::KeyPress);
    // The release goes where the keyboard is by then: a dialog the press closed has given it back
    // to the window it stood over, which hears the release of a key it never saw go down.
    if (QWidget* now = alive && alive->isVisible() ? alive.data() : KeyboardAfterClose(alive))
        deliver(now, QEvent::KeyRelease);
}

// The keys that type a character: their character (WM_CHAR) stands for them; without Control or
// Alt held.
bool TypesCharacter(WPARAM key)
{
    return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == VK_SPACE || key == VK_RETURN ||
           key == VK_TAB || key == VK_ESCAPE || key == VK_BACK;
}

int VirtualKeyOfCharacter(wchar_t c)
{
    switch (c) {
    case L'\r': return VK_RETURN;
    case L'\t': return VK_TAB;
    case 0x1B: return VK_ESCAPE;
    case L'\b': return VK_BACK;
    case L' ': return VK_SPACE;
    default: break;
    }
    if (c >= L'a' && c <= L'z') return c - L'a' + 'A';
    return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ? c : 0;
}

}  // namespace

namespace qt {
namespace {

// A key typed at a window of the layer before a dialog of the toolkit took the keyboard (typed
// ahead of the print's file dialog while the window waited for the DTM) goes to that dialog, as the
// window system's keys go to the window that has the keyboard when they are read: the message is
// blanked. A key goes once: the character it types at its character, any other at its press;
// releases go with their presses.
bool ToToolkitDialog(MSG& msg)
{
    // The keys pressed into such a dialog: a release is the dialog's too, even once the press has
    // closed it (Enter): the field behind it would act on it.
    static std::array<bool, 256> pressedInDialog{};
    const bool known = msg.wParam < pressedInDialog.size();
    if (msg.message == WM_KEYUP && known && std::exchange(pressedInDialog[msg.wParam], false)) {
        msg = MSG{};
        return true;
    }
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || WindowOfWidget(dialog)) return false;
    if (msg.message == WM_KEYDOWN && known) pressedInDialog[msg.wParam] = true;
    const bool command = messageKeys[VK_CONTROL] || messageKeys[VK_MENU];
    unsigned modifiers = 0;
    if (messageKeys[VK_SHIFT]) modifiers |= kShiftHeld;
    if (messageKeys[VK_CONTROL]) modifiers |= kControlHeld;
    if (messageKeys[VK_MENU]) modifiers |= kAltHeld;
    const auto character = static_cast<wchar_t>(msg.wParam);
    if (msg.message == WM_CHAR && !command)
        DeliverWindowSystemKey(dialog, VirtualKeyOfCharacter(character), character, modifiers);
    else if (msg.message == WM_KEYDOWN && (command || !TypesCharacter(msg.wParam)))
        DeliverWindowSystemKey(dialog, static_cast<int>(msg.wParam), 0, modifiers);
    msg = MSG{};
    return true;
}

}  // namespace

void HandWaitingKeysToDialog()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | (QS_KEY << 16)))
        if (msg.message != 0) DispatchMessageW(&msg);
}

}  // namespace qt

bool SimulateWindowSystemKey(HWND hwnd, int virtualKey, wchar_t character, unsigned modifiers)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return false;
    DeliverWindowSystemKey(backing->widget->window(), virtualKey, character, modifiers);
    return true;
}

bool SimulateToolkitDialogKey(int virtualKey, wchar_t character, unsigned modifiers)
{
    if (!IsUserInterfaceThread()) return false;
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || qt::WindowOfWidget(dialog)) return false;
    DeliverWindowSystemKey(dialog, virtualKey, character, modifiers);
    return true;
}

bool SimulateClick(HWND hwnd, POINT clientPoint, bool right)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return false;
    QPointF local(clientPoint.x, clientPoint.y);
    QPointF global = backing->widget->mapToGlobal(local);
    Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(backing->widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(backing->widget, &release);
    return true;
}

bool SimulateSystemClick(HWND hwnd, POINT clientPoint)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return false;
    QPointF local(clientPoint.x, clientPoint.y);
    QPointF global = backing->widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&press);
    QApplication::instance()->notify(backing->widget, &press);
    backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return true;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&release);
    QApplication::instance()->notify(backing->widget, &release);
    return true;
}

bool SimulateDoubleClick(HWND hwnd, POINT clientPoint)
{
    if (!SimulateClick(hwnd, clientPoint)) return false;
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return false;
    QPointF local(clientPoint.x, clientPoint.y);
    QPointF global = backing->widget->mapToGlobal(local);
    QMouseEvent twice(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(backing->widget, &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(backing->widget, &release);
    return true;
}

bool SimulateMouseMove(HWND hwnd, POINT clientPoint)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return false;
    QPointF local(clientPoint.x, clientPoint.y);
    QMouseEvent move(QEvent::MouseMove, local, backing->widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(backing->widget, &move);
    return true;
}

bool SimulateWheel(HWND hwnd, POINT clientPoint, int turn)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return false;
    QPointF local(clientPoint.x, clientPoint.y);
    QWheelEvent wheel(local, backing->widget->mapToGlobal(local), QPoint(), QPoint(0, turn), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(backing->widget, &wheel);
    return true;
}

bool SimulateWindowSystemResize(HWND hwnd, SIZE size)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget || !backing->widget->isWindow()) return false;
    backing->widget->resize(size.cx, size.cy);
    ProcessToolkitEvents();
    return true;
}

bool SimulateWindowSystemClose(HWND hwnd)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget || !backing->widget->isWindow()) return false;
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::sendEvent(backing->widget, &close);
    return true;
}

}  // namespace quillon::ui

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= 256) return 0;
    return quillon::ui::qt::messageKeys[static_cast<size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* keys)
{
    if (!keys) return FALSE;
    for (std::size_t key = 0; key < quillon::ui::qt::messageKeys.size(); ++key)
        keys[key] = quillon::ui::qt::messageKeys[key] ? 0x80 : 0;
    return TRUE;
}

BOOL SetKeyboardState(BYTE* keys)
{
    if (!keys) return FALSE;
    for (std::size_t key = 0; key < quillon::ui::qt::messageKeys.size(); ++key)
        quillon::ui::qt::messageKeys[key] = (keys[key] & 0x80) != 0;
    return TRUE;
}

BOOL PassKeptKey(MSG* msg)
{
    if (!msg || quillon::ui::qt::ToToolkitDialog(*msg)) return FALSE;
    quillon::win32::RunGetMessageHooks(msg, PM_REMOVE, true);
    return msg->message != 0 ? TRUE : FALSE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point) return FALSE;
    *point = quillon::ui::qt::cursor;
    return TRUE;
}
