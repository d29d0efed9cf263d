// The service object behind the DTM class: one per DTM object. It owns the framework services of
// the DTM, keeps the frame's container and communication interface in the global interface table
// so that every thread of the DTM reaches them, keeps the DTM's identity and status, raises the
// events towards the frame, answers the container services and checks calls against the state.
//
// Threads: Initialize, Terminate, the setters of the identity and the channel administration run
// on the DTM object's thread. The status, the events, the container services and the interface
// access may be called from any thread of the DTM (frame thread, worker, shutdown thread,
// notification worker); each fetches the frame's interfaces for its own thread. The DTM worker,
// which calls the frame most, keeps the proxies it fetched between caching and dropping the
// communication (KeepFrameInterfacesForThread, DropKeptFrameInterfaces).
#pragma once

#include <atomic>
#include <memory>
#include <source_location>
#include <vector>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/interfaces/IDTMServiceObject.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/interfaces/IControlNotices.h"
#include "dtm/services/Channel.h"
#include "dtm/services/InternalPersistenceAdapter.h"
#include "dtm/functions/FunctionManagerImpl.h"
#include "dtm/functions/UIManager.h"
#include "dtm/services/LinkedDTMListImpl.h"
#include "dtm/services/OnlineStateObserver.h"
#include "dtm/services/ServiceHandlers.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IFdtChannel.h"
#include "platform/fdt/IFdtContainer.h"
#include "dtm/xml/DTMParameterDocumentImpl.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/FdtVersionExtender.h"
#include "dtm/xml/UserInfo.h"

class CDTMBaseImpl : public IDTMServiceObject, public IControlNotices {
public:
    CDTMBaseImpl();
    CDTMBaseImpl(const CDTMBaseImpl&) = delete;
    CDTMBaseImpl& operator=(const CDTMBaseImpl&) = delete;
    ~CDTMBaseImpl() override;

    // ---- The object's own operations ----
    // Raises 534 when the channel-collection class is not registered and its satellite library
    // cannot register it, and passes on what the customization raises; the rest of the wiring
    // then does not happen.
    void Initialize(IDTMBaseCallback* callback, IDTMBaseCustomization* customization, HINSTANCE module,
                    CMessageDecoupler* decoupler) override;
    void Terminate() override;
    void SetDeviceType(CDeviceType& deviceType) override;
    void SetFdtVersion(LONG version) override;
    void SetContainer(IFdtContainer* container) override;
    void SetCommunication(IFdtCommunication* communication) override;
    void SetSystemTag(const _bstr_t& systemTag) override;
    void SetInformationXML(const _bstr_t& information) override;
    void SetUserInfo(const _bstr_t& userInformation) override;
    void SetLanguage(const _bstr_t& languageId) override;
    _bstr_t GetXmlSchemaPath() override;

    CPersistenceManager* GetPersistenceManager() override;
    CDTMParameterDocument* GetParameterDocument() override;
    CFunctionManagerImpl* GetFunctionManager() override;
    CDTMStateMachine* GetStateMachine() override { return &m_stateMachine; }
    CUIManager* GetUIManager() override;
    CUserInfo* GetUserInfo() override;
    CDeviceType* GetDeviceType() override;
    CFdtVersionExtenderBase* GetFdtVersionExtender() override;
    CLinkedDTMListImpl* GetLinkedDTMList() { return &m_linkedDTMs; }

    IFdtChannelCollection* GetChannelCollection() override;
    void AddChannel(const _bstr_t& channelId, IFdtChannel* channel) override;
    void ClearChannelCollection() override;
    IFdtChannel* CreateChannel(DWORD flags, CDTMBase* owner, IChannelCallHandler* callHandler,
                               IChannelParameterHandler* parameterHandler, DWORD cookie) override;
    // The DTM's channel of the name, with a reference for the caller. Without a channel
    // collection the COM error E_POINTER; 582 when the collection has no channel of the name.
    IFdtChannel* FindChannelByName(const _bstr_t& channelName);

    // Makes sure the channel-collection class is registered: when it cannot be created, the
    // satellite library is loaded (from the system's library folders, else from the module's
    // folder) and registers it. Nothing without a module. 534 when that fails.
    void SelfRegistration(HINSTANCE module);

