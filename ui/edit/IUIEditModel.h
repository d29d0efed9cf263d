// The edit model as the control object and the controller see it: its context, its start and
// end, the events and notifications it receives, and what it says about editing and closing.
#pragma once

#include <string>

#include "platform/com/Unknown.h"
#include "ui/edit/IInternalUpdateUI.h"

class CUIEventBase;
class CTextProvider;
class IUIController;

class IUIEditModel : public IInternalUpdateUI {
public:
    // The DTM object may be any of its interfaces.
    virtual void SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm,
                            const std::wstring& invokeId, const std::wstring& progId) = 0;
    virtual void Init() = 0;
    virtual void Detach() = 0;
    virtual bool OnUIEvent(CUIEventBase& event) = 0;
    virtual void ShowHelp(int viewId, unsigned long helpContextId) = 0;
    virtual void SetContextText(const std::wstring& text) = 0;
    virtual void SetUserLevel(const std::wstring& userLevel) = 0;
    virtual bool IsEditAllowed() = 0;
    virtual bool CanClose() = 0;
    virtual void OnViewStateChanged(int viewId) = 0;
};
