// The device model as the rest of the DTM reaches it: one getter per service. A service that was
// not created answers null; the audit-trail service is never created.
#pragma once

class ICommonServices;
class ICommunication;
class IDocumentationService;
class IDownloadService;
class IExportService;
class IIdentificationService;
class IObserveService;
class IOnlineConsistencyService;
class IOperations;
class IParameters;
class IPersistenceService;
class IUIService;
class IUploadService;

class IAuditTrailService;

class IDeviceModel {
public:
    virtual ~IDeviceModel() = default;

    // None of the results is to be deleted by the caller.
    virtual IParameters* GetParameters() = 0;
    virtual ICommunication* GetCommunicationService() = 0;
    virtual IUIService* GetUIService() = 0;
    virtual IUploadService* GetUploadService() = 0;
    virtual IObserveService* GetObserveService() = 0;
    virtual IDownloadService* GetDownloadService() = 0;
    virtual IDocumentationService* GetDocumentationService() = 0;
    virtual IAuditTrailService* GetAuditTrailService() = 0;
    virtual IIdentificationService* GetIdentificationService() = 0;
    virtual IPersistenceService* GetPersistenceService() = 0;
    virtual IExportService* GetExportService() = 0;
    virtual IOperations* GetOperations() = 0;
    virtual IOnlineConsistencyService* GetOnlineConsistencyService() = 0;
    virtual ICommonServices* GetCommonServices() = 0;
};
