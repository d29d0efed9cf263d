/*
 * Keeps popup menus in memory as lists of items and runs the choice of one command from them. A
 * menu handle is the address of its Menu, looked up in a shared table before it is followed. Calls
 * that edit or query an item take the table's one lock, resolve the handle, then the item, and
 * finish with it before letting go. Tracking differs: it copies what it needs and shows the menu
 * with the lock released.
 */
#include "platform/ui/Menus.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "platform/base/ProcessLifetime.h"

namespace {

using quillon::ui::detail::MenuItemView;

struct Menu {
    std::vector<MenuItemView> items;
};

// The living menus, so that a stale handle is refused rather than followed. Menus belong to the
// user-interface thread in practice; the lock keeps the table sound from any thread.
struct Menus {
    // Guards the set, the chooser and the items of each menu. It is not recursive, so code holding
    // it must not call a function that locks it again.
    std::mutex mutex;
    std::set<Menu*> live;
    quillon::ui::PopupMenuChooser chooser;
};

Menus& TheMenus()
{
    static auto& menus = quillon::ProcessLifetime<Menus>("windows destroyed at exit may still free their menus");
    return menus;
}

// Call with the lock held; the result may be used only until it is released, as another thread
// could then destroy the menu. A stale or null handle sets the last error.
Menu* Living(HMENU handle)
{
    auto* menu = reinterpret_cast<Menu*>(handle);
    if (TheMenus().live.count(menu)) return menu;
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
}

// The item a call names, by position or by command id; null when there is none.
MenuItemView* Find(Menu& menu, UINT which, UINT flags)
{
    // Positions count separators, while the command search skips them and takes the first of items
    // sharing an id. The pointer goes stale once the item list grows or shrinks.
    if (flags & MF_BYPOSITION) return which < menu.items.size() ? &menu.items[which] : nullptr;
    auto it = std::find_if(menu.items.begin(), menu.items.end(), [which](const MenuItemView& item) {
        return !(item.flags & MF_SEPARATOR) && item.id == which;
    });
    return it == menu.items.end() ? nullptr : &*it;
}

MenuItemView MakeItem(UINT flags, UINT_PTR id, LPCWSTR text)
{
    // Only these state bits are kept, so a lookup flag such as MF_BYPOSITION passed to InsertMenuW
    // is not stored with the item.
    return MenuItemView{static_cast<UINT>(id), flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR),
                        (flags & MF_SEPARATOR) || !text ? std::wstring() : std::wstring(text)};
}

// Changes the bits of `mask` of an item to `bits`; the previous bits, or -1 without such an item.
DWORD ChangeState(HMENU handle, UINT which, UINT flags, UINT mask, UINT bits)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    MenuItemView* item = menu ? Find(*menu, which, flags) : nullptr;
    if (!item) return static_cast<DWORD>(-1);
    UINT previous = item->flags & mask;
    // Only masked bits change: graying a checked item by position passes 0x0401, the mask 0x0003
    // leaves 0x0001, and flags 0x0008 become 0x0009.
    item->flags = (item->flags & ~mask) | (bits & mask);
    return previous;
}

}  // namespace

HMENU CreatePopupMenu()
{
    auto menu = std::make_unique<Menu>();
    std::lock_guard lock(TheMenus().mutex);
    return reinterpret_cast<HMENU>(*TheMenus().live.insert(menu.release()).first);
}

BOOL DestroyMenu(HMENU handle)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    if (!menu) return FALSE;
    TheMenus().live.erase(menu);
    delete menu;
    return TRUE;
}

BOOL IsMenu(HMENU handle)
{
    std::lock_guard lock(TheMenus().mutex);
    return TheMenus().live.count(reinterpret_cast<Menu*>(handle)) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    if (!menu) return FALSE;
    menu->items.push_back(MakeItem(flags, id, text));
    return TRUE;
}

BOOL InsertMenuW(HMENU handle, UINT where, UINT flags, UINT_PTR id, LPCWSTR text)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    if (!menu) return FALSE;
    MenuItemView* before = Find(*menu, where, flags);
    // The item's offset from the start of the storage becomes an iterator; no match, such as a
    // position equal to the count, means the end.
    auto at = before ? menu->items.begin() + (before - menu->items.data()) : menu->items.end();
    menu->items.insert(at, MakeItem(flags, id, text));
    return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT which, UINT flags)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    MenuItemView* item = menu ? Find(*menu, which, flags) : nullptr;
    if (!item) return FALSE;
    menu->items.erase(menu->items.begin() + (item - menu->items.data()));
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT which, UINT enable)
{
    return static_cast<BOOL>(ChangeState(menu, which, enable, MF_GRAYED | MF_DISABLED, enable));
}

DWORD CheckMenuItem(HMENU menu, UINT which, UINT check) { return ChangeState(menu, which, check, MF_CHECKED, check); }

int GetMenuItemCount(HMENU handle)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    MenuItemView* item = menu && position >= 0 ? Find(*menu, static_cast<UINT>(position), MF_BYPOSITION) : nullptr;
    return item && !(item->flags & MF_SEPARATOR) ? item->id : static_cast<UINT>(-1);
}

UINT GetMenuState(HMENU handle, UINT which, UINT flags)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    MenuItemView* item = menu ? Find(*menu, which, flags) : nullptr;
    return item ? item->flags : static_cast<UINT>(-1);
}

int GetMenuStringW(HMENU handle, UINT which, LPWSTR text, int size, UINT flags)
{
    std::lock_guard lock(TheMenus().mutex);
    Menu* menu = Living(handle);
    MenuItemView* item = menu ? Find(*menu, which, flags) : nullptr;
    if (!item) return 0;
    if (!text || size <= 0) return static_cast<int>(item->text.size());
    // One place is kept for the terminator: "Open" into a size of 4 gives "Ope" and answers 3.
    size_t count = std::min(item->text.size(), static_cast<size_t>(size - 1));
    item->text.copy(text, count);
    text[count] = L'\0';
    return static_cast<int>(count);
}

BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    std::vector<MenuItemView> items;
    quillon::ui::PopupMenuChooser chooser;
    {
        // The copies let the lock go before the menu is shown: a chooser, or a message served
        // meanwhile, may call the menu functions, which would otherwise wait on a lock this thread
        // holds. The menu may even be destroyed while its items are on show.
        std::lock_guard lock(TheMenus().mutex);
        Menu* menu = Living(handle);
        if (!menu) return FALSE;
        items = menu->items;
        chooser = TheMenus().chooser;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    POINT at{x, y};
    UINT chosen = chooser ? chooser(handle, at) : quillon::ui::detail::ShowPopupMenu(items, owner, at);
    // A person can choose only an enabled command of the menu as it was shown.
    bool choosable = std::any_of(items.begin(), items.end(), [chosen](const MenuItemView& item) {
        return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) && item.id == chosen;
    });
    // An answer matching no enabled item is treated as a dismissal.
    if (!choosable) chosen = 0;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

namespace quillon::ui {

void SetPopupMenuChooser(PopupMenuChooser chooser)
{
    std::lock_guard lock(TheMenus().mutex);
    // A menu already being tracked goes on with the chooser it copied; the new one counts from the
    // next call.
    TheMenus().chooser = std::move(chooser);
}

}  // namespace quillon::ui

namespace quillon::ui::detail {

std::size_t LiveMenus()
{
    std::lock_guard lock(TheMenus().mutex);
    return TheMenus().live.size();
}

}  // namespace quillon::ui::detail
