// What the device model hands to the upload and download services: plain pointers, none owned.
#pragma once

// Forward declarations are enough here because the class only stores and returns pointers. Code
// that calls a service through a getter must include that service's own header.
class IDTMNotification;
class CPersistenceManager;
class IAuditTrailService;
class ICommonServices;
class ICommunication;
class IContainerServices;
class IDTMStatus;
class IIdentificationService;
class IParameters;

// The set of services is fixed at construction: there are no setters, and a different set needs a
// new object.
class CUpDownLoadEnvironment {
public:
    CUpDownLoadEnvironment(ICommunication* communication, IParameters* parameters, ICommonServices* commonServices,
                           IDTMNotification* notification, IIdentificationService* identification, IDTMStatus* dtmStatus,
                           CPersistenceManager* persistenceManager, IAuditTrailService* auditTrail,
                           IContainerServices* containerServices);
    CUpDownLoadEnvironment(const CUpDownLoadEnvironment& other);
    // Together with the lack of setters this keeps the pointers unchanged for the object's whole
    // life.
    CUpDownLoadEnvironment& operator=(const CUpDownLoadEnvironment&) = delete;
    // Virtual, so a derived environment can be deleted through a pointer to this class.
    virtual ~CUpDownLoadEnvironment();

    // The getters are const but return pointers to non-const objects, so a const environment still
    // lets its user change the services.
    ICommunication* GetCommunication() const { return communication_; }
    IParameters* GetParameters() const { return parameters_; }
    ICommonServices* GetCommonServices() const { return commonServices_; }
    // The DTM object's outlet of frame events.
    IDTMNotification* GetNotification() const { return notification_; }
    IIdentificationService* GetIdentificationService() const { return identification_; }
    IDTMStatus* GetDTMStatus() const { return dtmStatus_; }
    CPersistenceManager* GetPersistenceManager() const { return persistenceManager_; }
    // Null in this system: no audit-trail service is created.
    IAuditTrailService* GetAuditTrailService() const { return auditTrail_; }
    IContainerServices* GetContainerServices() const { return containerServices_; }

private:
    // Members are initialized in this order, which the constructor's initializer list repeats.
    ICommunication* communication_;
    IParameters* parameters_;
    ICommonServices* commonServices_;
    IDTMNotification* notification_;
    IIdentificationService* identification_;
    IDTMStatus* dtmStatus_;
    CPersistenceManager* persistenceManager_;
    IAuditTrailService* auditTrail_;
    IContainerServices* containerServices_;
};
