/*
 * Builds, owns and tears down the parts of a device model: stores, communication, transfer,
 * persistence, method and user interface services. Initialize creates them in dependency order,
 * because later parts receive raw pointers to earlier ones, and the callbacks supply the
 * device-specific parts through the setters. Each creation runs in Step, which converts an
 * exception, optionally reports it and raises it again, so the first failure ends the sequence.
 * SetLibraryInterfaces must come before Initialize; Close stops the activity and the destructor
 * deletes the parts.
 */
#include "DeviceModel/device/DeviceModelBase.h"

#include "DeviceModel/ui/MenuBuilder.h"
#include "DeviceModel/ui/UIService.h"
#include "dtm/runtime/environment/DirectoryHelper.h"

#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/IIdentificationService.h"
#include "DeviceModel/dataset/DocumentationService.h"
#include "DeviceModel/dataset/IDownloadService.h"
#include "DeviceModel/dataset/IExportService.h"
#include "DeviceModel/dataset/IUploadService.h"
#include "DeviceModel/dataset/OnlineConsistencyService.h"
#include "DeviceModel/dataset/PersistenceService.h"
#include "DeviceModel/model/UpDownLoadEnvironment.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/model/BaseLibraryInterfaces.h"
#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/model/ObserveEnvironment.h"
#include "DeviceModel/device/ObserveService.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/core/DTMBase.h"
#include "DeviceModel/device/UIManagerOutlet.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/text/LanguageSupport.h"

namespace {

constexpr auto kSeverityError = DeviceModelSeverity::Error;

}  // namespace

CDeviceModelBase::CDeviceModelBase() : m_commonServices(std::make_unique<CCommonServices>()) {}

CDeviceModelBase::~CDeviceModelBase()
{
    if (m_commonServices) LogInfo(L"Shutting down Device Model ...");
    // This pointer refers into the object owned by m_uiService, so it is cleared before that
    // object goes.
    m_menuBuilder = nullptr;
    m_uiService.reset();
    m_identification.reset();
    m_observeService.reset();
    m_onlineConsistency.reset();
    m_exportService.reset();
    m_documentationService.reset();
    m_persistenceService.reset();
    m_uploadService.reset();
    m_downloadService.reset();
    // The stores go after the services that were given the parameters, and before the outlet and
    // the common services whose addresses they received in CreateStore.
    m_offline.reset();
    m_online.reset();
    m_communication.reset();
    // The methods go with the method layer, before the environment they reach.
    m_operations.reset();
    m_libraryInterfaces.reset();
    m_methodEnvironment.reset();
    m_outlet.reset();
    // Last of the services: nothing deleted after them may still log or look a name up.
    m_commonServices.reset();
}

IOperations* CDeviceModelBase::GetOperations() { return m_operations.get(); }

ICommunication* CDeviceModelBase::GetCommunicationService() { return m_communication.get(); }

void CDeviceModelBase::LogInfo(const wchar_t* description) { m_commonServices->GetLogger()->LogInfo(description, L""); }

void CDeviceModelBase::SetLibraryInterfaces(std::unique_ptr<CBaseLibraryInterfaces> libraryInterfaces)
{
    m_libraryInterfaces = std::move(libraryInterfaces);
    // The outlet is created even without a UI manager, so stores and services can hold one fixed
    // address. Calling this again after Initialize would delete the outlet they point to.
    m_outlet = std::make_unique<CUIManagerOutlet>(m_libraryInterfaces ? m_libraryInterfaces->GetUIManager() : nullptr);
}

void CDeviceModelBase::SetCommunicationService(std::unique_ptr<ICommunication> communication)
{
    m_communication = std::move(communication);
}

void CDeviceModelBase::SetIdentificationService(std::unique_ptr<IIdentificationService> identification)
{
    m_identification = std::move(identification);
}

