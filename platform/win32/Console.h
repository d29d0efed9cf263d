// The console's control events: an interrupt from the keyboard (SIGINT), a quit from it (SIGQUIT),
// a request to end the process (SIGTERM) and the end of its terminal (SIGHUP) reach the handlers
// registered here, on a thread of their own, as the console hands Ctrl+C, Ctrl+Break, a close and
// a logoff to a program's handlers.
#pragma once

#include "platform/win32/Win32Types.h"

inline constexpr DWORD CTRL_C_EVENT = 0;       // SIGINT
inline constexpr DWORD CTRL_BREAK_EVENT = 1;   // SIGQUIT
inline constexpr DWORD CTRL_CLOSE_EVENT = 2;   // SIGTERM
inline constexpr DWORD CTRL_LOGOFF_EVENT = 5;  // SIGHUP

// The signal's name for the event ("SIGINT" ...).
const char* ConsoleEventSignal(DWORD controlType);

using PHANDLER_ROUTINE = BOOL (*)(DWORD controlType);

// Adds the handler (or removes it, with add FALSE). The handlers are asked last added first; the
// first that answers TRUE has handled the event. An event no handler takes ends the process as
// the signal would have. A removal returns once no dispatch of an event may still call the handler.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);

// How many events a handler has taken so far in this process (a test waits with it for a signal's
// dispatch to be over).
unsigned long ConsoleEventsHandled();

// The process ended with the status `status()` gives, after `lastWords` on the standard error, once
// `grace` ms have passed from the first call, unless it ended by itself before: a process's end
// that hangs (in a library's release, in the toolkit) is ended all the same. From any thread, a
// handler's too, at any moment up to the process's end; later calls change nothing. `lastWords`
// and `status` must live until the process ends.
void EndProcessWithin(DWORD grace, const char* lastWords, int (*status)());
