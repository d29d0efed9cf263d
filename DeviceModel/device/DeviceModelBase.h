// The root of the device side of the DTM: the two parameter stores and every service that works
// on them, built in one fixed order when the DTM accepts its device type and torn down in order
// with the model.
//
// The order of the start: stores, communication, identification, the FDT services (upload,
// download, observe, documentation, persistence), the method layer, export, the user-interface
// service, the content's initializers, the fresh working copy of the offline store, online
// consistency. The services of the dataset and user-interface subsystems take their places in
// that order as they are built; until then their steps create nothing and their getters answer
// null.
//
// Threads: construction, Initialize and destruction run on the frame's thread; the getters are
// also called from the DTM worker, without a lock (the pointers are set only during Initialize,
// before any work is queued). Parameter values are guarded by the registry's device-model lock,
// which the services take; the model never takes it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "DeviceModel/model/CommonServices.h"
#include "DeviceModel/model/IDeviceModel.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/Parameters.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "platform/com/Bstr.h"

class CBaseException;
class CBaseLibraryInterfaces;
class CMenuBuilder;
class CDTMBase;
class CDeviceType;
class CMethodEnvironment;
class CObserveEnvironment;
class CPersistenceService;
class CUpDownLoadEnvironment;
class COperations;
class CUIManagerOutlet;
class CVirtualMemory;
class IDeviceContent;
class IObserveService;

class CDeviceModelBase : public IDeviceModel {
public:
    // The user-interface modes: layouts from a layout file, or written from the content's menu
    // trees. Any other mode builds no user-interface service.
    static constexpr int kLayoutFileUI = 0;
    static constexpr int kMenuBuilderUI = 1;

    // The empty model: buffers, the empty registry and the common services (whose logger starts
    // logging now).
    CDeviceModelBase();
    ~CDeviceModelBase() override;
    CDeviceModelBase(const CDeviceModelBase&) = delete;
    CDeviceModelBase& operator=(const CDeviceModelBase&) = delete;

    IParameters* GetParameters() override { return &m_parameters; }
    ICommunication* GetCommunicationService() override;
    IUIService* GetUIService() override { return m_uiService.get(); }
    IUploadService* GetUploadService() override { return m_uploadService.get(); }
    IObserveService* GetObserveService() override { return m_observeService.get(); }
    IDownloadService* GetDownloadService() override { return m_downloadService.get(); }
    IDocumentationService* GetDocumentationService() override;
    IAuditTrailService* GetAuditTrailService() override { return nullptr; }
    IIdentificationService* GetIdentificationService() override { return m_identification.get(); }
    IPersistenceService* GetPersistenceService() override;
    IExportService* GetExportService() override;
    IOperations* GetOperations() override;
    IOnlineConsistencyService* GetOnlineConsistencyService() override;
    ICommonServices* GetCommonServices() override { return m_commonServices.get(); }
    // The user-interface service when it writes its layouts from menu trees (every mode but the
    // layout file's): the menu tree of every control, filled by the content's menu initializer.
    CMenuBuilder* GetMenuBuilder() const { return m_menuBuilder; }

    // The start sequence; failures leave as CBaseException (after an error line and an error
    // message to the frame, except for a missing outlet or DTM base, which fail before anything
    // is built).
    virtual void Initialize(CDTMBase* dtmBase, int uiMode, CDeviceType* deviceType, const std::wstring& offlineProgId,
                            const std::wstring& onlineProgId);
    // The DTM releases its communication: a running method is cancelled and later pages end at
    // once, until the communication is set again.
    void StopMethods();
    void ResumeMethods();
    // The DTM releases itself: the methods stop and nothing more is sent to the controls.
    void Close();

