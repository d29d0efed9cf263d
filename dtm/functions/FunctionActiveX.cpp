/*
 * Ties a function entry to the user-interface manager, which is asked whether the control is open
 * and to open it.
 */
#include "dtm/functions/FunctionActiveX.h"

#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/functions/UIManager.h"

CFunctionActiveX::CFunctionActiveX(LONG functionId, const _bstr_t& progId, CUIManager* uiManager)
    : CFunctionBase(functionId), m_progId(progId), m_uiManager(uiManager)
{
}

bool CFunctionActiveX::IsEnabled(LONG operationPhase)
{
    // The state is tested first; the manager is asked only for a function that the state allows.
    return CFunctionBase::IsEnabled(operationPhase) && !m_uiManager->IsControlRegistered(m_progId, GetId());
}

void CFunctionActiveX::Execute(const _bstr_t& invokeId, IDTMNotification* executor)
{
    const bool opened = m_uiManager->RequestOpenControl(this);
    if (executor) executor->SignalFunctionFinished(invokeId, opened);
}
