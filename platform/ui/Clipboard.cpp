/*
 * Hands out memory blocks behind handles and builds a clipboard for Unicode text on them. A handle
 * is the address of a Block, looked up in the set of living blocks before it is followed. Text
 * goes in by SetClipboardData, which copies it out of the caller's block, and comes out by
 * GetClipboardData, which makes a new block that the clipboard owns. Reading and changing need
 * OpenClipboard first on the same thread. Where both mutexes are held, the clipboard's is taken
 * before the blocks', and new code must keep that order.
 */
#include "platform/ui/Clipboard.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/base/ProcessLifetime.h"
#include "platform/ui/Backing.h"

namespace {

struct Block {
    // Holds at least one byte even for a size of 0, so that a locked block has an address to give.
    std::unique_ptr<char[]> bytes;
    SIZE_T size = 0;
    // GlobalLock calls not yet undone by GlobalUnlock.
    int locks = 0;
};

// The living blocks, so that a stale or foreign handle is refused rather than followed.
struct Blocks {
    std::mutex mutex;
    std::set<Block*> live;
};

Blocks& TheBlocks()
{
    static auto& blocks = quillon::ProcessLifetime<Blocks>("the toolkit's clean-up at exit may still free a block");
    return blocks;
}

// The caller holds the blocks' mutex. Only the pointer's value is compared, so a handle already
// freed is not read; null is not in the set and gives null.
Block* Living(HGLOBAL handle)
{
    auto* block = static_cast<Block*>(handle);
    return TheBlocks().live.count(block) ? block : nullptr;
}

// Who has the clipboard open, and the text it holds where the toolkit's clipboard is not at hand.
struct Clipboard {
    std::mutex mutex;
    // 0 while no one has it open. This field decides, not openWindow, which is null when the
    // opener passed no window.
    DWORD openThread = 0;
    HWND openWindow = nullptr;
    std::optional<std::wstring> text;
    HGLOBAL handedOut = nullptr;  // the block GetClipboardData answered last; the clipboard's
};

Clipboard& TheClipboard()
{
    static auto& clipboard =
        quillon::ProcessLifetime<Clipboard>("the toolkit's clean-up at exit may still reach the clipboard");
    return clipboard;
}

// The caller holds the clipboard's mutex. The error is set here, so callers just return their
// failure value.
bool OpenHere(Clipboard& clipboard)
{
    if (clipboard.openThread == GetCurrentThreadId()) return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

// Once the toolkit's clipboard answers, its result stands, even when it has no text; the process's
// own text is used only where the toolkit gives no answer.
std::optional<std::wstring> ReadText(Clipboard& clipboard)
{
    std::optional<std::wstring> text;
    if (quillon::ui::detail::ToolkitClipboardText(&text)) return text;
    return clipboard.text;
}

// Also frees the block handed out last, since its text is now out of date. GlobalFree takes the
// blocks' mutex, which is not recursive, so the caller must not hold it here.
void WriteText(Clipboard& clipboard, std::optional<std::wstring> text)
{
    if (!quillon::ui::detail::SetToolkitClipboardText(text)) clipboard.text = std::move(text);
    GlobalFree(std::exchange(clipboard.handedOut, nullptr));
}

}  // namespace

// Of the flags only GMEM_ZEROINIT is looked at. The handle is the Block's address, not that of its
// bytes, so even a GMEM_FIXED block needs GlobalLock.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    auto block = std::make_unique<Block>();
    block->bytes = std::make_unique<char[]>(bytes ? bytes : 1);
    block->size = bytes;
    if (flags & GMEM_ZEROINIT) std::memset(block->bytes.get(), 0, bytes ? bytes : 1);
    std::lock_guard lock(TheBlocks().mutex);
    // From here the set holds the only pointer to the block, until GlobalFree deletes it.
    return *TheBlocks().live.insert(block.release()).first;
}

LPVOID GlobalLock(HGLOBAL handle)
{
    std::lock_guard lock(TheBlocks().mutex);
    Block* block = Living(handle);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->bytes.get();
}

// After two locks the first unlock answers TRUE (one left) and the second FALSE (none left). A
// dead handle answers FALSE too, but sets the last error.
BOOL GlobalUnlock(HGLOBAL handle)
{
    std::lock_guard lock(TheBlocks().mutex);
    Block* block = Living(handle);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block->locks > 0) --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    std::lock_guard lock(TheBlocks().mutex);
    Block* block = Living(handle);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (!handle) return nullptr;
    std::lock_guard lock(TheBlocks().mutex);
    Block* block = Living(handle);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    TheBlocks().live.erase(block);
    delete block;
    return nullptr;
}

// The thread that has it open may open it again, which only replaces the window. Opens are not
// counted: one CloseClipboard ends them all.
BOOL OpenClipboard(HWND owner)
{
    Clipboard& clipboard = TheClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (clipboard.openThread && clipboard.openThread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard.openThread = GetCurrentThreadId();
    clipboard.openWindow = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& clipboard = TheClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (!OpenHere(clipboard)) return FALSE;
    clipboard.openThread = 0;
    clipboard.openWindow = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& clipboard = TheClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (!OpenHere(clipboard)) return FALSE;
    WriteText(clipboard, std::nullopt);
    return TRUE;
}

// On failure the block stays the caller's. On success it has been freed, so the returned handle
// only signals success and must not be locked.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Clipboard& clipboard = TheClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (!OpenHere(clipboard)) return nullptr;
    if (format != CF_UNICODETEXT || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::wstring text;
    {
        std::lock_guard blocks(TheBlocks().mutex);
        Block* block = Living(data);
        if (!block) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // The text ends at its NUL or at the end of the block, whichever comes first.
        const auto* chars = reinterpret_cast<const wchar_t*>(block->bytes.get());
        // Rounds down, so a partial character at the end is dropped: 7 bytes with a 2-byte wchar_t
        // give 3 characters.
        SIZE_T count = block->size / sizeof(wchar_t);
        for (SIZE_T i = 0; i < count && chars[i]; ++i) text.push_back(chars[i]);
    }
    // The blocks' mutex was released at the end of the scope above, because WriteText and
    // GlobalFree both take it.
    WriteText(clipboard, std::move(text));
    GlobalFree(data);
    return data;
}

// Each successful call frees the block of the one before, so an address from an earlier call is
// dead after the next.
HANDLE GetClipboardData(UINT format)
{
    Clipboard& clipboard = TheClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (!OpenHere(clipboard)) return nullptr;
    std::optional<std::wstring> text = format == CF_UNICODETEXT ? ReadText(clipboard) : std::nullopt;
    if (!text) return nullptr;
    GlobalFree(std::exchange(clipboard.handedOut, nullptr));
    // One more character for the NUL: "abc" takes 4, or 8 bytes with a 2-byte wchar_t.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text->size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), text->c_str(), (text->size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    clipboard.handedOut = block;
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& clipboard = TheClipboard();
    std::lock_guard lock(clipboard.mutex);
    return format == CF_UNICODETEXT && ReadText(clipboard) ? TRUE : FALSE;
}

HWND GetOpenClipboardWindow()
{
    Clipboard& clipboard = TheClipboard();
    std::lock_guard lock(clipboard.mutex);
    return clipboard.openWindow;
}
