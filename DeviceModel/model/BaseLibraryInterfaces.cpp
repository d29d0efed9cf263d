/*
 * Stores the seven framework pointers as they are handed over, without a test for null, and
 * deletes none of them, so a getter can return null if the creator passed null.
 */
#include "DeviceModel/model/BaseLibraryInterfaces.h"

CBaseLibraryInterfaces::CBaseLibraryInterfaces(CDTMBase* dtmBase, CUIManager* uiManager, CDeviceType* deviceType,
                                               IContainerServices* containerServices,
                                               CFunctionManagerImpl* functionManager, IDTMStatus* dtmStatus,
                                               CPersistenceManager* persistenceManager)
    : dtmBase_(dtmBase),
      uiManager_(uiManager),
      deviceType_(deviceType),
      containerServices_(containerServices),
      functionManager_(functionManager),
      dtmStatus_(dtmStatus),
      persistenceManager_(persistenceManager)
{
}

CBaseLibraryInterfaces::~CBaseLibraryInterfaces() = default;
