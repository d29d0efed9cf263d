// The analog gauge: a display of our own drawing that shows a value with a fixed number of
// decimals over a bar that fills as the value goes through the gauge's range. It takes no input
// and raises no notification; its window text is the value as shown.
#pragma once

#include "platform/ui/WinUser.h"

constexpr wchar_t WC_ANALOGGAUGE[] = L"QuillonAnalogGauge";

// lParam points to the double to show / to receive the value shown.
constexpr UINT AGM_SETVALUE = WM_USER + 1;
constexpr UINT AGM_GETVALUE = WM_USER + 2;
// wParam the number of decimals (0 to 15); answers the previous number.
constexpr UINT AGM_SETPRECISION = WM_USER + 3;
// wParam the colour (0x00BBGGRR) of text and bar; answers the previous colour.
constexpr UINT AGM_SETCOLOR = WM_USER + 4;
// lParam points to two doubles, the low and the high end of the bar; FALSE when high <= low.
constexpr UINT AGM_SETRANGE = WM_USER + 5;
// wParam FALSE shows dashes in place of the value; answers the previous state.
constexpr UINT AGM_SETACTIVE = WM_USER + 6;

namespace quillon::ui::detail {

void RegisterAnalogGaugeClass();

}  // namespace quillon::ui::detail
