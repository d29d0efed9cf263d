// The DTM object's private parameter access for its controls. A control names the dataset it
// works on by its dataset kind (the online control 2, the offline control 1).
#pragma once

#include "platform/com/Proxy.h"
#include "platform/com/Variant.h"

// Lets a control fetch layouts and values, set values, queue device reads and writes, and run edit
// sessions, with a proxy that hands each call to Forward under the same method's member pointer.
// Setting a value answers within the call through an error text, while device transfers are only
// queued and their outcome arrives later as notifications. The control key given with a request is
// also what cancels it. Struct and proxy must change together, and the method order is part of the
// binary contract between the DTM and its controls.
struct IParameterAccess : IDispatch {
    QUILLON_INTERFACE(IParameterAccess, IDispatch, "B98D510A-38DF-49D9-90BE-BA03010AA111");
    virtual HRESULT GetLayoutDescription(BSTR progId, LONG dataSetKind, BSTR* layout) = 0;
    virtual HRESULT GetViewDataEx(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* viewData) = 0;
    // Takes a list of controls where GetViewDataEx takes one prog id and a view id, so one call
    // can ask for several controls.
    virtual HRESULT GetViewData(LONG dataSetKind, BSTR controlList, BSTR* viewData) = 0;
    virtual HRESULT GetParameterDescription(LONG dataSetKind, LONG parameterId, LONG* valueType,
                                            BSTR* description) = 0;
    // The error text is empty when the value was accepted.
    virtual HRESULT SetEngineeringValue(LONG dataSetKind, LONG parameterId, BSTR value, BSTR* error) = 0;
    // A true queued flag means only that the read was accepted, not that a value has arrived.
    virtual HRESULT RequestParameterRead(LONG dataSetKind, BSTR controlKey, LONG parameterId,
                                         VARIANT_BOOL urgent, VARIANT_BOOL* queued) = 0;
    // The WriteEnded notification (552) carries this control key back. Every control hears that
    // notice, so the key is how a control recognises the end of its own write.
    virtual HRESULT RequestParameterWrite(LONG dataSetKind, BSTR controlKey, LONG parameterId,
                                          VARIANT_BOOL urgent, VARIANT_BOOL* queued) = 0;
    // No parameter id is taken, so a single read cannot be picked out: the choice is between one
    // control key and all controls.
    virtual HRESULT CancelParameterReads(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done) = 0;
    virtual HRESULT CancelParameterWrites(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done) = 0;
    // One entry point serves several edit steps: the code selects the step, and the answer is a
    // plain yes or no beside the HRESULT.
    virtual HRESULT ManageEditSession(LONG dataSetKind, LONG editCode, BSTR text, VARIANT_BOOL* answer) = 0;
    // The result is declared as a dataset kind, the number the other methods take as their
    // dataSetKind argument.
    virtual HRESULT GetFunctionIdOfCall(BSTR functionCall, LONG* dataSetKind) = 0;
    virtual HRESULT GetControlLayoutDescription(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* layout) = 0;
};

// Calls from other threads run on the object's own thread.
class ParameterAccessProxy : public quillon::com::Proxy<IParameterAccess> {
public:
    using Proxy::Proxy;
    HRESULT GetLayoutDescription(BSTR progId, LONG dataSetKind, BSTR* layout) override
    {
        return Forward(&IParameterAccess::GetLayoutDescription, progId, dataSetKind, layout);
    }
    HRESULT GetViewDataEx(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* viewData) override
    {
        return Forward(&IParameterAccess::GetViewDataEx, progId, dataSetKind, viewId, viewData);
    }
    HRESULT GetViewData(LONG dataSetKind, BSTR controlList, BSTR* viewData) override
    {
        return Forward(&IParameterAccess::GetViewData, dataSetKind, controlList, viewData);
    }
    HRESULT GetParameterDescription(LONG dataSetKind, LONG parameterId, LONG* valueType,
                                    BSTR* description) override
    {
        return Forward(&IParameterAccess::GetParameterDescription, dataSetKind, parameterId, valueType,
                       description);
    }
    // Kind and parameter id are both LONG, so swapped arguments compile without a warning and
    // would address another parameter.
    HRESULT SetEngineeringValue(LONG dataSetKind, LONG parameterId, BSTR value, BSTR* error) override
    {
        return Forward(&IParameterAccess::SetEngineeringValue, dataSetKind, parameterId, value, error);
    }
    HRESULT RequestParameterRead(LONG dataSetKind, BSTR controlKey, LONG parameterId, VARIANT_BOOL urgent,
                                 VARIANT_BOOL* queued) override
    {
        return Forward(&IParameterAccess::RequestParameterRead, dataSetKind, controlKey, parameterId, urgent,
                       queued);
    }
    HRESULT RequestParameterWrite(LONG dataSetKind, BSTR controlKey, LONG parameterId, VARIANT_BOOL urgent,
                                  VARIANT_BOOL* queued) override
    {
        // The read request has an identical signature: with its member pointer here, a write would
        // silently be queued as a read. The two cancel methods are alike in the same way.
        return Forward(&IParameterAccess::RequestParameterWrite, dataSetKind, controlKey, parameterId, urgent,
                       queued);
    }
    HRESULT CancelParameterReads(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done) override
    {
        return Forward(&IParameterAccess::CancelParameterReads, controlKey, allControls, done);
    }
    HRESULT CancelParameterWrites(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done) override
    {
        return Forward(&IParameterAccess::CancelParameterWrites, controlKey, allControls, done);
    }
    HRESULT ManageEditSession(LONG dataSetKind, LONG editCode, BSTR text, VARIANT_BOOL* answer) override
    {
        return Forward(&IParameterAccess::ManageEditSession, dataSetKind, editCode, text, answer);
    }
    HRESULT GetFunctionIdOfCall(BSTR functionCall, LONG* dataSetKind) override
    {
        return Forward(&IParameterAccess::GetFunctionIdOfCall, functionCall, dataSetKind);
    }
    HRESULT GetControlLayoutDescription(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* layout) override
    {
        return Forward(&IParameterAccess::GetControlLayoutDescription, progId, dataSetKind, viewId, layout);
    }
};
QUILLON_PROXY(IParameterAccess, ParameterAccessProxy);