    // The content that fills the model; none leaves the stores with the standard HART parameters
    // only and the method layer empty. Not owned; set before Initialize.
    void SetDeviceContent(IDeviceContent* content) { m_content = content; }
    CVirtualMemory* GetOfflineStore() const { return m_offline.get(); }
    CVirtualMemory* GetOnlineStore() const { return m_online.get(); }
    CMethodEnvironment* GetMethodEnvironment() const { return m_methodEnvironment.get(); }

protected:
    virtual void Callback_CreateCommunicationService() = 0;
    virtual void Callback_CreateMethodLayer() {}
    virtual void Callback_CreateIdentificationService() = 0;
    virtual void Callback_CreateExportService(CDTMBase* dtmBase) = 0;
    virtual void Callback_UIServiceCreated() {}
    // The layout file of the layout-file mode, in the DTM library's folder; none by default.
    virtual std::wstring GetLayoutFileName() const { return std::wstring(); }
    virtual void Callback_RunInitializers(CDeviceType*) {}
    // Creates the observe service on the environment, keeps it and answers it.
    virtual IObserveService* Callback_CreateObserveService(const CObserveEnvironment& environment);
    // The upload and download services of the device's protocol; none by default.
    virtual void Callback_CreateUpDownloadServices(const CUpDownLoadEnvironment&) {}
    void SetUpDownloadServices(std::unique_ptr<IUploadService> upload, std::unique_ptr<IDownloadService> download);
    void SetExportService(std::unique_ptr<IExportService> exportService);

    // The framework objects the model reaches the DTM through, with the outlet to the controls
    // on their user-interface manager; set by the derived model before the start.
    void SetLibraryInterfaces(std::unique_ptr<CBaseLibraryInterfaces> libraryInterfaces);
    CBaseLibraryInterfaces* GetLibraryInterfaces() const { return m_libraryInterfaces.get(); }
    CUIManagerOutlet* GetOutlet() const { return m_outlet.get(); }
    void SetCommunicationService(std::unique_ptr<ICommunication> communication);
    void SetIdentificationService(std::unique_ptr<IIdentificationService> identification);
    IDeviceContent* GetDeviceContent() const { return m_content; }
    void SetMethodLayer(std::unique_ptr<CMethodEnvironment> environment, std::unique_ptr<COperations> operations);
    void LogInfo(const wchar_t* description);

private:
    void CreateCore();
    void CreateCommunicationService();
    void CreateIdentificationService();
    void CreateFDTServices();
    void CreateOperations();
    void CreateExportService(CDTMBase* dtmBase);
    void CreateUIService(CDTMBase* dtmBase, int uiMode);
    void RunInitializers(CDeviceType* deviceType);
    // Both stores' updaters, offline first, keep the menu builder (null in a mode without one).
    void PassMenuBuilderToUpdaters();
    void ResetParameterBuffers();
    void CreateOnlineConsistencyService();
    std::unique_ptr<CVirtualMemory> CreateStore(CBinaryBuffer& data, const wchar_t* name, bool online,
                                                const std::wstring& observer);
    // Runs one step; whatever escapes becomes a CBaseException with the step's location, which
    // the report (when given) sees before it is thrown on.
    void Step(const std::function<void()>& work, const std::function<void(const CBaseException&)>& report = nullptr,
              LocationLine where = {});
    // The error line and the error message to the frame of a failed step.
    void ReportFailure(const CBaseException& error, const wchar_t* logText, const wchar_t* messageKey);

    // Declared in teardown order, last first: the members go in reverse.
    CBinaryBuffer m_offlineData;
    CBinaryBuffer m_onlineData;
    CParameters m_parameters;
    std::unique_ptr<CCommonServices> m_commonServices;
    std::unique_ptr<IUIService> m_uiService;
    CMenuBuilder* m_menuBuilder = nullptr;
    std::unique_ptr<CBaseLibraryInterfaces> m_libraryInterfaces;
    std::unique_ptr<CUIManagerOutlet> m_outlet;
    std::unique_ptr<ICommunication> m_communication;
    std::unique_ptr<IIdentificationService> m_identification;
    std::unique_ptr<CMethodEnvironment> m_methodEnvironment;
    std::unique_ptr<COperations> m_operations;
    std::unique_ptr<CVirtualMemory> m_online;
    std::unique_ptr<CVirtualMemory> m_offline;
    std::unique_ptr<IObserveService> m_observeService;
    std::unique_ptr<CPersistenceService> m_persistenceService;
    std::unique_ptr<IUploadService> m_uploadService;
    std::unique_ptr<IDownloadService> m_downloadService;
    std::unique_ptr<IOnlineConsistencyService> m_onlineConsistency;
    std::unique_ptr<IExportService> m_exportService;
    std::unique_ptr<IDocumentationService> m_documentationService;
    CDTMBase* m_dtmBase = nullptr;
    IDeviceContent* m_content = nullptr;
    std::wstring m_offlineProgId;
    std::wstring m_onlineProgId;
};
