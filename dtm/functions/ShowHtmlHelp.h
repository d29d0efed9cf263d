// Context help: the help file opened at a help context on the user's desktop.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/win32/Win32Types.h"

// Opens the help file at the context; the handle of the help window, null when none opened (the
// reason is then logged). An empty path opens nothing.
HWND ShowHtmlHelp(const _bstr_t& helpFile, DWORD contextId);
