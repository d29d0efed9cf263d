// The DTM object's private services for its own user-interface controls: registration of an
// open control, the data-set lock, the status document, named items, language texts.
// The DTM and every control share this declaration.
#pragma once

#include "platform/com/Proxy.h"
#include "platform/com/Variant.h"
#include "platform/fdt/IDtmActiveXControl.h"

// Gives the DTM's controls a COM path back to the DTM, and pairs it with a proxy whose overrides
// pass a member pointer and the unchanged arguments to Forward. A control is registered under an
// invoke id, and that id alone names it again when it is unregistered. The declaration order fixes
// the vtable slots, so a method inserted in the middle shifts the later ones for any control built
// against the old order. A method added here also needs its override in the proxy, which otherwise
// stays abstract.
struct IDTMBaseServices : IDispatch {
    QUILLON_INTERFACE(IDTMBaseServices, IDispatch, "E6D84A96-909D-4346-AD9B-57C786D25860");
    virtual HRESULT CloseRequest(BSTR invokeId) = 0;
    virtual HRESULT GetText(BSTR key, BSTR* text) = 0;
    // The HRESULT tells whether the call worked and the result whether the lock was granted, so
    // check both. VARIANT_TRUE is -1: a comparison with 1 fails.
    virtual HRESULT LockDataSet(VARIANT_BOOL* result) = 0;
    virtual HRESULT UnlockDataSet(VARIANT_BOOL* result) = 0;
    virtual HRESULT GetVersionInfo(BSTR* version) = 0;
    virtual HRESULT GetDTMInfo(BSTR* info) = 0;
    // The caller passes an initialised VARIANT; it receives the item's value.
    virtual HRESULT GetItem(BSTR name, VARIANT* value) = 0;
    // By COM convention the value stays the caller's, who clears it after the call; an
    // implementation that keeps it needs its own copy.
    virtual HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result) = 0;
    virtual HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                           VARIANT_BOOL lockDataSet, VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet,
                                             VARIANT_BOOL* result) = 0;
};

// Calls from other threads run on the object's own thread.
class DTMBaseServicesProxy : public quillon::com::Proxy<IDTMBaseServices> {
public:
    using Proxy::Proxy;
    HRESULT CloseRequest(BSTR invokeId) override { return Forward(&IDTMBaseServices::CloseRequest, invokeId); }
    HRESULT GetText(BSTR key, BSTR* text) override { return Forward(&IDTMBaseServices::GetText, key, text); }
    HRESULT LockDataSet(VARIANT_BOOL* result) override { return Forward(&IDTMBaseServices::LockDataSet, result); }
    HRESULT UnlockDataSet(VARIANT_BOOL* result) override
    {
        // LockDataSet has the same signature, so naming it here by mistake would still compile.
        return Forward(&IDTMBaseServices::UnlockDataSet, result);
    }
    HRESULT GetVersionInfo(BSTR* version) override { return Forward(&IDTMBaseServices::GetVersionInfo, version); }
    HRESULT GetDTMInfo(BSTR* info) override { return Forward(&IDTMBaseServices::GetDTMInfo, info); }
    HRESULT GetItem(BSTR name, VARIANT* value) override
    {
        return Forward(&IDTMBaseServices::GetItem, name, value);
    }
    HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result) override
    {
        return Forward(&IDTMBaseServices::SetItem, name, value, result);
    }
    HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                   VARIANT_BOOL lockDataSet, VARIANT_BOOL* result) override
    {
        return Forward(&IDTMBaseServices::RegisterActiveXControl, progId, invokeId, control, lockDataSet, result);
    }
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result) override
    {
        return Forward(&IDTMBaseServices::UnregisterActiveXControl, invokeId, unlockDataSet, result);
    }
};
QUILLON_PROXY(IDTMBaseServices, DTMBaseServicesProxy);
