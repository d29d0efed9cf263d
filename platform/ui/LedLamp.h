// The LED lamp: a round lamp of our own drawing, lit or dark in one colour, that the LED
// controls place at 20 by 20 pixels. It only shows a state; it takes no input and raises no
// notification. Created by its class name like any control, set by its messages.
#pragma once

#include "platform/ui/WinUser.h"

constexpr wchar_t WC_LEDLAMP[] = L"QuillonLedLamp";

// wParam TRUE lights the lamp; answers the previous state.
constexpr UINT LLM_SETON = WM_USER + 1;
constexpr UINT LLM_GETON = WM_USER + 2;
// wParam the colour (0x00BBGGRR) of the lit lamp; answers the previous colour.
constexpr UINT LLM_SETCOLOR = WM_USER + 3;
constexpr UINT LLM_GETCOLOR = WM_USER + 4;
// wParam TRUE draws the lamp with a frame ring; answers the previous setting.
constexpr UINT LLM_SETFRAMED = WM_USER + 5;
constexpr UINT LLM_GETFRAMED = WM_USER + 6;

namespace quillon::ui::detail {

void RegisterLedLampClass();

}  // namespace quillon::ui::detail