void CDeviceModelBase::SetMethodLayer(std::unique_ptr<CMethodEnvironment> environment,
                                      std::unique_ptr<COperations> operations)
{
    m_methodEnvironment = std::move(environment);
    m_operations = std::move(operations);
}

// Reversible through ResumeMethods; the operations object stays in place, and without a method
// layer both calls do nothing.
void CDeviceModelBase::StopMethods()
{
    if (m_operations) m_operations->Close();
}

void CDeviceModelBase::ResumeMethods()
{
    if (m_operations) m_operations->Reopen();
}

void CDeviceModelBase::Close()
{
    // Methods are closed before the outlet is detached. The outlet object itself stays, because
    // the stores and services still hold its address.
    StopMethods();
    if (m_outlet) m_outlet->Detach();
}

// Steps nest: a failure in CreateOperations is reported there with ERROR_CREATING_OPERATIONS,
// raised again, and reported once more by Initialize with ERROR_CREATING_DEVICE_MODEL. Steps
// without a report function leave the reporting to the outer one.
void CDeviceModelBase::Step(const std::function<void()>& work, const std::function<void(const CBaseException&)>& report,
                            LocationLine where)
{
    // Stays without an error when the work succeeds, which is what the HasError test relies on.
    // Holding the error lets the report run after the handler has ended.
    CBaseException held;
    try {
        work();
    } catch (...) {
        held = ConvertCurrentException(where);
    }
    if (!held.HasError()) return;
    if (report) report(held);
    throw held;
}

void CDeviceModelBase::ReportFailure(const CBaseException& error, const wchar_t* logText, const wchar_t* messageKey)
{
    // Logged first, so the details are recorded even if signalling the frame fails; the frame gets
    // only the general text of the language key.
    m_commonServices->GetLogger()->Log(kSeverityError, logText, error.GetDescription().str());
    if (m_dtmBase) m_dtmBase->SignalError(GetLanguageText(messageKey));
}

void CDeviceModelBase::Initialize(CDTMBase* dtmBase, int uiMode, CDeviceType* deviceType,
                                  const std::wstring& offlineProgId, const std::wstring& onlineProgId)
{
    m_offlineProgId = offlineProgId;
    m_onlineProgId = onlineProgId;
    // These checks lie outside Step, so a missing argument is logged and raised but not signalled
    // to the frame.
    if (!m_libraryInterfaces) {
        LogInfo(L"Device Model can not be initialized because m_pBaseLibraryInterfaces is NULL!");
        throw CBaseException(CurrentLocation(), ErrorCode::NotSpecified, L"m_pBaseLibraryInterfaces is NULL");
    }
    if (!dtmBase) {
        LogInfo(L"Device Model can not be initialized because pDTMBase is NULL!");
        throw CBaseException(CurrentLocation(), ErrorCode::NotSpecified, L"pDTMBase is NULL");
    }
    // Set before the first step, because ReportFailure signals through it and the services created
    // below receive it.
    m_dtmBase = dtmBase;
    LogInfo(L"Initializing Device Model!");
    Step(
        [&] {
            // The order matters: the transfer services take the communication and identification
            // pointers, the UI service takes the operations, and the updaters take the menu
            // builder made with the UI service. After a failure the remaining steps are skipped,
            // and what was already built stays until the destructor.
            CreateCore();
            CreateCommunicationService();
            CreateIdentificationService();
            CreateFDTServices();
            CreateOperations();
            CreateExportService(dtmBase);
            CreateUIService(dtmBase, uiMode);
            RunInitializers(deviceType);
            PassMenuBuilderToUpdaters();
            ResetParameterBuffers();
            CreateOnlineConsistencyService();
            LogInfo(L"Device Model is up and running!");
        },
        [this](const CBaseException& error) {
            ReportFailure(error, L"Could not create Device Model", L"ERROR_CREATING_DEVICE_MODEL");
        });
}

