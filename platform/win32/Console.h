// The console's control events: an interrupt from the keyboard (SIGINT) and a request to end the
// process (SIGTERM) reach the handlers registered here, on a thread of their own, as the console
// hands Ctrl+C and a close to a program's handlers.
#pragma once

#include "platform/win32/Win32Types.h"

inline constexpr DWORD CTRL_C_EVENT = 0;      // SIGINT
inline constexpr DWORD CTRL_CLOSE_EVENT = 2;  // SIGTERM

using PHANDLER_ROUTINE = BOOL (*)(DWORD controlType);

// Adds the handler (or removes it, with add FALSE). The handlers are asked last added first; the
// first that answers TRUE has handled the event. An event no handler takes ends the process as
// the signal would have.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
