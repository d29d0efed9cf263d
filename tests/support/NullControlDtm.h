// A DTM object that refuses every call of IDtm and of the private services its controls use. A
// test's double derives from it (with any further interfaces it answers) and adds only what the
// test looks at.
#pragma once

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "tests/support/NullDtm.h"
#include "tests/support/NullParameterAccess.h"

namespace quillon::test {

template <class Derived, class... More>
class NullControlDtm : public NullParameterAccess<NullDtm<Derived, IDTMBaseServices, IParameterAccess, More...>> {
public:
    // IDTMBaseServices
    HRESULT CloseRequest(BSTR) override { return E_NOTIMPL; }
    HRESULT GetText(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT LockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UnlockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetVersionInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDTMInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetItem(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetItem(BSTR, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT RegisterActiveXControl(BSTR, BSTR, IDtmActiveXControl*, VARIANT_BOOL, VARIANT_BOOL*) override
    {
        return E_NOTIMPL;
    }
    HRESULT UnregisterActiveXControl(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

}  // namespace quillon::test
