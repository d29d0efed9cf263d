// The device DTM: the class that makes the FDT framework of CDTMBase the DTM of the Quillon
// device type. It reads the settings, answers the framework's hooks, keeps the tag and the HART
// polling address in step with the parameter stores, and runs every long operation as a queued
// request on its own worker thread.
//
// Threads: the hooks run on the frame's thread; the requests on the worker (a single-threaded
// apartment, started at IDtm::SetCommunication or by the first request that needs it); the
// shutdown of IDtm::PrepareToReleaseCommunication on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "DeviceModel/parameters/IParameterObserver.h"
#include "DeviceModel/ui/BrandingManager.h"
#include "dtm/HART/SlaveAddressInfo.h"
#include "dtm/core/DTMBase.h"
#include "dtm/interfaces/IStateObserver.h"
#include "dtm/device/CommandRequest.h"
#include "dtm/device/DTMSettings.h"
#include "dtm/device/LockedStringObject.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/threading/ThreadInfo.h"
#include "dtm/runtime/threading/WorkerQueue.h"
#include "platform/com/ComPtr.h"

class IParameters;
class IVirtualMemory;
struct IFdtCommunication;

class CDTMCoreImpl : public CDTMBase, public IStateObserver, public IParameterObserver {
public:
    // What the identity check of the connected device found.
    enum IdentityCheckState : LONG { NotChecked = 0, IdentityConfirmed = 1, IdentityCheckFailed = 2 };

    // Builds everything and reads nothing.
    CDTMCoreImpl();
    // Stops what still runs (worker, shutdown thread) before the members go.
    ~CDTMCoreImpl() override;

    // Reads the settings and the branding data beside the library, then initialises the
    // framework (logger, service object, language). FALSE when the DTM cannot work.
    BOOL Initialize(HINSTANCE module, IDtm* self) override;
    // Ends the worker and the shutdown thread before the service object goes.
    void Terminate() override;
    // The services library's service object.
    IDTMServiceObject* CreateServiceObject() override;

    // ---- framework hooks ----
    void Callback_SetLanguage(const _bstr_t& languageId) override;
    bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) override;
    void Callback_FillDTMInformation(CDTMInformationDocument& document) override;
    CLSID Callback_GetClassID() override;
    void Callback_ConfigureLogger() override;
    void Callback_SetDeviceType(CDeviceType& deviceType) override;
    _bstr_t Callback_GetTag() override;
    bool Callback_SetCommunication() override;
    bool Callback_PrepareToReleaseCommunication(bool& signalLater) override;
    bool Callback_PrepareToRelease() override;
    bool Callback_ExecuteFunction(LONG functionId, const _bstr_t& invokeId, _bstr_t& resultText,
                                  bool& signalLater) override;
    void Callback_FillParameterDocument(CDTMParameterDocument& document) override;
    bool Callback_SetParameterDocument(CDTMParameterDocument& document) override;
    void Callback_GetItem(const _bstr_t& name, VARIANT& value) override;
    bool Callback_SetItem(const _bstr_t& name, const VARIANT& value) override;
    _bstr_t Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType, const _bstr_t& protocolId) override;

    // ---- listeners of the state machine and of the tag parameters ----
    void OnStateChanged(LONG previousState, LONG newState, const _bstr_t& text) override;
    void OnParameterWritten(std::int32_t parameterId, std::int32_t storeId) override
    {
        SyncTagFromOnlineStore(parameterId, storeId);
    }
    void OnParameterReceived(std::int32_t parameterId, std::int32_t storeId) override
    {
        SyncTagFromStore(parameterId, storeId);
    }

    // ---- the worker ----
    // Hand the request to the front or the back of the queue; false, leaving it with the
    // caller, while the worker does not run or stops.
    bool PushFrontRequest(CommandRequest* request) { return m_workerQueue.PushFront(request); }
    bool PushBackRequest(CommandRequest* request) { return m_workerQueue.PushBack(request); }
    // The worker's dispatcher; a type it does not know is ignored.
    virtual void ExecuteRequest(CommandRequest* request);
    // The shutdown of IDtm::PrepareToReleaseCommunication, on its own thread.
    unsigned ShutdownThreadProc();

    // Copies the slave address into parameter 1 of both stores; failures are only logged.
    void LinkSlaveAddressWithDeviceModel();
    void SyncTagFromOnlineStore(std::int32_t parameterId, std::int32_t storeId);
    void SyncTagFromStore(std::int32_t parameterId, std::int32_t storeId);

    const CDTMSettings& GetSettings() const { return m_settings; }
    CBrandingManager& GetBrandingManager() { return m_brandingManager; }
    CSlaveAddressInfo& GetSlaveAddressInfo() { return m_slaveAddress; }
    LONG GetMaxNumberOfWorkerQueueItems() const { return static_cast<LONG>(m_maxNumberOfWorkerQueueItems); }
    LONG GetIdentityCheckState() const { return m_identityCheckState; }
    void SetIdentityCheckState(LONG state) { m_identityCheckState = state; }
    bool IsShuttingDown() const { return m_shuttingDown; }
    bool IsWorkerRunning() { return m_workerQueue.IsStarted(); }
    // Requests waiting for the worker (the one in hand not counted).
    std::size_t GetWorkerQueueSize() { return m_workerQueue.Size(); }

    // The tag rules of a DTM parameter document: at most 8 characters, each of Packed ASCII.
    static bool IsPackedAscii(wchar_t character);
    static constexpr unsigned kMaxTagLength = 8;

