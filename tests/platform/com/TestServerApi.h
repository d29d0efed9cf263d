// The interface and class ids of the test server library.
#pragma once

#include "platform/com/Com.h"

struct ITestWidget : IUnknown {
    QUILLON_INTERFACE(ITestWidget, IUnknown, "6A0C4E1B-3B7D-4D7C-9F0E-2B1A5C4D3E21");
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
};

constexpr CLSID CLSID_TestWidget = MakeGuid("D1E2F3A4-B5C6-4D7E-8F90-A1B2C3D4E5F6");
constexpr CLSID CLSID_Unserved = MakeGuid("0F1E2D3C-4B5A-4968-8776-655443322110");
