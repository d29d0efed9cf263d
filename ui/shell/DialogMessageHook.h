// The keyboard navigation across the control's child dialogs: the tab key moves the focus from
// the last tab stop of one pane (navigation tree, active view, action area, identification
// area) to the first of the next, and shift-tab back, wrapping round. Each control keeps six
// slots of windows (0 navigation tree, 1 active view, 2 action area, 4 identification area); all
// controls of the thread share one message hook, installed with the first slot and removed
// with the last.
#pragma once

#include <array>
#include <functional>

#include "platform/ui/WinUser.h"
#include "platform/win32/Messages.h"

// Sent to the parent of the window that got the focus by keyboard: wParam that window.
constexpr UINT WM_FOCUS_MOVED = 0xA710;

class CDialogMessageHook {
public:
    static constexpr int kSlots = 6;
    // The slot of the view on show.
    static constexpr int kViewSlot = 1;

    // One pane of a control.
    struct Slot {
        virtual ~Slot() = default;
        HWND window = nullptr;
    };
    using Slots = std::array<Slot, kSlots>;

    CDialogMessageHook() = default;
    CDialogMessageHook(const CDialogMessageHook&) = delete;
    CDialogMessageHook& operator=(const CDialogMessageHook&) = delete;
    // The object's slots go with it, and the hook with the last of them.
    ~CDialogMessageHook();

    // False for an index above 5 or when the thread's hook cannot be installed.
    bool Install(int index, HWND window);
    void Remove(int index);
    HWND GetWindow(int index) const;
    // Gives the keyboard to the first pane that takes it, from the navigation tree on, at its
    // first tab stop; false when none does.
    bool FocusFirstPane();
    // A keyboard message the container offers the control before it dispatches it, as the hook
    // sees the ones the control's thread takes from its queue: true when a pane took it.
    bool TranslateAccelerator(MSG* msg);
    // Whether the thread's hook is installed (for the tests).
    static bool IsHookInstalled();
    // A key pressed with Control alone held, at a window of one of the panes, is first offered to
    // `shortcuts` (with its virtual key): true when the control took it as its shortcut.
    using Shortcuts = std::function<bool(WPARAM key)>;
    void SetShortcuts(Shortcuts shortcuts) { shortcuts_ = std::move(shortcuts); }
    // Every key message at a window of the panes, or at the control's `window` itself, is first
    // offered to `keeper`, before the thread's other hooks (the frame's keys) see it: true when
    // the control keeps it to hand it on later (it is blanked then), before anything acts on it.
    using Keeper = std::function<bool(const MSG& msg)>;
    void SetKeeper(HWND window, Keeper keeper)
    {
        keeperWindow_ = window;
        keeper_ = std::move(keeper);
    }

private:
    static LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam);
    static bool Translate(const CDialogMessageHook& object, Slots& slots, MSG* msg);
    static void KeepFirst(MSG* msg);
    bool TakeShortcut(const Slots& slots, MSG* msg) const;
    bool Keep(const Slots& slots, MSG* msg) const;
    static bool MoveAcross(Slots& slots, int from, int step);
    void Forget();

    Shortcuts shortcuts_;
    HWND keeperWindow_ = nullptr;
    Keeper keeper_;
};
