// The DTM's parameter access as the descriptor tests need it: a kind and a ControlData text per
// parameter id, a count of the description requests and a failure to answer with.
#pragma once

#include <map>
#include <string>

#include "dtm/interfaces/IParameterAccess.h"
#include "platform/com/ComObject.h"
#include "tests/support/NullParameterAccess.h"

namespace uiedittest {

class FakeParameterAccess
    : public quillon::test::NullParameterAccess<quillon::com::ComObject<FakeParameterAccess, IParameterAccess>> {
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
};

inline ComPtr<FakeParameterAccess> MakeFakeAccess() { return ComPtr<FakeParameterAccess>(new FakeParameterAccess()); }

}  // namespace uiedittest
