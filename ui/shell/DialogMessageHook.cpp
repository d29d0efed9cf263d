#include "ui/shell/DialogMessageHook.h"

bool CDialogMessageHook::Install(int index, HWND window)
{
    if (index < 0 || index >= kSlots) return false;
    m_slots[static_cast<std::size_t>(index)] = window;
    return true;
}

void CDialogMessageHook::Remove(int index)
{
    if (index < 0 || index >= kSlots) return;
    m_slots[static_cast<std::size_t>(index)] = nullptr;
}

HWND CDialogMessageHook::GetWindow(int index) const
{
    return index >= 0 && index < kSlots ? m_slots[static_cast<std::size_t>(index)] : nullptr;
}
