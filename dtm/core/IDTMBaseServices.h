// The DTM object's private services for its own user-interface controls: registration of an
// open control, the data-set lock, the status document, named items, language texts.
// The DTM and every control share this declaration.
#pragma once

#include "platform/com/Variant.h"

struct IDtmActiveXControl;

struct IDTMBaseServices : IDispatch {
    QUILLON_INTERFACE(IDTMBaseServices, IDispatch, "E6D84A96-909D-4346-AD9B-57C786D25860");
    virtual HRESULT CloseRequest(BSTR invokeId) = 0;
    virtual HRESULT GetText(BSTR key, BSTR* text) = 0;
    virtual HRESULT LockDataSet(VARIANT_BOOL* result) = 0;
    virtual HRESULT UnlockDataSet(VARIANT_BOOL* result) = 0;
    virtual HRESULT GetVersionInfo(BSTR* version) = 0;
    virtual HRESULT GetDTMInfo(BSTR* info) = 0;
    // The caller passes an initialised VARIANT; it receives the item's value.
    virtual HRESULT GetItem(BSTR name, VARIANT* value) = 0;
    virtual HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result) = 0;
    virtual HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                           VARIANT_BOOL lockDataSet, VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet,
                                             VARIANT_BOOL* result) = 0;
};
