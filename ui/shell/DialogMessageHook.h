// The keyboard navigation across the control's child dialogs: each control keeps six slots of
// windows (0 navigation tree, 1 active view, 2 action area, 4 identification area) that the
// dialog keys move between.
#pragma once

#include <array>

#include "platform/ui/WinUser.h"

class CDialogMessageHook {
public:
    static constexpr int kSlots = 6;

    // False for an index above 5.
    bool Install(int index, HWND window);
    void Remove(int index);
    HWND GetWindow(int index) const;

private:
    std::array<HWND, kSlots> m_slots{};
};
