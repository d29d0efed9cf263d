// Popup menus shown by the toolkit, tracked in a loop that serves the thread's messages.
#include <QAction>
#include <QMenu>

#include "platform/ui/Backing.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::detail {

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
