// The FDT face of a DTM's user-interface control, created by the frame inside its own window.
#pragma once

#include "platform/com/Variant.h"

struct IDtm;

struct IDtmActiveXControl : IDispatch {
    QUILLON_INTERFACE(IDtmActiveXControl, IDispatch, "036D1486-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;
};
