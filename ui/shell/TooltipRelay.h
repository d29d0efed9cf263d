// The tooltip relay: a message hook of the thread that hands the mouse messages of registered
// windows' descendants to their tooltip controls, so that a view's tooltips show over its
// controls without each control relaying its own messages. Taken and given back by count.
#pragma once

#include "platform/ui/WinUser.h"

// Installs the thread's hook on the first acquisition; a failed installation leaves the count at 0.
void AcquireTooltipRelay();
// Removes the hook and forgets every registration when the count reaches 0.
void ReleaseTooltipRelay();
// False when the tooltip control is registered already.
bool RegisterTooltipRelay(HWND window, HWND tooltip);
// False when the tooltip control is not registered.
bool UnregisterTooltipRelay(HWND tooltip);
// Whether the calling thread's hook is installed, and how often it was taken.
bool IsTooltipRelayInstalled();
int GetTooltipRelayCount();
