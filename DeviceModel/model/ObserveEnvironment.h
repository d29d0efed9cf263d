// What the device model hands to the observe service: the store registry and the user-interface
// manager, neither owned.
#pragma once

class CUIManager;
class IParameters;

class CObserveEnvironment {
public:
    CObserveEnvironment(IParameters* parameters, CUIManager* uiManager);
    virtual ~CObserveEnvironment();

    IParameters* GetParameters() const { return parameters_; }
    CUIManager* GetUIManager() const { return uiManager_; }

private:
    IParameters* parameters_;
    CUIManager* uiManager_;
};
