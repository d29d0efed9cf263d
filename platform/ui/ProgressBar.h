// The progress bar: a range, a position within it and a step, shown as a bar that fills from
// the left (or from the bottom with PBS_VERTICAL). The window keeps the values; its widget only
// shows them.
#pragma once

#include "platform/ui/WinUser.h"

constexpr wchar_t PROGRESS_CLASSW[] = L"msctls_progress32";

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;

struct PBRANGE {
    int iLow;
    int iHigh;
};

namespace quillon::ui::detail {

void RegisterProgressBarClass();

// Where the window keeps its values (window-long offsets), for the widget that shows them.
enum ProgressSlot : int { kProgressLow = 0, kProgressHigh = 8, kProgressPos = 16, kProgressStep = 24 };

}  // namespace quillon::ui::detail