protected:
    // The folder of the library that holds the module.
    virtual _bstr_t FindModuleFolder(HINSTANCE module);
    // The device model's parameter stores; none until the device model is built.
    virtual IParameters* GetParameterStores();
    // The frame's communication interface that the worker holds for itself (worker thread only).
    IFdtCommunication* GetWorkerCommunication() const { return m_workerCommunication.get(); }

private:
    void ReadSettings();
    _bstr_t ResolveLanguage(const _bstr_t& path, const _bstr_t& languageId, bool& supported);
    void AddFunctions();
    _bstr_t GetDefaultTag() const;
    void InitializeDeviceModel(CDeviceType& deviceType);
    bool ApplyParameterDocument(CDTMParameterDocument& document);
    _bstr_t StoreTagText(std::int32_t storeId);
    static void WriteSlaveAddress(IVirtualMemory& store, BYTE address);
    _variant_t ItemValue(const _bstr_t& name);
    _bstr_t GetDTMVersion();
    _bstr_t GetIdentityCheckNeeded();

    // Queues the request, deleting it when the queue refuses it; whether it was queued.
    bool QueueRequest(CommandRequest* request, bool atFront);
    void StartWorker();
    // Flushes the queue and stops the worker; the request in hand completes first.
    void StopWorker(bool pumpMessages);
    // Waits until no shutdown works any more (its final event may still be under way).
    void WaitForShutdownWork();
    // Waits until every shutdown thread has ended; not from inside the frame's handler of the
    // final event of a shutdown, which that thread waits for.
    void JoinShutdownThreads();
    void ForgetEndedShutdownThreads();
    // Ends the shutdown's work and the worker, serving the calling thread's messages meanwhile;
    // with the join, also waits for the shutdown threads' end.
    void EndThreads(bool joinShutdownThreads);
    void CloseConnection();
    void ResetReadOptimizer();
    void StoreChangedTag();
    // Inside a catch block: the standard log entry of a hook that keeps what it caught.
    void LogCaught(const wchar_t* operation);

    CLockedStringObject m_tag;  // also written on the worker
    // The frame's communication interface as the worker holds it between requests 6 and 7.
    // The HART communication provider is not built yet: until it is, this cache stands in for
    // its optimised access.
    ComPtr<IFdtCommunication> m_workerCommunication;
    Threading::CWorkerQueue<CDTMCoreImpl, CommandRequest> m_workerQueue;
    std::atomic<ULONG> m_maxNumberOfWorkerQueueItems{20};
    std::atomic<LONG> m_identityCheckState{NotChecked};
    _bstr_t m_moduleFolder{L""};
    CDTMSettings m_settings;
    CBrandingManager m_brandingManager;
    _bstr_t m_deviceTypeName{L""};
    std::atomic<bool> m_shuttingDown{false};
    CSlaveAddressInfo m_slaveAddress;
    // Shutdown threads not yet waited for, and whether none of them still works (set before
    // each raises its final event).
    std::vector<Threading::ThreadInfo> m_shutdownThreads;
    Threading::CEvent m_shutdownIdle;
};
