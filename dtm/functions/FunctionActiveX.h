// A user-interface function of the list: the frame opens its ActiveX control (named by ProgID)
// instead of running it, and it is disabled while its control is open.
#pragma once

#include "dtm/functions/FunctionBase.h"
#include "dtm/functions/IFunctionActiveXInfo.h"
#include "dtm/functions/IFunctionCommand.h"

class CUIManager;

class CFunctionActiveX : public CFunctionBase, public IFunctionActiveXInfo, public IFunctionCommand {
public:
    // The user-interface manager is borrowed.
    CFunctionActiveX(LONG functionId, const _bstr_t& progId, CUIManager* uiManager);

    // As the availability mode says, and no control of this ProgID open for this function.
    bool IsEnabled(LONG operationPhase) override;
    _bstr_t GetProgId() override { return m_progId; }
    // Asks the frame to open the control; tells the executor, when given, whether it will.
    void Execute(const _bstr_t& invokeId, IDTMNotification* executor) override;

private:
    _bstr_t m_progId;
    CUIManager* m_uiManager;
};
