// Running a device method for a control: start it, cancel it, answer its pages.
#pragma once

#include "platform/com/Variant.h"

struct IMethodInteraction : IDispatch {
    QUILLON_INTERFACE(IMethodInteraction, IDispatch, "46882B3A-DD9D-4D47-994D-F6E20CDDC244");
    virtual HRESULT StartMethod(BSTR controlId, BSTR methodName, VARIANT_BOOL* started) = 0;
    virtual HRESULT CancelMethod(BSTR request, VARIANT_BOOL* done) = 0;
    virtual HRESULT SendMethodResponse(BSTR response, VARIANT_BOOL* done) = 0;
};
