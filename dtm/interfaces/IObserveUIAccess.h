// The observed parameters for an observe control, as an ObserveUIParams document.
#pragma once

#include "platform/com/Proxy.h"
#include "platform/com/Variant.h"

struct IObserveUIAccess : IDispatch {
    QUILLON_INTERFACE(IObserveUIAccess, IDispatch, "CE5B2E53-451A-42A7-89BA-985D7C3BA671");
    virtual HRESULT GetObserveUIParams(BSTR* parameters) = 0;
};

// Calls from other threads run on the object's own thread.
class ObserveUIAccessProxy : public quillon::com::Proxy<IObserveUIAccess> {
public:
    using Proxy::Proxy;
    HRESULT GetObserveUIParams(BSTR* parameters) override
    {
        return Forward(&IObserveUIAccess::GetObserveUIParams, parameters);
    }
};
QUILLON_PROXY(IObserveUIAccess, ObserveUIAccessProxy);
