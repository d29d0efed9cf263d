// Messages and questions shown through the frame's user dialog.
#pragma once

#include "platform/com/Proxy.h"
#include "platform/com/Variant.h"

struct IUserInteraction : IDispatch {
    QUILLON_INTERFACE(IUserInteraction, IDispatch, "630FEF21-2DDE-457B-BFDD-0CF505312E11");
    virtual HRESULT ShowUserMessage(LONG messageType, BSTR title, BSTR text) = 0;
    virtual HRESULT ShowUserQuestion(LONG messageType, BSTR title, BSTR text, LONG buttons,
                                     LONG defaultAnswer, LONG* answer) = 0;
};

// Calls from other threads run on the object's own thread.
class UserInteractionProxy : public quillon::com::Proxy<IUserInteraction> {
public:
    using Proxy::Proxy;
    HRESULT ShowUserMessage(LONG messageType, BSTR title, BSTR text) override
    {
        return Forward(&IUserInteraction::ShowUserMessage, messageType, title, text);
    }
    HRESULT ShowUserQuestion(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultAnswer,
                             LONG* answer) override
    {
        return Forward(&IUserInteraction::ShowUserQuestion, messageType, title, text, buttons, defaultAnswer,
                       answer);
    }
};
QUILLON_PROXY(IUserInteraction, UserInteractionProxy);
