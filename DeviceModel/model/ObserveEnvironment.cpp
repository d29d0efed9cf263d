#include "DeviceModel/model/ObserveEnvironment.h"

CObserveEnvironment::CObserveEnvironment(IParameters* parameters, CUIManager* uiManager)
    : parameters_(parameters), uiManager_(uiManager)
{
}

CObserveEnvironment::~CObserveEnvironment() = default;
