// Multimedia timers: callbacks on the timer thread, once or periodically.
#pragma once

#include "platform/win32/Win32Types.h"

using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                DWORD_PTR reserved2);

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// Calls `callback` on the timer thread after `delay` ms, once (TIME_ONESHOT) or every `delay` ms
// (TIME_PERIODIC). The resolution is accepted and not used. Returns the timer id, 0 on failure.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Stops the timer. From another thread it also waits for a callback of this timer in progress,
// so the callback's data may be freed afterwards; from inside the callback it returns at once.
MMRESULT timeKillEvent(UINT timerId);
