// Popup menus shown by the toolkit, tracked in a loop that serves the thread's messages.
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <climits>

#include "platform/ui/Backing.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::detail {

// Runs until the menu closes and returns the id of the triggered item. The result is 0 when
// nothing was picked, when the loop is cut short or when the call comes from another thread, so an
// item whose own id is 0 reads as no choice.
UINT ShowPopupMenu(const std::vector<MenuItemView>& items, HWND, POINT screenPoint)
{
    if (!OnUserInterfaceThread()) return 0;
    QMenu menu;
    for (const MenuItemView& item : items) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(qt::ToQString(item.text));
        action->setData(item.id);
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        // An action shows a check mark only while it is checkable, so just the ticked items are
        // made so, and before the mark is set.
        action->setCheckable((item.flags & MF_CHECKED) != 0);
        action->setChecked((item.flags & MF_CHECKED) != 0);
    }
    UINT chosen = 0;
    bool done = false;
    DWORD thread = GetCurrentThreadId();
    // The menu hides before it tells which action was triggered, and both come in one toolkit
    // event: by the time the loop looks again, the choice is known.
    QObject::connect(&menu, &QMenu::triggered, [&chosen](QAction* action) { chosen = action->data().toUInt(); });
    QObject::connect(&menu, &QMenu::aboutToHide, [&done, thread] {
        done = true;
        PostThreadMessageW(thread, WM_NULL, 0, 0);  // wakes the loop
    });
    menu.popup(QPoint(screenPoint.x, screenPoint.y));
    while (!done) {
        MSG msg;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW gives 0 for WM_QUIT and -1 on failure; either one closes the menu with no
        // choice. The quit has been taken off the queue here, so it is posted again with its exit
        // code.
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that waits for it
            menu.hide();
            return 0;
        }
        DispatchMessageW(&msg);
    }
    return chosen;
}

}  // namespace quillon::ui::detail

namespace {

QScreen* ScreenOf(HMONITOR monitor)
{
    if (!quillon::ui::detail::OnUserInterfaceThread()) return nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Undoes MonitorOf: a handle is the screen's list position plus one, so screen 0 never looks
    // like a null handle, and null becomes -1, which the range check turns away.
    auto index = reinterpret_cast<std::intptr_t>(monitor) - 1;
    return index >= 0 && index < screens.size() ? screens[static_cast<int>(index)] : nullptr;
}

HMONITOR MonitorOf(int index) { return reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(index) + 1); }

// QRect's right and bottom are the last pixels inside, RECT's the first ones outside: a screen
// 1920 wide at 0 has right() 1919 and gets 1920.
RECT RectOf(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    if (!quillon::ui::detail::OnUserInterfaceThread()) return nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QPoint at(point.x, point.y);
    int nearest = -1;
    long long nearestDistance = LLONG_MAX;
    for (int i = 0; i < screens.size(); ++i) {
        QRect r = screens[i]->geometry();
        if (r.contains(at)) return MonitorOf(i);
        // Zero while the point lies within the screen's span on this axis, else the gap to the
        // nearer edge: x = 2000 against 0..1919 gives 81.
        long long dx = at.x() < r.left() ? r.left() - at.x() : at.x() > r.right() ? at.x() - r.right() : 0;
        long long dy = at.y() < r.top() ? r.top() - at.y() : at.y() > r.bottom() ? at.y() - r.bottom() : 0;
        // Squared distances order like real ones; on a tie the earlier screen stays.
        if (dx * dx + dy * dy < nearestDistance) {
            nearestDistance = dx * dx + dy * dy;
            nearest = i;
        }
    }
    // The flags count only once no screen holds the point.
    if (screens.isEmpty() || flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorOf(static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen())));
    return MonitorOf(nearest);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    // Null for a handle outside the list or off the interface thread; info is then left untouched.
    QScreen* screen = ScreenOf(monitor);
    if (!screen || !info) return FALSE;
    info->rcMonitor = RectOf(screen->geometry());
    info->rcWork = RectOf(screen->availableGeometry());
    info->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