    // ---- IDTMNotification: never throws ----
    // The events without an answer are made once the calling thread holds no lock of the DTM
    // (COutgoingCalls), in the order raised, with what they carry taken when raised.
    void SignalParameterChanged() override;
    bool SignalSaveRequest() override;
    void SignalFunctionChanged() override;
    void SignalFunctionFinished(const _bstr_t& invokeId, bool success) override;
    void SingalApplicationClosed(const _bstr_t& invokeId) override;
    void SignalPreparedToRelease() override;
    void SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& response) override;
    void SignalError(const _bstr_t& message) override;
    void SignalOnlineStateChanged(bool online) override;
    void SignalPreparedToReleaseCommunication() override;
    void SignalProgress(const _bstr_t& title, LONG percent, bool show) override;
    void SignalUploadFinished(const _bstr_t& invokeId, bool success) override;
    void SignalDownloadFinished(const _bstr_t& invokeId, bool success) override;
    void SignalPrint(LONG functionId, bool checkPrintable) override;
    bool SignalAuditTrailTransaction(bool start) override;
    void SignalAuditTrailEvent(const _bstr_t& auditTrailEvent) override;
    void SignalExplorerView1(const _bstr_t& first, const _bstr_t& second) override;
    void SignalExplorerView2(const _bstr_t& first, const _bstr_t& second) override;
    void SignalExplorerView3(const _bstr_t& first, const _bstr_t& second) override;

    // ---- IContainerServices ----
    bool OpenActiveXRequest(const _bstr_t& functionCall) override;
    bool CloseActiveXRequest(const _bstr_t& invokeId, bool decoupled) override;
    bool LockDataSet() override;
    bool UnlockDataSet() override;
    IDtm* GetDTMForSystemTag(const _bstr_t& systemTag) override;
    bool ReleaseDTMForSystemTag(const _bstr_t& systemTag) override;
    // Child DTMs and their protocols in the frame's topology. IsProtocolRequired and
    // GetLinkedDTMs never raise (a failure is logged: false, or the tags appended so far);
    // GetChildren, CreateChild and DeleteChild work below one of this DTM's channels and raise
    // 540 without the frame's topology, 582 for an unknown channel and 583 when the frame refuses.
    bool IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId) override;
    void GetLinkedDTMs(const _bstr_t& parentSystemTag, const _bstr_t& channelPath,
                       std::list<_bstr_t>& systemTags) override;
    _bstr_t UserDialog(const _bstr_t& userMessage) override;
    IFdtContainer* GetContainer() override;
    void KeepFrameInterfacesForThread() override;
    void DropKeptFrameInterfaces() override;
    void GetChildren(const _bstr_t& channelName, std::list<_bstr_t>& systemTags) override;
    void DeleteChild(const _bstr_t& channelName, const _bstr_t& child) override;
    _bstr_t CreateChild(const _bstr_t& channelName, const _bstr_t& childDescription) override;

    // ---- IFdtInterfaceAccess ----
    IFdtCommunication* GetCommunication() override;
    IDtmEvents* GetDtmEvents() override;
    IDtmEvents2* GetDtmEvents2() override;
    IDtmScanEvents* GetDtmScanEvents() override;
    IDtmAuditTrailEvents* GetDtmAuditTrailEvents() override;

    // ---- IDTMStatus ----
    void SetState(LONG newState, bool force, const _bstr_t& text) override;
    void SetDataSetState(LONG dataSetState) override;
    void SetIsCommunicating(LONG mode) override;
    void SetIsCommunicating(bool communicating) override;
    LONG GetState() override { return m_stateMachine.GetState(); }
    LONG GetDataSetState() override;
    void VerifyOutgoingCondition(DWORD outgoingCall) override;
    void VerifyCondition(DWORD condition) override;
    bool IsBusy() override { return m_busy; }
    void SetBusy(bool busy) override { m_busy = busy; }
    _bstr_t GetTag() override;
    _bstr_t GetSystemTag() override;
    _bstr_t GetVersionInfo() override;
    bool IsPrivateDialogEnabled() override { return m_privateDialog; }
    void CanOpenPrivateDialog(bool enabled) override;
    LONG GetFdtVersion() override;
    _bstr_t GetStatusText() override;
    void SetStatusText(const _bstr_t& text) override;
    void SetIsModifiedInDevice(bool modified) override;
    bool GetIsModifiedInDevice() override;
    _bstr_t GetLanguage() override;

    // ---- IControlNotices: queued for the open controls by the user-interface manager ----
    void NotifyAll(LONG notificationId, const _bstr_t& text) override;
    void Notify(const _bstr_t& controlKey, LONG notificationId, const _bstr_t& text) override;

