// The DTM's parameter access as the descriptor tests need it: a kind and a ControlData text per
// parameter id, a count of the description requests and a failure to answer with.
#pragma once

#include <map>
#include <string>

#include "dtm/interfaces/IParameterAccess.h"
#include "platform/com/ComObject.h"

namespace uiedittest {

class FakeParameterAccess : public quillon::com::ComObject<FakeParameterAccess, IParameterAccess> {
public:
    struct Description {
        LONG kind = 0;
        std::wstring text;
    };
    std::map<LONG, Description> descriptions;
    HRESULT failure = S_OK;
    int requests = 0;
    LONG lastDataSet = -1;

    HRESULT GetParameterDescription(LONG dataSet, LONG id, LONG* kind, BSTR* text) override
    {
        ++requests;
        lastDataSet = dataSet;
        if (FAILED(failure)) return failure;
        const auto found = descriptions.find(id);
        *kind = found == descriptions.end() ? 4 : found->second.kind;
        *text = SysAllocString(found == descriptions.end() ? L"<ControlData />" : found->second.text.c_str());
        return S_OK;
    }
    HRESULT GetLayoutDescription(BSTR, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetViewDataEx(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetViewData(LONG, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetEngineeringValue(LONG, LONG, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT RequestParameterRead(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT RequestParameterWrite(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CancelParameterReads(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CancelParameterWrites(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ManageEditSession(LONG, LONG, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFunctionIdOfCall(BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT GetControlLayoutDescription(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
};

inline ComPtr<FakeParameterAccess> MakeFakeAccess() { return ComPtr<FakeParameterAccess>(new FakeParameterAccess()); }

}  // namespace uiedittest
