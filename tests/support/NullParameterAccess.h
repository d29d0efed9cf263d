// The DTM's parameter access refusing every call, laid over a COM object that offers
// IParameterAccess: a test's double overrides only the calls the test looks at.
#pragma once

#include "dtm/interfaces/IParameterAccess.h"

namespace quillon::test {

template <class Base>
class NullParameterAccess : public Base {
public:
    HRESULT GetLayoutDescription(BSTR, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetViewDataEx(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetViewData(LONG, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetParameterDescription(LONG, LONG, LONG*, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetEngineeringValue(LONG, LONG, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT RequestParameterRead(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT RequestParameterWrite(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CancelParameterReads(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CancelParameterWrites(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ManageEditSession(LONG, LONG, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFunctionIdOfCall(BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT GetControlLayoutDescription(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
};

}  // namespace quillon::test
