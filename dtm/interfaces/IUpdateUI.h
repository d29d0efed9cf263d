// The notification interface of the DTM's controls: a numbered notification with its data
// (the DTM always sends a VT_BSTR text). The DTM and both control libraries share it.
#pragma once

#include "platform/com/Proxy.h"
#include "platform/com/Variant.h"

struct IUpdateUI : IDispatch {
    QUILLON_INTERFACE(IUpdateUI, IDispatch, "84FA3DE3-08F7-4ED6-92CF-17544FEECCF2");
    virtual HRESULT UpdateUI(LONG notificationId, VARIANT data) = 0;
};

// Calls from other threads run on the object's own thread.
class UpdateUIProxy : public quillon::com::Proxy<IUpdateUI> {
public:
    using Proxy::Proxy;
    HRESULT UpdateUI(LONG notificationId, VARIANT data) override
    {
        return Forward(&IUpdateUI::UpdateUI, notificationId, data);
    }
};
QUILLON_PROXY(IUpdateUI, UpdateUIProxy);
