/*
 * Answers from the DTM state and the language table at each call, so a changed state or language
 * shows at the next one.
 */
#include "dtm/functions/FunctionBase.h"

#include "dtm/interfaces/DTMStates.h"
#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/runtime/text/LanguageSupport.h"

CFunctionBase::CFunctionBase(LONG functionId) : m_functionId(functionId) {}

bool CFunctionBase::IsEnabled(LONG)
{
    // Any mode other than these two enables the function, kAlways and unknown numbers alike.
    if (m_availabilityMode != kWithCommunication && m_availabilityMode != kWithoutCommunication) return true;
    // Without a status holder the DTM counts as just created.
    const LONG state = m_status ? m_status->GetState() : DTMState::Up;
    const bool communicationSet = DTMState::IsCommunicationSet(state);
    return m_availabilityMode == kWithCommunication ? communicationSet : !communicationSet;
}

_bstr_t CFunctionBase::GetLabel()
{
    CLanguageSupport* language = GetLanguageSupport();
    return language->HasText(m_label) ? language->GetText(m_label) : m_label;
}

void CFunctionBase::SetLabel(const _bstr_t& label)
{
    m_label = label;
    // Set for an empty label too, which then still counts as one.
    m_hasLabel = true;
}