// The store receives the addresses of the buffer, the common services and the outlet, so all three
// must exist before this call and outlive the store.
std::unique_ptr<CVirtualMemory> CDeviceModelBase::CreateStore(CBinaryBuffer& data, const wchar_t* name, bool online,
                                                              const std::wstring& observer)
{
    auto store = std::make_unique<CVirtualMemory>(&data, m_commonServices.get(), name, online);
    store->SetUIManager(m_outlet.get());
    store->AddObserver(observer);
    return store;
}

void CDeviceModelBase::CreateCore()
{
    Step([&] {
        m_online = CreateStore(m_onlineData, L"OnlineParameters", true, m_onlineProgId);
        LogInfo(L"Diagnosis Parameters are up and running!");
        m_offline = CreateStore(m_offlineData, L"OfflineParameters", false, m_offlineProgId);
        LogInfo(L"Configuration Parameters are up and running!");
        // The parameters get plain pointers under the store ids; ownership stays with m_online and
        // m_offline. The online store is the one selected at the end.
        m_parameters.AddVirtualMemory(m_online.get(), kOnlineStore);
        m_parameters.AddVirtualMemory(m_offline.get(), kOfflineStore);
        m_parameters.SelectVirtualMemory(kOnlineStore);
    });
}

void CDeviceModelBase::CreateCommunicationService()
{
    // The callback is expected to hand its result to SetCommunicationService; if it does not, the
    // pointer stays null and is passed on as null to the later services.
    Step([&] { Callback_CreateCommunicationService(); });
}

void CDeviceModelBase::CreateIdentificationService()
{
    Step([&] { Callback_CreateIdentificationService(); });
}

void CDeviceModelBase::CreateFDTServices()
{
    Step([&] {
        CBaseLibraryInterfaces* interfaces = m_libraryInterfaces.get();
        // Null entries are allowed when library interfaces are absent. The environment copies
        // pointers as they are now, so a communication or identification service set later would
        // not reach it.
        Callback_CreateUpDownloadServices(CUpDownLoadEnvironment(
            m_communication.get(), &m_parameters, m_commonServices.get(), m_dtmBase, m_identification.get(),
            interfaces ? interfaces->GetDTMStatus() : nullptr, interfaces ? interfaces->GetPersistenceManager() : nullptr,
            nullptr, interfaces ? interfaces->GetContainerServices() : nullptr));
        Callback_CreateObserveService(CObserveEnvironment(&m_parameters, m_outlet.get()));
        m_persistenceService = std::make_unique<CPersistenceService>(m_commonServices.get(), &m_parameters, m_dtmBase);
        m_documentationService = std::make_unique<CDocumentationService>(
            m_commonServices.get(), &m_parameters, m_dtmBase, interfaces ? interfaces->GetDeviceType() : nullptr);
        LogInfo(L"FDT Services are up and running!");
    });
}

void CDeviceModelBase::SetUpDownloadServices(std::unique_ptr<IUploadService> upload,
                                             std::unique_ptr<IDownloadService> download)
{
    m_uploadService = std::move(upload);
    m_downloadService = std::move(download);
}

IDocumentationService* CDeviceModelBase::GetDocumentationService() { return m_documentationService.get(); }

IExportService* CDeviceModelBase::GetExportService() { return m_exportService.get(); }

void CDeviceModelBase::SetExportService(std::unique_ptr<IExportService> exportService)
{
    m_exportService = std::move(exportService);
}

IOnlineConsistencyService* CDeviceModelBase::GetOnlineConsistencyService() { return m_onlineConsistency.get(); }

IPersistenceService* CDeviceModelBase::GetPersistenceService() { return m_persistenceService.get(); }

IObserveService* CDeviceModelBase::Callback_CreateObserveService(const CObserveEnvironment& environment)
{
    // The model owns the service; the returned pointer is borrowed and is valid until the service
    // is replaced or the destructor runs.
    m_observeService = std::make_unique<CObserveService>(environment);
    return m_observeService.get();
}

