// The status of one view, rolled up from the states of its parameters in element order, as the
// navigation tree and the offline control's view icons show it.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceModel/ui/ParameterDescriptionBuilder.h"

enum EViewStatus : std::uint32_t {
    EViewClean = 0,
    EViewPendingChange = 3,
    EViewSemanticError = 4,
    EViewNotAvailable = 5,
    EViewSemanticErrorAndPendingChange = 7,
};

class CViewStatus {
public:
    // Takes one parameter's state; false once a parameter was not available, after which the
    // caller stops: what follows an unavailable value says nothing reliable about the view.
    bool Add(const ParameterAvailability& state);
    std::uint32_t GetStatus() const;
    // The last semantic error text met, also that of the unavailable parameter that ended the walk.
    const std::wstring& GetErrorText() const { return m_errorText; }

private:
    bool m_allAvailable = true;
    bool m_semanticError = false;
    bool m_pendingChange = false;
    std::wstring m_errorText;
};
