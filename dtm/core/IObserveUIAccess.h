// The observed parameters for an observe control, as an ObserveUIParams document.
#pragma once

#include "platform/com/Variant.h"

struct IObserveUIAccess : IDispatch {
    QUILLON_INTERFACE(IObserveUIAccess, IDispatch, "CE5B2E53-451A-42A7-89BA-985D7C3BA671");
    virtual HRESULT GetObserveUIParams(BSTR* parameters) = 0;
};
