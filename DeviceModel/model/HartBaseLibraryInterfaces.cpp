/*
 * Extends the record of framework objects by the HART access object, and lets code that holds only
 * the base type ask for it.
 */
#include "DeviceModel/model/HartBaseLibraryInterfaces.h"

CHartBaseLibraryInterfaces::CHartBaseLibraryInterfaces(CHartAccessSynchron* hartAccess, CDTMBase* dtmBase,
                                                       CUIManager* uiManager, CDeviceType* deviceType,
                                                       IContainerServices* containerServices,
                                                       CFunctionManagerImpl* functionManager,
                                                       IDTMStatus* dtmStatus, CPersistenceManager* persistenceManager)
    : CBaseLibraryInterfaces(dtmBase, uiManager, deviceType, containerServices, functionManager, dtmStatus,
                             persistenceManager),
      hartAccess_(hartAccess)
{
}

CHartBaseLibraryInterfaces::~CHartBaseLibraryInterfaces() = default;

CHartAccessSynchron* CHartBaseLibraryInterfaces::HartAccessOf(const CBaseLibraryInterfaces* interfaces)
{
    // The pointer form of dynamic_cast yields null, not an exception, for a plain record and for a
    // null argument, so both end in a null result. It relies on the base class having a virtual
    // destructor.
    const auto* hart = dynamic_cast<const CHartBaseLibraryInterfaces*>(interfaces);
    return hart ? hart->GetHartAccess() : nullptr;
}
