// What the device model hands to the observe service: plain pointers, none owned.
#pragma once

class IParameters;
class IUIManager;

class CObserveEnvironment {
public:
    CObserveEnvironment(IParameters* parameters, IUIManager* uiManager);
    virtual ~CObserveEnvironment();

    // The store registry.
    IParameters* GetParameters() const { return parameters_; }
    // The open controls, told when the observed list changes.
    IUIManager* GetUIManager() const { return uiManager_; }

private:
    IParameters* parameters_;
    IUIManager* uiManager_;
};
