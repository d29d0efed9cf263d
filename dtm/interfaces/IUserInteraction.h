// Messages and questions shown through the frame's user dialog.
#pragma once

#include "dtm/interfaces/UserDialogCodes.h"
#include "platform/com/Proxy.h"
#include "platform/com/Variant.h"

struct IUserInteraction : IDispatch {
    QUILLON_INTERFACE(IUserInteraction, IDispatch, "630FEF21-2DDE-457B-BFDD-0CF505312E11");
    virtual HRESULT ShowUserMessage(LONG messageType, BSTR title, BSTR text) = 0;
    virtual HRESULT ShowUserQuestion(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                                     LONG* answer) = 0;
};

// Calls from other threads run on the object's own thread.
class UserInteractionProxy : public quillon::com::Proxy<IUserInteraction> {
public:
    using Proxy::Proxy;
    HRESULT ShowUserMessage(LONG messageType, BSTR title, BSTR text) override
    {
        return Forward(&IUserInteraction::ShowUserMessage, messageType, title, text);
    }
    HRESULT ShowUserQuestion(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                             LONG* answer) override
    {
        return Forward(&IUserInteraction::ShowUserQuestion, messageType, title, text, buttons, defaultButton, answer);
    }
};
QUILLON_PROXY(IUserInteraction, UserInteractionProxy);

// The calls with the dialog's own types: a control names the codes, and they cross as their
// numbers.
inline HRESULT ShowUserMessage(IUserInteraction& user, MessageType type, const _bstr_t& title, const _bstr_t& text)
{
    return user.ShowUserMessage(DialogCode(type), title.GetBSTR(), text.GetBSTR());
}

// The answer is NoButton unless the dialog gave one.
inline HRESULT ShowUserQuestion(IUserInteraction& user, MessageType type, const _bstr_t& title, const _bstr_t& text,
                                MessageButtons buttons, DefaultButton defaultButton, MessageAnswer& answer)
{
    LONG pressed = DialogCode(MessageAnswer::NoButton);
    const HRESULT hr = user.ShowUserQuestion(DialogCode(type), title.GetBSTR(), text.GetBSTR(), DialogCode(buttons),
                                             DialogCode(defaultButton), &pressed);
    answer = SUCCEEDED(hr) ? static_cast<MessageAnswer>(pressed) : MessageAnswer::NoButton;
    return hr;
}