void CDeviceModelBase::CreateOperations()
{
    Step(
        [&] {
            Callback_CreateMethodLayer();
            // The link back to the operations is set only after the callback, when both halves of
            // the method layer have been handed over. It stays unset if no environment was
            // supplied.
            if (m_methodEnvironment) m_methodEnvironment->SetOperations(m_operations.get());
        },
        [this](const CBaseException& error) {
            ReportFailure(error, L"Could not create operations", L"ERROR_CREATING_OPERATIONS");
        });
}

void CDeviceModelBase::CreateExportService(CDTMBase* dtmBase)
{
    Step([&] { Callback_CreateExportService(dtmBase); },
         [this](const CBaseException& error) {
             ReportFailure(error, L"Could not create Export Service", L"ERROR_CREATING_EXPORT_SERVICE");
         });
}

void CDeviceModelBase::CreateUIService(CDTMBase* dtmBase, int uiMode)
{
    // The layout-file mode and the menu-builder mode each create their own service; any other mode
    // creates none here, yet the steps below still run.
    Step([&] {
        if (uiMode == kLayoutFileUI) {
            m_uiService = std::make_unique<CUIService>(
                &m_parameters, m_communication.get(), m_commonServices.get(), GetDocumentationService(), nullptr,
                CombinePath(CDirectoryHelper::GetModuleFolder(), GetLayoutFileName().c_str()).str(), dtmBase,
                m_operations.get());
        } else if (uiMode == kMenuBuilderUI) {
            auto menus =
                std::make_unique<CMenuBuilder>(&m_parameters, m_communication.get(), m_commonServices.get(),
                                               GetDocumentationService(), nullptr, dtmBase, m_operations.get());
            // Taken before the move, which leaves menus empty. Only this mode sets the pointer,
            // and it does not own the builder.
            m_menuBuilder = menus.get();
            m_uiService = std::move(menus);
        }
        // The printouts document what the controls show.
        if (auto* documentation = dynamic_cast<CDocumentationService*>(m_documentationService.get())) {
            documentation->SetUIService(GetUIService());
            documentation->SetViewServices(dtmBase,
                                           m_libraryInterfaces ? m_libraryInterfaces->GetFunctionManager() : nullptr,
                                           m_communication.get());
        }
        Callback_UIServiceCreated();
        LogInfo(L"UI Service is up and running!");
        // The method environment was created earlier, in CreateOperations, so it can learn of the
        // UI service only now.
        if (m_methodEnvironment) m_methodEnvironment->SetUIService(GetUIService());
    });
}

void CDeviceModelBase::RunInitializers(CDeviceType* deviceType)
{
    Step([&] { Callback_RunInitializers(deviceType); });
}

void CDeviceModelBase::PassMenuBuilderToUpdaters()
{
    // Null in layout-file mode, in which case the updaters are handed a null menu builder.
    IMenuBuilder* menus = m_menuBuilder;
    for (const std::int32_t storeId : {kOfflineStore, kOnlineStore})
        if (IVirtualMemory* store = m_parameters.GetVirtualMemory(storeId)) store->PassToUpdaters(menus);
}

void CDeviceModelBase::ResetParameterBuffers()
{
    IVirtualMemory* offline = m_parameters.GetVirtualMemory(kOfflineStore);
    // Runs after the initializers, so whatever they put into the offline store is there when the
    // copy is made.
    if (offline) offline->GetAdministration()->MakeCopy();
}

void CDeviceModelBase::CreateOnlineConsistencyService()
{
    Step(
        [&] {
            m_onlineConsistency = std::make_unique<COnlineConsistencyService>(m_communication.get(), &m_parameters,
                                                                              m_outlet.get(), m_dtmBase);
        },
        nullptr, FixedLocation(L"CDeviceModelBase::CreateOnlineConsistencyService"));
}
