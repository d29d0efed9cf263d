// Events of a DTM to its frame application, queried from the frame's container.
#pragma once

#include "platform/com/Variant.h"

// Our own interface id.
struct IDtmEvents : IDispatch {
    QUILLON_INTERFACE(IDtmEvents, IDispatch, "3D95E813-4E08-406D-9989-3C450CEF2F25");
    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR parameter) = 0;
    virtual HRESULT OnErrorMessage(BSTR systemTag, BSTR message) = 0;
    virtual HRESULT OnProgress(BSTR systemTag, BSTR title, LONG percent, VARIANT_BOOL show) = 0;
    virtual HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnApplicationClosed(BSTR invokeId) = 0;
    virtual HRESULT OnFunctionChanged(BSTR systemTag) = 0;
    virtual HRESULT OnPrint(BSTR systemTag, BSTR functionCall) = 0;
    virtual HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) = 0;
    virtual HRESULT OnPreparedToRelease(BSTR systemTag) = 0;
    virtual HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) = 0;
    virtual HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnScanResponse(BSTR invokeId, BSTR response) = 0;
};

// The state-change event of frames that take a DTMState transition document instead of a
// yes/no online flag. Our own interface id.
struct IDtmEvents2 : IDispatch {
    QUILLON_INTERFACE(IDtmEvents2, IDispatch, "8BF4D6B9-A22F-4B7C-941D-F30C1968AB91");
    virtual HRESULT OnStateChanged(BSTR systemTag, BSTR stateTransition) = 0;
};

// Our own interface id.
struct IDtmScanEvents : IDispatch {
    QUILLON_INTERFACE(IDtmScanEvents, IDispatch, "D5647E7A-4A06-4921-9904-3605CE8E6F68");
    virtual HRESULT OnScanResponse(BSTR invokeId, BSTR response) = 0;
};

// Our own interface id.
struct IDtmAuditTrailEvents : IDispatch {
    QUILLON_INTERFACE(IDtmAuditTrailEvents, IDispatch, "864DD08D-4197-40ED-B4C6-B2D6D614D58A");
    virtual HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent) = 0;
    virtual HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) = 0;
};
