/*
 * Bundles borrowed service pointers: the constructor stores them unchecked, so a null argument
 * comes back as null from its getter.
 */
#include "DeviceModel/model/UpDownLoadEnvironment.h"

CUpDownLoadEnvironment::CUpDownLoadEnvironment(ICommunication* communication, IParameters* parameters,
                                               ICommonServices* commonServices, IDTMNotification* notification,
                                               IIdentificationService* identification, IDTMStatus* dtmStatus,
                                               CPersistenceManager* persistenceManager, IAuditTrailService* auditTrail,
                                               IContainerServices* containerServices)
    : communication_(communication),
      parameters_(parameters),
      commonServices_(commonServices),
      notification_(notification),
      identification_(identification),
      dtmStatus_(dtmStatus),
      persistenceManager_(persistenceManager),
      auditTrail_(auditTrail),
      containerServices_(containerServices)
{
}

// Copies the pointers, not the services: both environments then lead to the same objects, which
// must outlive each copy that is used.
CUpDownLoadEnvironment::CUpDownLoadEnvironment(const CUpDownLoadEnvironment& other) = default;

// Releases none of the services; their lifetime is managed elsewhere.
CUpDownLoadEnvironment::~CUpDownLoadEnvironment() = default;
