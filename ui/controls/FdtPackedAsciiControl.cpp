/*
 * Filters what reaches the text field: typed characters and pasted texts are tested against one
 * table of allowed codes, and the edit window's style turns lower-case letters into capitals.
 */
#include "ui/controls/FdtPackedAsciiControl.h"

#include <array>

#include "platform/ui/Clipboard.h"

namespace {

constexpr wchar_t kBackspace = 8;

std::array<bool, 128> MakeAllowedTable()
{
    std::array<bool, 128> allowed{};
    for (std::size_t code = 32; code <= 95; ++code) allowed[code] = true;
    for (std::size_t code = 97; code <= 122; ++code) allowed[code] = true;
    // Backspace arrives as a character too; without this entry it would be refused like any other
    // control code.
    allowed[kBackspace] = true;
    return allowed;
}

bool AllAllowed(const wchar_t* text)
{
    for (; *text; ++text)
        if (!CFdtPackedAsciiControl::IsAllowed(*text)) return false;
    return true;
}

}  // namespace

bool CFdtPackedAsciiControl::IsAllowed(wchar_t character)
{
    static const std::array<bool, 128> allowed = MakeAllowedTable();
    const auto code = static_cast<std::size_t>(character);
    return code < allowed.size() && allowed[code];
}

bool CFdtPackedAsciiControl::AcceptPaste()
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(m_hWnd)) return false;
    const HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (!block) {
        CloseClipboard();
        return true;
    }
    // Stays false when the block cannot be locked, so a text that could not be checked is refused.
    bool accepted = false;
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(block))) {
        accepted = AllAllowed(text);
        GlobalUnlock(block);
    }
    CloseClipboard();
    return accepted;
}

void CFdtPackedAsciiControl::PrepareEdit()
{
    if (m_hWnd) SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | ES_UPPERCASE);
}
