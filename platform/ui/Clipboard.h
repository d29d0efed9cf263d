// The clipboard for Unicode text, and the movable memory blocks it hands over. One window at a
// time has the clipboard open (OpenClipboard ... CloseClipboard); what it puts there is the
// toolkit's clipboard on the user-interface thread, so that a person can paste between programs,
// and a store of the process's own elsewhere (or before the toolkit runs).
#pragma once

#include "platform/ui/WinUser.h"

using HGLOBAL = HANDLE;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of memory behind a handle; GlobalLock gives its address. A handle that is not a living
// block is refused (null, FALSE, or the handle itself from GlobalFree) with ERROR_INVALID_HANDLE.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);  // FALSE once the block is no longer locked
SIZE_T GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // null when freed

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;  // a NUL-terminated wide text in a block

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// FALSE when another window (or another thread) has the clipboard open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes the block (it frees it); answers it, or null when the clipboard is not
// open on this thread or the format is not CF_UNICODETEXT.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's block of the text, valid until the clipboard changes or closes; the caller
// locks it to read and does not free it. Null when the clipboard is not open or has no text.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetOpenClipboardWindow();
