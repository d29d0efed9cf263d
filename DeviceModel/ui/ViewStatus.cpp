#include "DeviceModel/ui/ViewStatus.h"

bool CViewStatus::Add(const ParameterAvailability& state)
{
    if (state.semanticError) m_errorText = state.semanticErrorText;
    if (!state.available) {
        m_allAvailable = false;
        return false;
    }
    m_semanticError = m_semanticError || state.semanticError;
    m_pendingChange = m_pendingChange || state.modified;
    return true;
}

std::uint32_t CViewStatus::GetStatus() const
{
    // Both a rejected value and an unapplied change: the view needs the user in either case.
    if (m_semanticError && m_pendingChange) return EViewSemanticErrorAndPendingChange;
    if (!m_allAvailable) return EViewNotAvailable;
    if (m_semanticError) return EViewSemanticError;
    if (m_pendingChange) return EViewPendingChange;
    return EViewClean;
}
