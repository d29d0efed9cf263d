// A stand-in control the end-to-end tests register under the online control's ProgID before the
// real control: the DTM tells the first control registered of the ProgID's changes, so the test
// hears each notice through it. It always accepts its start and its release; what it does with a
// notice is the test's own.
#pragma once

#include "dtm/interfaces/IUpdateUI.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmActiveXControl.h"

namespace realdtmcontrol {

template <class Derived>
class ControlObserver : public ComObject<Derived, IDtmActiveXControl, IUpdateUI> {
public:
    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    // The real control, to which the observer hands on what the test lets through.
    ComPtr<IUpdateUI> control;
};

}  // namespace realdtmcontrol
