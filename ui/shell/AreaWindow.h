// The window of an area made from a dialog template: a child dialog of the control window
// without a procedure of its own (the dialog manager's defaults serve it).
#pragma once

#include "platform/ui/Dialogs.h"

// Creates the area's dialog as a child of the parent, with WS_EX_CONTROLPARENT added.
HWND CreateAreaDialog(const DialogTemplate& dialogTemplate, HWND parent);
// The window's height in pixels; 0 without a window.
int WindowHeight(HWND window);
