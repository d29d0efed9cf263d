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
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "DeviceModel/device/HARTDeviceModel.h"
#include "DeviceModel/parameters/IParameterObserver.h"
#include "DeviceModel/ui/BrandingManager.h"
#include "dtm/HART/CommunicationProvider.h"
#include "dtm/HART/HartAccessSynchron.h"
#include "dtm/HART/SlaveAddressInfo.h"
#include "dtm/core/DTMBase.h"
#include "dtm/interfaces/IStateObserver.h"
#include "dtm/device/CommandRequest.h"
#include "dtm/device/ControlUIService.h"
#include "dtm/device/DeferredDataSet.h"
#include "dtm/device/InformationCache.h"
#include "dtm/device/DTMSettings.h"
#include "dtm/device/LockedStringObject.h"
#include "dtm/interfaces/UserDialogCodes.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/threading/ThreadInfo.h"
#include "dtm/runtime/threading/WorkerQueue.h"
#include "platform/com/ComPtr.h"

class CDeviceAnswer;
class IDeviceContent;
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
    _bstr_t Callback_GetDTMInformation() override;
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

    // ---- IParameterAccess: the controls' views and parameters ----
    // Every operation answers only while one of the DTM's controls is registered: before, a
    // document operation returns E_FAIL and a queueing one FALSE. Documents come back as fresh
    // copies; a failure is logged and returns E_FAIL without a document.
    HRESULT GetLayoutDescription(BSTR progId, LONG dataSetKind, BSTR* layout);
    HRESULT GetViewDataEx(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* viewData);
    HRESULT GetViewData(LONG dataSetKind, BSTR controlList, BSTR* viewData);
    HRESULT GetParameterDescription(LONG dataSetKind, LONG parameterId, LONG* valueType, BSTR* description);
    HRESULT GetControlLayoutDescription(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* layout);
    // Sets the value from its text; the error text is empty when it was taken. For the offline
    // data set the offline control receives its new view states (kViewStatesNotice).
    HRESULT SetEngineeringValue(LONG dataSetKind, LONG parameterId, BSTR value, BSTR* error);
    // Queue a read or write of one parameter of the online data set for the worker; the key
    // names the requesting control's requests when they are cancelled. A read answers FALSE
    // unless the DTM is online and the read is needed; a read given up marks the values it
    // would have read invalid (change code 100).
    HRESULT RequestParameterRead(LONG dataSetKind, BSTR controlKey, LONG parameterId, VARIANT_BOOL urgent,
                                 VARIANT_BOOL* queued);
    HRESULT RequestParameterWrite(LONG dataSetKind, BSTR controlKey, LONG parameterId, VARIANT_BOOL urgent,
                                  VARIANT_BOOL* queued);
    // Remove the queued reads or writes of the key, or of every control; always TRUE.
    HRESULT CancelParameterReads(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done);
    HRESULT CancelParameterWrites(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done);
    // One step of a control's edit session (the edit codes below); see ControlAccess.cpp.
    HRESULT _ManageEditSession(LONG dataSetKind, LONG editCode, BSTR text, VARIANT_BOOL* answer);
    // The data set kind of the function the call names (2 online, 1 offline); any other
    // function leaves the value as it is.
    HRESULT GetFunctionIdOfCall(BSTR functionCall, LONG* dataSetKind);

    // The parameter store of a control's data set kind, and whether the kind is the online one.
    static LONG GetDataSetMemoryId(LONG dataSetKind);
    static bool IsOnlineDataSet(LONG dataSetKind);

    // What an edit-session call does.
    enum EditCode : LONG {
        EditPrepareOnline = 0,
        EditCancel = 1,
        EditApply = 2,
        EditDiscard = 3,
        EditRead = 4,
        EditWrite = 5,
        EditCancelReads = 6,
        EditCancelWrites = 7,
        EditPrint = 8,
        EditDocumentation = 9,
        EditMessage = 11,
        EditPreEditActions = 12,
        EditPostEditAction = 13,
        EditAskApplyOnClose = 14,
        EditApplyValue = 15,
        EditRefreshViewStates = 16,
        EditRunCommand = 17,
    };

    // ---- IUserInteraction: messages and questions through the frame's user dialog ----
    HRESULT ShowUserMessage(LONG messageType, BSTR title, BSTR text);
    // E_POINTER without a place for the answer.
    HRESULT ShowUserQuestion(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton, LONG* answer);

    // ---- IObserveUIAccess ----
    // The observed parameters; an empty ObserveUIParams document without an observe service.
    HRESULT GetObserveUIParams(BSTR* parameters);

    // ---- IMethodInteraction: device methods for the controls ----
    // Queues the run of the named method for the control; FALSE when the control is not
    // registered or the worker did not take the request.
    HRESULT StartMethod(BSTR controlId, BSTR methodName, VARIANT_BOOL* started);
    // Both act at once on the calling thread, so that they reach a method that holds the worker.
    // E_FAIL without a device model.
    HRESULT CancelMethod(BSTR request, VARIANT_BOOL* done);
    HRESULT SendMethodResponse(BSTR response, VARIANT_BOOL* done);

    // ---- IDtmOnlineParameter: the whole data set from and to the device ----
    // TRUE once the transfer is queued; a refused state, a refused request or a queue that does
    // not take it answers FALSE. The second argument is not used.
    HRESULT UploadRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result);
    HRESULT DownloadRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result);
    // Stops the queued or running transfer of that invoke id; any other id changes nothing.
    // Always TRUE.
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result);

    // ---- IDtmDocumentation ----
    // The documentation document of the function the function call names, built on the worker
    // while this thread serves its messages (up to the setting DocumentationTimeout). Empty
    // after a refusal, a failure, a dropped request or while another call waits. Always S_OK.
    HRESULT _GetDocumentation(BSTR functionCall, BSTR* documentation);

    // ---- listeners of the state machine, the tag parameters and the online polling address ----
    void OnStateChanged(LONG previousState, LONG newState, const _bstr_t& text) override;
    void OnParameterWritten(std::int32_t parameterId, std::int32_t storeId) override
    {
        SyncTagFromOnlineStore(parameterId, storeId);
    }
    void OnParameterReceived(std::int32_t parameterId, std::int32_t storeId) override
    {
        SyncTagFromStore(parameterId, storeId);
        FollowDeviceAddress(parameterId, storeId);
    }

    // ---- the worker ----
    // Hand the request to the front or the back of the queue; false, leaving it with the
    // caller, while the worker does not run or stops.
    bool PushFrontRequest(CommandRequest* request) { return PushRequest(request, true); }
    bool PushBackRequest(CommandRequest* request) { return PushRequest(request, false); }
    // The worker's dispatcher; a type it does not know is ignored.
    virtual void ExecuteRequest(CommandRequest* request);
    // The shutdown of IDtm::PrepareToReleaseCommunication, on its own thread.
    unsigned ShutdownThreadProc();

    // Copies the slave address into parameter 1 of both stores; failures are only logged.
    void LinkSlaveAddressWithDeviceModel();
    void SyncTagFromOnlineStore(std::int32_t parameterId, std::int32_t storeId);
    void SyncTagFromStore(std::int32_t parameterId, std::int32_t storeId);
    // The device answered with its polling address: where it differs from the DTM's bus address,
    // the DTM's address (and the offline data set's) takes it and the DTM's data is published.
    void FollowDeviceAddress(std::int32_t parameterId, std::int32_t storeId);

    const CDTMSettings& GetSettings() const { return m_settings; }
    CBrandingManager& GetBrandingManager() { return m_brandingManager; }
    CSlaveAddressInfo& GetSlaveAddressInfo() { return m_slaveAddress; }
    CCommunicationProvider& GetCommunicationProvider() { return m_communicationProvider; }
    // The door to the device; its operations run on the worker.
    CHartAccessSynchron& GetHartAccess() { return m_hartAccess; }
    LONG GetMaxNumberOfWorkerQueueItems() const { return static_cast<LONG>(m_maxNumberOfWorkerQueueItems); }
    LONG GetIdentityCheckState() const { return m_identityCheckState; }
    // Whether a control's online work waits for its preparation on the worker.
    bool IsOnlineRequestPending();
    // The offline control's view states last sent to it.
    _bstr_t GetLastViewStates();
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
    // The device model, built on first use once the device type is accepted; null before that
    // and when its build failed.
    CHARTDeviceModel* GetDeviceModel();
    // The device model for an operation of the frame or a control: null before a device type is
    // accepted; a model whose build failed raises the build's error, so the operation fails as
    // the set-up of the first DTM of the class does.
    CHARTDeviceModel* UseDeviceModel();
    // The device model only when it is built already: for work a model never used has no part in.
    CHARTDeviceModel* GetBuiltDeviceModel() const { return m_deviceModelReady ? m_deviceModel.get() : nullptr; }
    // The device type's content that fills the device model; none yet.
    virtual IDeviceContent* GetDeviceContent() { return nullptr; }
    // The data set every new DTM of this class starts with, shared in the process; without it
    // each DTM builds its model as soon as its device type is accepted.
    virtual CDeferredDataSet::SharedDefault* GetSharedDataSet() { return nullptr; }

