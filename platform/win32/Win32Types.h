// The Win32 names that the threading, waiting and window-message functions use: handle types,
// message records, wait results and the error numbers these functions report.
#pragma once

#include <cstdint>

#include "platform/base/BaseTypes.h"

#define WINAPI
#define CALLBACK

using HANDLE = void*;
using LPVOID = void*;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = ULONG_PTR;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using LPCSTR = const char*;

// Window-system handles are distinct pointer types, so that one is not passed for another.
#define QUILLON_DECLARE_HANDLE(name) \
    struct name##__;                 \
    using name = name##__*
QUILLON_DECLARE_HANDLE(HWND);
QUILLON_DECLARE_HANDLE(HINSTANCE);
QUILLON_DECLARE_HANDLE(HMENU);
QUILLON_DECLARE_HANDLE(HICON);
QUILLON_DECLARE_HANDLE(HBRUSH);
#undef QUILLON_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HCURSOR = HICON;

// Both halves ignore bits above the low 32, so a pointer-sized value can be passed as it is:
// 0x00020005 gives 5 here and 2 from HIWORD.
constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
// The high word is widened before the shift, which would otherwise be done in signed int; low 5
// and high 2 give 0x00020005.
constexpr DWORD MAKELONG(WORD low, WORD high) { return static_cast<DWORD>(low) | static_cast<DWORD>(high) << 16; }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
// The unsigned DWORD is widened, so with a 64-bit LPARAM the result is never negative; a signed
// coordinate must be taken from its own 16-bit half.
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }

// A reinterpret_cast cannot stand in a constant expression, hence inline const and not constexpr.
// The value differs from null, so a test for one does not catch the other.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
using LPMSG = MSG*;

// Waits.
constexpr DWORD INFINITE = 0xFFFFFFFF;
// By Win32 convention the index of the signalled handle is added to this base, or to
// WAIT_ABANDONED_0. With at most 64 handles the results 0 to 63 and 0x80 to 0xBF cannot meet.
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_ABANDONED = WAIT_ABANDONED_0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// As a thread's exit code this means "still running", so a thread that returns 259 itself cannot
// be told from a running one.
constexpr DWORD STILL_ACTIVE = 259;

// Error numbers of GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_TIMEOUT = 1460;
