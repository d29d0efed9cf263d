// One entry of the DTM's function list: the object behind a function id that decides the
// function's status in the list.
#pragma once

#include "platform/com/Bstr.h"

class IFunction {
public:
    virtual ~IFunction() = default;

    virtual LONG GetId() = 0;
    // The operation phase is that of the frame's request.
    virtual bool IsEnabled(LONG operationPhase) = 0;
    virtual bool IsVisible(LONG operationPhase) = 0;
    virtual bool IsChecked(LONG operationPhase) = 0;
    virtual bool HasLabel() = 0;
    // In the current language.
    virtual _bstr_t GetLabel() = 0;
    virtual bool HasName() = 0;
    virtual _bstr_t GetName() = 0;
};