private:
    void ReadSettings();
    _bstr_t ResolveLanguage(const _bstr_t& path, const _bstr_t& languageId, bool& supported);
    void AddFunctions();
    _bstr_t GetDefaultTag() const;
    void InitializeDeviceModel();
    std::shared_ptr<const CInformationCache::Entry> GetClassInformation();
    // The model with what the DTM keeps in step with it: the slave address, the tag, the views'
    // documentation. Raises when it cannot be built; a failed build is not tried again.
    void BuildDeviceModel();
    IPersistence* GetBuiltDataSet();
    // The data set of the DTM's stream handed to the model just built.
    void TakeOverDataSet();
    bool ApplyParameterDocument(CDTMParameterDocument& document);
    _bstr_t StoreTagText(std::int32_t storeId);
    static void WriteSlaveAddress(IVirtualMemory& store, BYTE address);
    _variant_t ItemValue(const _bstr_t& name);
    // The DTM's help at the value's help context; whether a help window opened.
    bool ShowHelp(const _variant_t& value);
    // The help document of the language beside the library; empty when the language names none of
    // the DTM's own.
    _bstr_t GetHelpFile();
    _bstr_t GetDTMVersion();
    _bstr_t GetIdentityCheckNeeded();

    // Queues the request, deleting it when the queue refuses it; whether it was queued.
    bool QueueRequest(CommandRequest* request, bool atFront);
    // The request into the queue; a refused request stays with the caller.
    bool PushRequest(CommandRequest* request, bool atFront);
    void StartWorker();
    // On the worker: it holds the frame's communication interface and keeps its own proxies of
    // the frame's container until the request DropCommunication.
    void CacheCommunication();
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
    // Whether a device method runs that may not be cancelled by taking the channel away.
    bool IsUncancellableMethodRunning();
    // The worker's run of a device method for a control.
    void ExecuteMethod(const _bstr_t& methodName, const _bstr_t& controlId);
    // Connects and reads the device's identity (command 0) once, so that the frame sees the DTM
    // reach its device; failures are logged. Stands in for the identity check of online work.
    void ConnectDevice();
    // The connect parameters and time-outs of the HART access from the tag, the slave address and
    // the settings.
    void PrepareHartAccess();
    void ResetReadOptimizer();

    // ---- the controls' work (ControlAccess.cpp) ----
    // Drops the control's (or every control's) queued single reads or writes of the edit code.
    HRESULT CancelParameterRequests(std::int32_t code, BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done);
    // Whether one of the DTM's controls is registered; the private interfaces answer only then.
    bool HasRegisteredControl();
    // The user-interface description of the device model; null before it is built.
    ControlUIService* GetControlUIService();
    // Queues the request (deleted when refused); whether it was queued.
    bool QueueRequest(std::unique_ptr<CommandRequest> request, bool atFront);
    // Marks the online values that the parameter's read command would have read invalid and
    // reports change code 100 for each.
    void InvalidateReadCommand(std::int32_t parameterId);
    void InvalidateOnlineValue(std::int32_t parameterId);
    // Around a write of the polling address: the device's answer is awaited as device data, and
    // afterwards the online address is the DTM's own again.
    void AwaitDeviceAddress();
    void ShowOwnAddressOnline();
    // The view-states notice (kViewStatesNotice) with the offline control's view states, for the
    // offline data set only.
    void RefreshOfflineViewStates(LONG dataSetKind);
    void SendEditActionPage();
    // An edit command of a control for the worker, by its kind; the control's answer: whether it
    // was taken.
    bool QueueEditCommand(LONG dataSetKind, LONG code, const _bstr_t& text);
    static std::int32_t ParameterIdOf(const _bstr_t& text);
    void QueueEditWrite(std::unique_ptr<CommandRequest> request, std::int32_t parameterId);
    // Takes out of the worker queue the reads of a parameter about to be written.
    void DropQueuedReads(std::int32_t parameterId);
    void QueueEditRead(std::unique_ptr<CommandRequest> request, std::int32_t parameterId);
    // A control's read of the parameter queued by `queue` when it is needed (the optimizer has
    // not recorded its command's parameters as read since the controls' reads were forgotten);
    // whether it was needed and whether the queue took it. Under the communication service's lock.
    struct AskedRead {
        bool needed = false;
        bool taken = false;
    };
    AskedRead QueueReadIfNeeded(std::int32_t parameterId, const std::function<bool()>& queue);
    // The optimizer forgets the controls' reads; a request the worker holds meanwhile may still
    // mark values read afterwards, and those marks count for nothing (below).
    void ForgetControlReads();
    // Around each request the worker serves.
    void BeginServingRequest();
    void EndServingRequest();
    // Removes the queued edit requests the predicate matches; the values of writes removed no
    // longer wait for them.
    void RemoveEditRequests(const Threading::CPredicateBase<CommandRequest>& predicate);
    // A user's online value waiting for its write (the online store's mark): kept before its
    // write is queued (and released when the queue refuses the write).
    void HoldForWrite(std::int32_t parameterId);
    // Releases the value unless a write of it is still queued: no write of it is left to come.
    void ReleaseUnwrittenValue(std::int32_t parameterId);
    // The value's mark as a write starts (0 for none), its release as the write sends it, and
    // the end of that write.
    void ReleaseSentValue(std::int32_t parameterId);
    std::uint32_t GetPendingWrite(std::int32_t parameterId);
    void EndPendingWrite(std::int32_t parameterId, std::uint32_t mark);
    // Runs use on the online store under the device-model lock; without stores, nothing.
    void WithOnlineStore(const std::function<void(IVirtualMemory&)>& use);
    void QueuePrepareOnline(std::unique_ptr<CommandRequest> request);
    bool HasPreEditAction(LONG dataSetKind, const _bstr_t& viewText);
    bool HasPostEditAction(LONG dataSetKind, const _bstr_t& parameterText);
    bool QueueEditAction(std::unique_ptr<CommandRequest> request);
    void ApplyDataSetChanges(LONG dataSetKind);
    void DiscardDataSetChanges(LONG dataSetKind);
    void AskApplyOnClose(LONG dataSetKind);
    bool ApplyValueFromView(const _bstr_t& applyData);
    MessageAnswer AskUser(MessageType messageType, const _bstr_t& title, const _bstr_t& text, MessageButtons buttons,
                          DefaultButton defaultButton);
    // The worker's side of an edit command.
    void ExecuteEditSession(CommandRequest* request);
    void RunEditSession(CommandRequest* request);
    bool ExecuteManageEditSessionFromOnlineView(LONG code, const _bstr_t& text);
    // The controls told that a single write of the parameter, asked for under the control's key,
    // ended (notification 552), with the answer no table defines that ended it, when one did.
    void TellWriteEnded(std::int32_t parameterId, const _bstr_t& key, const CDeviceAnswer* unknown = nullptr);
    // The same for the write the worker runs, once: its end is told however the write ends.
    void TellRunningWriteEnded(std::int32_t parameterId, const CDeviceAnswer* unknown = nullptr);
    bool ExecuteCommandIdentifierRequest(LONG code, const _bstr_t& text);
    bool HandleOtherEditCode(LONG code, const _bstr_t& text);
    virtual void RunPreEditActions(LONG dataSetKind, const _bstr_t& controlList);
    // Runs the action when the expected device is connected, else tells the frame; the controls
    // receive the end of the edit action (notification 1601) either way.
    void RunEditAction(bool preEdit, const std::function<void(ControlUIService&)>& action);
    HRESULT DocumentAnswer(const LocationLine& location, BSTR* out,
                           const std::function<std::wstring(ControlUIService&)>& build);
    void RunPostEditAction(LONG dataSetKind, std::int32_t parameterId);
    void RequestPrinting(const _bstr_t& functionId);
    // The printing road of a control's print request: the documentation service checks that the
    // function is printable and asks the frame to print it.
    void RequestPrinting(LONG functionId);
    void RegisterDocumentation(const _bstr_t& userDocumentation);
    // A failure of a control's online work on the worker: logged, and the control learns of it.
    void ReportEditFailure(LONG code, const _bstr_t& text);
    // Sets the online-request flag; what it was.
    bool SetOnlineRequest(bool pending);
    HRESULT RequestTransfer(bool upload, BSTR invokeId, VARIANT_BOOL* result, LocationLine where = {});
    // Before online work on the worker: the identity check, unless it has a result, then the
    // read of the online data set when it is not consistent with the device; whether the
    // expected device is connected.
    bool PrepareOnlineAccess();
    // The identity check alone, unless it has a result; whether the expected device is connected.
    bool EnsureDeviceIdentity();
    // Identifies the connected device; another device (or none) gets the user's stop message
    // and the connection closed. Worker thread only.
    bool CheckDeviceIdentity();
    // The worker's part of a documentation request.
    void HandlePrintRequest();
    std::wstring WaitForDocumentation(const _bstr_t& functionCall);
    // The worker's run of a transfer, with the data set locked; the frame's events carry the
    // request's own invoke id.
    void ExecuteTransfer(bool upload, const _bstr_t& invokeId);
    // The values the transfer's commands carried, from the offline data into the online data set.
    void TakeTransferredDataOnline(bool upload);
    // The parameters the read (upload) or write (download) commands of the transfer's listed
    // parameters carry, each once.
    std::vector<std::int32_t> TransferredParameterIds(bool upload);
    // The queued or running transfer of the kind; an empty id when there is none.
    _bstr_t ActiveTransfer(bool upload);
    void SetActiveTransfer(bool upload, const _bstr_t& invokeId);
    // Forgets the transfer when it is still the active one of its kind.
    void EndActiveTransfer(bool upload, const _bstr_t& invokeId);
    void StoreChangedTag();
    // Inside a catch block: the standard log entry of a hook that keeps what it caught.
    void LogCaught(LocationLine where = {});

    // The device model: created with the DTM, built on first use after device-type acceptance
    // (at once for the first DTM of its class), deleted first. Built: its own build is done;
    // ready: the DTM's links to it are made too.
    std::unique_ptr<CHARTDeviceModel> m_deviceModel;
    std::atomic<bool> m_deviceModelBuilt{false};
    std::atomic<bool> m_deviceModelReady{false};
    // A counted lock (CCriticalSection): the build's observers raise frame events, which wait
    // until the building thread has left it.
    Threading::CCriticalSection m_deviceModelLock;
    bool m_deviceModelAccepted = false;  // guarded by m_deviceModelLock
    bool m_deviceModelFailed = false;    // guarded by m_deviceModelLock
    bool m_deviceModelBuilding = false;  // guarded by m_deviceModelLock
    CBaseException m_deviceModelError;   // guarded by m_deviceModelLock: why the build failed
    std::unique_ptr<CDeferredDataSet> m_dataSet;
    CLockedStringObject m_tag;  // also written on the worker
    // The invoke ids of the queued or running upload and download (empty: none).
    std::mutex m_transferLock;
    _bstr_t m_uploadInvokeId{L""};    // guarded by m_transferLock
    _bstr_t m_downloadInvokeId{L""};  // guarded by m_transferLock
    // The function call of the waiting documentation request and the document the worker made.
    std::mutex m_printLock;
    _bstr_t m_printCall{L""};       // guarded by m_printLock
    std::wstring m_documentation;  // guarded by m_printLock
    Threading::CEvent m_printDone{false, false};
    std::atomic<bool> m_printWaiting{false};
    // The link to the frame's channel; the worker holds the frame's interface through it between
    // the requests CacheCommunication and DropCommunication.
    CCommunicationProvider m_communicationProvider;
    // From IDtm::SetCommunication until the worker has cached the communication.
    std::atomic<bool> m_cachePending{false};
    CHartAccessSynchron m_hartAccess;
    Threading::CWorkerQueue<CDTMCoreImpl, CommandRequest> m_workerQueue;
    // The worker's only: the key of the single write it runs, and whether its end was told.
    _bstr_t m_runningWriteKey{L""};
    bool m_runningWriteEndTold = false;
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
    // The device model's user-interface description as the controls use it; made with the model.
    std::unique_ptr<ControlUIService> m_controlUI;
    // A control's online work is queued and its preparation has not run yet; and the view
    // states last sent to the offline control. Shared by the frame's thread and the worker.
    std::mutex m_sessionLock;
    bool m_onlineRequest = false;        // guarded by m_sessionLock
    _bstr_t m_lastViewStates{L""};       // guarded by m_sessionLock
    // A read asked is a read done: when the controls' reads are forgotten while the worker serves
    // a request, that request may still mark values read (its answer comes in after the
    // forgetting), and a later read would be refused as done. Until the request ends only the
    // reads asked since count as done; at its end the optimizer keeps only those. Taken after the
    // communication service's lock.
    std::mutex m_askedReadsLock;
    bool m_servingRequest = false;                       // guarded by m_askedReadsLock
    bool m_readsForgottenWhileServing = false;           // guarded by m_askedReadsLock
    std::set<std::int32_t> m_readsAskedSinceForgetting;  // guarded by m_askedReadsLock
};