protected:
    // The persisted data of the DTM changed.
    virtual void MarkPersistentDataChanged();

private:
    // One frame event on the interface (nothing without one): a failing HRESULT is logged at
    // level 1 with the operation's location, the frame method's failure text and the HRESULT.
    template <class I, class Call>
    HRESULT CallFrame(const ComPtr<I>& target, const LocationLine& operation, const wchar_t* failure, Call call);
    // An IDtmEvents event: CallFrame on the frame's IDtmEvents inside the standard handlers.
    template <class Call>
    void RaiseDtmEvent(const LocationLine& operation, const wchar_t* failure, Call call);
    // A frame call without an answer, made once the calling thread holds no lock of the DTM
    // (COutgoingCalls). The queued call holds the service object's owner's reference, so that it
    // never reaches a service object released meanwhile; after Terminate it finds no frame.
    void MakeOutgoing(std::function<void()> call);
    // The container queried for I: null without a container or when it has no I; any other
    // failure of the query raises the COM error.
    template <class I>
    I* QueryContainer();
    template <class I>
    I* QueryContainer(DWORD cookie);
    // The container behind the registration, for the calling thread; null for cookie 0.
    IFdtContainer* ContainerOf(DWORD cookie);
    // One interface a thread keeps, with the registration it came from (the container's for the
    // container and its events, the communication's for the communication).
    template <class I>
    struct Kept {
        DWORD cookie = 0;
        ComPtr<I> pointer;
    };
    // The frame's interfaces that one thread keeps for itself (KeepFrameInterfacesForThread): fetched
    // on that thread's first call and handed out to it again while their registration stands.
    // A proxy is only ever used on the thread it was made for.
    struct KeptInterfaces {
        DWORD thread = 0;  // 0: no thread keeps any
        Kept<IFdtContainer> container;
        Kept<IDtmEvents> events;
        Kept<IFdtCommunication> communication;
    };
    // The interface of the registration for the calling thread, with a reference for the caller:
    // the one the thread keeps, else fetch(cookie) (kept when the thread keeps interfaces); null
    // for cookie 0.
    template <class I, class Fetch>
    I* KeptOrFetched(Kept<I> KeptInterfaces::*kept, DWORD cookie, Fetch fetch);
    // The kept interface with a reference for the caller, when the calling thread keeps one for
    // the registration; else null.
    template <class I>
    I* FromKept(Kept<I> KeptInterfaces::*kept, DWORD cookie);
    // Keeps the fetched interface when the calling thread keeps interfaces, in place of one of an
    // older registration.
    template <class I>
    void KeepFetched(Kept<I> KeptInterfaces::*kept, DWORD cookie, I* fetched);
    // The DTMInfo notice of one attribute to all controls.
    void SendStatusNotice(const wchar_t* attribute, const _bstr_t& value);
    // The data-set lock or unlock at the frame; the log entries name the operation.
    using DataSetRequest = HRESULT (IFdtContainer::*)(BSTR, VARIANT_BOOL*);
    bool RequestDataSet(DWORD outgoingCall, DataSetRequest request, const LocationLine& operation,
                        const wchar_t* success, const wchar_t* failure);
    // The frame's topology for GetChildren, CreateChild and DeleteChild, after the outgoing
    // check: 540 without it.
    ComPtr<IFdtTopology> RequireTopology();
    // The path of this DTM's channel of the name; empty when the channel does not tell it.
    _bstr_t ChannelPath(const _bstr_t& channelName);
    // The entries name the calling function.
    void SignalTransferFinished(const _bstr_t& invokeId, bool success, bool upload, LocationLine where = {});
    void ExplorerView(HRESULT (IExplorerView::*notify)(BSTR, BSTR), const _bstr_t& first, const _bstr_t& second,
                      LocationLine where = {});
    // What the signals above make once the thread has left the DTM's locks.
    void ExplorerViewNow(HRESULT (IExplorerView::*notify)(BSTR, BSTR), const _bstr_t& first, const _bstr_t& second,
                         LocationLine where);
    void ScanResponse(const _bstr_t& invokeId, const _bstr_t& response, LocationLine where);
    // Copies of the texts and their replacement, under the text lock.
    _bstr_t Read(const _bstr_t& value);
    void Write(_bstr_t& value, const _bstr_t& text);

    // The parts of the DTM's framework this object owns; each guards itself.
    CPersistenceManager m_persistenceManager;
    CInternalPersistenceAdapter m_persistenceAdapter;
    CDeviceType m_deviceType;
    CDTMParameterDocumentImpl m_parameterDocument;
    CFunctionManagerImpl m_functionManager;
    CDTMStateMachine m_stateMachine;
    CUIManager m_uiManager;
    CUserInfo m_userInfo;
    CLinkedDTMListImpl m_linkedDTMs;
    COnlineStateObserver m_observer;
    std::unique_ptr<CFdtVersionExtenderBase> m_versionExtender;

    // Set by Initialize and cleared by Terminate on the DTM's thread; read by the events, which
    // a thread may make after the DTM object has gone (KeepAlive).
    std::atomic<IDTMBaseCallback*> m_callback{nullptr};
    IDTMBaseCustomization* m_customization = nullptr;
    CMessageDecoupler* m_decoupler = nullptr;
    ComPtr<IFdtChannelCollection> m_channelCollection;

    // Read and written from any thread without a lock.
    std::atomic<DWORD> m_containerCookie{0};
    std::atomic<DWORD> m_communicationCookie{0};
    std::atomic<bool> m_privateDialog{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_communicating{false};
    std::atomic<DWORD> m_lastPulse{0};

    // Set and read by the keeping thread; Terminate lets go of what a thread failed to drop.
    Threading::CCriticalSection m_keptLock;
    KeptInterfaces m_kept;  // guarded by m_keptLock

    // The channels made for the DTM, detached from it when it terminates; the DTM's thread only.
    std::vector<ComPtr<CChannel>> m_channels;

    // The texts, which threads of the DTM read while the frame's thread sets them (Read, Write).
    Threading::CCriticalSection m_textLock;
    _bstr_t m_systemTag;              // guarded by m_textLock
    _bstr_t m_informationXML = L"";   // guarded by m_textLock
    _bstr_t m_xmlSchemaPath = L"";    // guarded by m_textLock
    _bstr_t m_statusText = L"";       // guarded by m_textLock
    _bstr_t m_language;               // guarded by m_textLock

    // The data set's state as the frame and the device report it.
    Threading::CCriticalSection m_statusLock;
    LONG m_dataSetState = 0;          // guarded by m_statusLock
    bool m_modifiedInDevice = false;  // guarded by m_statusLock

    // Of the process: the service objects initialised and not yet terminated, and the DTM
    // objects borrowed from the frame's topology and not yet given back.
    static inline std::atomic<LONG> s_initializeCount{0};
    static inline std::atomic<LONG> s_systemTagBalance{0};
    // The most DTM objects initialised at once since the heap was last compacted.
    static inline std::atomic<LONG> s_initializePeak{0};
};

template <class I, class Call>
HRESULT CDTMBaseImpl::CallFrame(const ComPtr<I>& target, const LocationLine& operation, const wchar_t* failure,
                                Call call)
{
    if (!target) return S_FALSE;
    const HRESULT hr = call(target.get());
    if (FAILED(hr)) LogFrameFailure(this, operation, failure, hr);
    return hr;
}

template <class I>
I* CDTMBaseImpl::QueryContainer()
{
    return QueryContainer<I>(m_containerCookie);
}

template <class I>
I* CDTMBaseImpl::QueryContainer(DWORD cookie)
{
    ComPtr<IFdtContainer> container;
    container.Attach(ContainerOf(cookie));
    if (!container) return nullptr;
    I* found = nullptr;
    const HRESULT hr = container->QueryInterface(I::iid, reinterpret_cast<void**>(&found));
    if (hr == E_NOINTERFACE) return nullptr;
    if (FAILED(hr)) throw _com_error(hr);
    return found;
}
