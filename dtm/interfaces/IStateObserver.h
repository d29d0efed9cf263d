// The listener of a DTM state change.
#pragma once

#include "platform/com/Bstr.h"

class IStateObserver {
public:
    virtual ~IStateObserver() = default;
    // Called after the change, on the thread that made it, outside the state machine's lock.
    // The text is the one given to the change (empty for the frame's calls).
    virtual void OnStateChanged(LONG oldState, LONG newState, const _bstr_t& text) = 0;
};
