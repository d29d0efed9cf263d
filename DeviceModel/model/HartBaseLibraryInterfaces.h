// The library interfaces of a HART DTM: the framework objects and the DTM's HART access object.
//
// The HART services recognise this kind by a run-time type test (AsHart) and take the access
// object only when it succeeds; with plain library interfaces they start without one.
#pragma once

#include "DeviceModel/model/BaseLibraryInterfaces.h"

class CHartAccessSynchron;

class CHartBaseLibraryInterfaces : public CBaseLibraryInterfaces {
public:
    CHartBaseLibraryInterfaces(CHartAccessSynchron* hartAccess, CDTMBase* dtmBase, CUIManager* uiManager,
                               CDeviceType* deviceType, IContainerServices* containerServices,
                               CFunctionManagerImpl* functionManager, IDTMStatus* dtmStatus,
                               CPersistenceManager* persistenceManager);
    ~CHartBaseLibraryInterfaces() override;

    // Not owned: the device DTM core keeps it.
    CHartAccessSynchron* GetHartAccess() const { return hartAccess_; }

    // The HART access object of the bundle when it is a HART one, else null.
    static CHartAccessSynchron* HartAccessOf(const CBaseLibraryInterfaces* interfaces);

private:
    CHartAccessSynchron* hartAccess_;
};
