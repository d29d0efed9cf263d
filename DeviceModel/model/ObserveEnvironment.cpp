/*
 * Keeps both pointers exactly as given, without a null check.
 */
#include "DeviceModel/model/ObserveEnvironment.h"

CObserveEnvironment::CObserveEnvironment(IParameters* parameters, IUIManager* uiManager)
    : parameters_(parameters), uiManager_(uiManager)
{
}

CObserveEnvironment::~CObserveEnvironment() = default;
