// Running a device method for a control: start it, cancel it, answer its pages.
#pragma once

#include "platform/com/Proxy.h"
#include "platform/com/Variant.h"

struct IMethodInteraction : IDispatch {
    QUILLON_INTERFACE(IMethodInteraction, IDispatch, "46882B3A-DD9D-4D47-994D-F6E20CDDC244");
    virtual HRESULT StartMethod(BSTR controlId, BSTR methodName, VARIANT_BOOL* started) = 0;
    virtual HRESULT CancelMethod(BSTR request, VARIANT_BOOL* done) = 0;
    virtual HRESULT SendMethodResponse(BSTR response, VARIANT_BOOL* done) = 0;
};

// Calls from other threads run on the object's own thread.
class MethodInteractionProxy : public quillon::com::Proxy<IMethodInteraction> {
public:
    using Proxy::Proxy;
    HRESULT StartMethod(BSTR controlId, BSTR methodName, VARIANT_BOOL* started) override
    {
        return Forward(&IMethodInteraction::StartMethod, controlId, methodName, started);
    }
    HRESULT CancelMethod(BSTR request, VARIANT_BOOL* done) override
    {
        return Forward(&IMethodInteraction::CancelMethod, request, done);
    }
    HRESULT SendMethodResponse(BSTR response, VARIANT_BOOL* done) override
    {
        return Forward(&IMethodInteraction::SendMethodResponse, response, done);
    }
};
QUILLON_PROXY(IMethodInteraction, MethodInteractionProxy);
