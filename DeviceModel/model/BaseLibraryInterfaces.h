// The framework objects the device model reaches the DTM through, handed over once in one record.
//
// The record owns none of them: they belong to the DTM framework and outlive the device model.
#pragma once

class CDTMBase;
class CDeviceType;
class CFunctionManagerImpl;
class CPersistenceManager;
class CUIManager;
class IContainerServices;
class IDTMStatus;

class CBaseLibraryInterfaces {
public:
    CBaseLibraryInterfaces(CDTMBase* dtmBase, CUIManager* uiManager, CDeviceType* deviceType,
                           IContainerServices* containerServices, CFunctionManagerImpl* functionManager,
                           IDTMStatus* dtmStatus, CPersistenceManager* persistenceManager);
    virtual ~CBaseLibraryInterfaces();

    // The DTM object's base; also the outlet of frame events (IDTMNotification).
    CDTMBase* GetDTMBase() const { return dtmBase_; }
    CUIManager* GetUIManager() const { return uiManager_; }
    CDeviceType* GetDeviceType() const { return deviceType_; }
    IContainerServices* GetContainerServices() const { return containerServices_; }
    CFunctionManagerImpl* GetFunctionManager() const { return functionManager_; }
    IDTMStatus* GetDTMStatus() const { return dtmStatus_; }
    CPersistenceManager* GetPersistenceManager() const { return persistenceManager_; }

private:
    CDTMBase* dtmBase_;
    CUIManager* uiManager_;
    CDeviceType* deviceType_;
    IContainerServices* containerServices_;
    CFunctionManagerImpl* functionManager_;
    IDTMStatus* dtmStatus_;
    CPersistenceManager* persistenceManager_;
};
