// The listener of a message decoupler; called on the thread that owns the decoupler's window.
#pragma once

#include "platform/win32/Win32Types.h"

class IDecoupledMessages {
public:
    virtual ~IDecoupledMessages() = default;

    // A message posted to the decoupler (WM_DECOUPLED_MESSAGE) with its two parameters.
    virtual void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window is gone; the decoupler forgets the listener and deletes itself after this call.
    virtual void OnDecouplerClosed() = 0;
};
