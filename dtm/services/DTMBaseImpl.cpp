#include "dtm/services/DTMBaseImpl.h"

#include <utility>
#include <vector>

#include "dtm/interfaces/IDTMBaseCallback.h"
#include "dtm/interfaces/IDTMBaseCustomization.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/interfaces/RavelinSatellite.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/runtime/apartments/InvokeDecoupler.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Check.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/OutgoingCalls.h"
#include "dtm/services/ServiceHandlers.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/IDTMParameterDocumentOwner.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/com/ClassRegistry.h"
#include "platform/fdt/Fdt.h"
#include "platform/win32/Heap.h"
#include "platform/win32/Library.h"
#include "platform/win32/Threads.h"

namespace {

// After this many DTM objects at once, the last one's release gives the process's free memory back.
constexpr LONG kDtmsWorthCompacting = 32;
// An activity pulse repeats the communicating notice at most this often.
constexpr DWORD kPulseInterval = 100;

enum CommunicatingMode : LONG { kStopped = 1, kStarted = 2, kActivityPulse = 3 };

using RegisterServer = HRESULT (*)();

// Loads the library, calls its DllRegisterServer and unloads it; false when the library does
// not load (the result is then untouched).
bool RegisterLibrary(const _bstr_t& path, HRESULT& result)
{
    const HMODULE library = LoadLibraryW(path);
    if (!library) return false;
    if (const auto registerServer = reinterpret_cast<RegisterServer>(GetProcAddress(library, "DllRegisterServer")))
        result = registerServer();
    FreeLibrary(library);
    return true;
}

// Whether the class registry finds the channel-collection class: its class object is asked for,
// no collection is made only to be thrown away.
bool IsChannelCollectionClassCreatable()
{
    ComPtr<IClassFactory> factory;
    return SUCCEEDED(CoGetClassObject(CLSID_ChannelDictionary, CLSCTX_ALL, nullptr, IClassFactory::iid,
                                      reinterpret_cast<void**>(&factory)));
}

// Gives the process's free memory back on a thread of its own: compacting a large heap takes a
// while, and the frame's thread need not wait for it.
class CompactHeap : public IDecoupledFunctionObject {
public:
    void Execute() override { HeapCompact(GetProcessHeap(), 0); }
};

void CompactHeapAside()
{
    auto* compact = new CompactHeap;
    if (CInvokeDecoupler::Invoke(compact)) return;
    delete compact;
    HeapCompact(GetProcessHeap(), 0);
}

}  // namespace

CDTMBaseImpl::CDTMBaseImpl() = default;

CDTMBaseImpl::~CDTMBaseImpl()
{
    if (IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE))
        RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::~CDTMBaseImpl"), L"",
                   L"");
    // A frame that released the DTM without taking its interfaces back leaves no entry behind.
    GetGIT().RevokeInterface(m_containerCookie.exchange(0));
    GetGIT().RevokeInterface(m_communicationCookie.exchange(0));
    for (const ComPtr<CChannel>& channel : m_channels) channel->Detach();
}

// ---- Life of the service object ---------------------------------------------------------------

void CDTMBaseImpl::Initialize(IDTMBaseCallback* callback, IDTMBaseCustomization* customization, HINSTANCE module,
                              CMessageDecoupler* decoupler)
{
    const LONG count = ++s_initializeCount;
    for (LONG peak = s_initializePeak.load(); count > peak && !s_initializePeak.compare_exchange_weak(peak, count);) {
    }
    m_decoupler = decoupler;
    m_customization = customization;
    m_callback = callback;
    m_linkedDTMs.SetContainerServices(this);
    SelfRegistration(module);
    if (m_customization) m_channelCollection.Attach(m_customization->OnCreateChannelCollection());
    CStateTracker& tracker = m_stateMachine.GetStateTracker();
    m_persistenceAdapter.Initialize(this, &m_deviceType);
    m_persistenceManager.Initialize(this, this, this, callback, &m_persistenceAdapter);
    // The document reads the DTM it describes through the DTM class.
    m_parameterDocument.Initialize(dynamic_cast<IDTMParameterDocumentOwner*>(callback), _bstr_t());
    m_functionManager.Init(this, this, &m_uiManager, callback);
    m_uiManager.Initialize(this, this);  // its notification worker starts with the first control
    m_observer.Register(&tracker, this, this, this);
    m_versionExtender = std::make_unique<CFdtVersionExtender_1_2>(this);
}

void CDTMBaseImpl::Terminate()
{
    if (IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE))
        RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::Terminate"), L"", L"");
    m_observer.Unregister();
    // Proxies that a thread kept and never dropped would hold the frame's container past its revocation.
    DropKeptFrameInterfaces();
    SetContainer(nullptr);
    m_stateMachine.GetStateTracker().RemoveAllTriggers();
    m_decoupler = nullptr;  // it goes with the DTM object's window
    LONG count = s_initializeCount.load();
    while (count > 0 && !s_initializeCount.compare_exchange_weak(count, count - 1)) {
    }
    if (count == 1) {
        // The last DTM object of the process: the process-wide services reload on demand, and
        // after a project of many DTMs their memory goes back to the system (a frame closing a
        // project of thousands would otherwise keep all of it; for a few it is not worth it).
        GetXMLLoader()->ReleaseSchemaCache();
        GetLanguageSupport()->Clear();
        if (s_initializePeak.exchange(0) >= kDtmsWorthCompacting) CompactHeapAside();
    } else if (count <= 0) {
        RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::Terminate"),
                   L"Imbalance between Initialize and Terminate detected!", L"");
    }
    if (s_systemTagBalance.load() != 0)
        RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::Terminate"),
                   L"Imbalance between GetDTMForSystemTag and ReleaseDTMForSystemTag detected!", L"");
    // A channel the frame still holds must not reach the DTM or its handlers once they are gone.
    for (const ComPtr<CChannel>& channel : m_channels) channel->Detach();
    m_channels.clear();
    m_channelCollection = nullptr;
    m_callback = nullptr;  // a queued event made later must not reach the DTM object
}

void CDTMBaseImpl::SelfRegistration(HINSTANCE module)
{
    if (!module || IsChannelCollectionClassCreatable()) return;
    HRESULT result = E_FAIL;
    RunLogged(
        this,
        [&] {
            // The system's library folders first, then the DTM library's own folder.
            if (!RegisterLibrary(kRavelinSatelliteLibrary, result))
                RegisterLibrary(CombinePath(GetModuleDirectory(module), kRavelinSatelliteLibrary), result);
        },
        FixedLocation(L"CDTMBaseImpl::SelfRegistration"));
    if (FAILED(result))
        throw CBaseException(FixedLocation(L"CDTMBaseImpl::SelfRegistration"), ErrorCode::ComObjectFailed,
                             kRavelinSatelliteLibrary);
}

// ---- Identity and the frame's interfaces ------------------------------------------------------

void CDTMBaseImpl::SetDeviceType(CDeviceType& deviceType)
{
    if (IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE))
        RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::SetDeviceType"), L"",
                   L"");
    deviceType.CopyTo(m_deviceType);
}

void CDTMBaseImpl::SetFdtVersion(LONG version)
{
    if (m_versionExtender && m_versionExtender->GetFdtVersion() == version) return;
    m_versionExtender.reset();
    if (version == 1) {
        m_versionExtender = std::make_unique<CFdtVersionExtender_1_2_1>(this);
    } else {
        if (version != 0)
            RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::SetFdtVersion"),
                       L"Unknown Fdt Version, fall back to 1.2", L"");
        m_versionExtender = std::make_unique<CFdtVersionExtender_1_2>(this);
    }
    if (IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE))
        RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::SetFdtVersion"),
                   m_versionExtender->GetFdtVersion() == 1 ? L"Running in Fdt 1.2.1" : L"Running in Fdt 1.2", L"");
}

void CDTMBaseImpl::SetContainer(IFdtContainer* container)
{
    GetGIT().RevokeInterface(m_containerCookie.exchange(0));
    if (!container) return;
    m_containerCookie = GetGIT().RegisterInterface(container, IFdtContainer::iid);
    // The path as the frame answers it; a failed request leaves it empty.
    BSTR path = nullptr;
    container->GetXMLSchemaPath(&path);
    Write(m_xmlSchemaPath, _bstr_t(path, false));
}

void CDTMBaseImpl::SetCommunication(IFdtCommunication* communication)
{
    GetGIT().RevokeInterface(m_communicationCookie.exchange(0));
    if (communication) m_communicationCookie = GetGIT().RegisterInterface(communication, IFdtCommunication::iid);
}

void CDTMBaseImpl::SetSystemTag(const _bstr_t& systemTag) { Write(m_systemTag, systemTag); }
void CDTMBaseImpl::SetInformationXML(const _bstr_t& information) { Write(m_informationXML, information); }
void CDTMBaseImpl::SetUserInfo(const _bstr_t& userInformation)
{
    RunWithLocation(FixedLocation(L"CDTMBaseImpl::SetUserInfo"), [&] { m_userInfo.LoadFromXML(userInformation); });
}
void CDTMBaseImpl::SetLanguage(const _bstr_t& languageId) { Write(m_language, languageId); }
_bstr_t CDTMBaseImpl::GetXmlSchemaPath() { return Read(m_xmlSchemaPath); }

CPersistenceManager* CDTMBaseImpl::GetPersistenceManager() { return &m_persistenceManager; }
CDTMParameterDocument* CDTMBaseImpl::GetParameterDocument() { return &m_parameterDocument; }
CFunctionManagerImpl* CDTMBaseImpl::GetFunctionManager() { return &m_functionManager; }
CUIManager* CDTMBaseImpl::GetUIManager() { return &m_uiManager; }
CUserInfo* CDTMBaseImpl::GetUserInfo() { return &m_userInfo; }
CDeviceType* CDTMBaseImpl::GetDeviceType() { return &m_deviceType; }
CFdtVersionExtenderBase* CDTMBaseImpl::GetFdtVersionExtender() { return m_versionExtender.get(); }

IFdtCommunication* CDTMBaseImpl::GetCommunication()
{
    return KeptOrFetched(&KeptInterfaces::communication, m_communicationCookie, [](DWORD cookie) {
        return static_cast<IFdtCommunication*>(GetGIT().GetInterface(cookie, IFdtCommunication::iid));
    });
}

IFdtContainer* CDTMBaseImpl::GetContainer() { return ContainerOf(m_containerCookie); }

IFdtContainer* CDTMBaseImpl::ContainerOf(DWORD cookie)
{
    return KeptOrFetched(&KeptInterfaces::container, cookie, [](DWORD registered) {
        return static_cast<IFdtContainer*>(GetGIT().GetInterface(registered, IFdtContainer::iid));
    });
}

IDtmEvents* CDTMBaseImpl::GetDtmEvents()
{
    return KeptOrFetched(&KeptInterfaces::events, m_containerCookie,
                         [this](DWORD cookie) { return QueryContainer<IDtmEvents>(cookie); });
}

IDtmEvents2* CDTMBaseImpl::GetDtmEvents2() { return QueryContainer<IDtmEvents2>(); }
IDtmScanEvents* CDTMBaseImpl::GetDtmScanEvents() { return QueryContainer<IDtmScanEvents>(); }
IDtmAuditTrailEvents* CDTMBaseImpl::GetDtmAuditTrailEvents() { return QueryContainer<IDtmAuditTrailEvents>(); }

void CDTMBaseImpl::KeepFrameInterfacesForThread()
{
    KeptInterfaces previous;  // let go of after the lock
    CAutoLock lock(m_keptLock);
    previous = std::exchange(m_kept, KeptInterfaces{});
    m_kept.thread = ::GetCurrentThreadId();
}

void CDTMBaseImpl::DropKeptFrameInterfaces()
{
    KeptInterfaces dropped;  // let go of after the lock: the last proxy may release the container
    CAutoLock lock(m_keptLock);
    dropped = std::exchange(m_kept, KeptInterfaces{});
}

template <class I, class Fetch>
I* CDTMBaseImpl::KeptOrFetched(Kept<I> KeptInterfaces::*kept, DWORD cookie, Fetch fetch)
{
    if (!cookie) return nullptr;
    // Every interface of the frame is handed out here, for a call made at once: under a lock of
    // the DTM that call could wait for the frame's thread while the frame's thread waits for the
    // lock. Refused, the call is not made and the operation goes on as without a frame.
    QUILLON_CHECK(!Threading::COutgoingCalls::IsLockHeld(), return nullptr);
    if (I* found = FromKept(kept, cookie)) return found;
    I* fetched = fetch(cookie);
    KeepFetched(kept, cookie, fetched);
    return fetched;
}

template <class I>
I* CDTMBaseImpl::FromKept(Kept<I> KeptInterfaces::*kept, DWORD cookie)
{
    CAutoLock lock(m_keptLock);
    const Kept<I>& slot = m_kept.*kept;
    if (!cookie || !m_kept.thread || m_kept.thread != ::GetCurrentThreadId() || slot.cookie != cookie) return nullptr;
    I* found = slot.pointer.get();
    if (found) found->AddRef();
    return found;
}

template <class I>
void CDTMBaseImpl::KeepFetched(Kept<I> KeptInterfaces::*kept, DWORD cookie, I* fetched)
{
    ComPtr<I> outdated;  // let go of after the lock
    CAutoLock lock(m_keptLock);
    if (!fetched || !m_kept.thread || m_kept.thread != ::GetCurrentThreadId()) return;
    Kept<I>& slot = m_kept.*kept;
    fetched->AddRef();
    outdated.Attach(slot.pointer.Detach());
    slot.pointer.Attach(fetched);
    slot.cookie = cookie;
}

_bstr_t CDTMBaseImpl::Read(const _bstr_t& value)
{
    CAutoLock lock(m_textLock);
    return value;
}

void CDTMBaseImpl::Write(_bstr_t& value, const _bstr_t& text)
{
    CAutoLock lock(m_textLock);
    value = text;
}

// ---- Channel administration -------------------------------------------------------------------

IFdtChannelCollection* CDTMBaseImpl::GetChannelCollection()
{
    IFdtChannelCollection* collection = m_channelCollection.get();
    if (collection) collection->AddRef();
    return collection;
}

void CDTMBaseImpl::AddChannel(const _bstr_t& channelId, IFdtChannel* channel)
{
    ComPtr<IChannelCollectionAdministration> administration;
    if (!m_channelCollection || FAILED(m_channelCollection.As(administration)) || !administration) return;
    ComPtr<IChannelConfiguration> configuration;
    if (channel && SUCCEEDED(channel->QueryInterface(IChannelConfiguration::iid,
                                                     reinterpret_cast<void**>(&configuration))))
        configuration->SetChannelId(channelId.copy(false));
    administration->Add(channelId.copy(false), channel);
}

IFdtChannel* CDTMBaseImpl::CreateChannel(DWORD flags, CDTMBase* owner, IChannelCallHandler* callHandler,
                                         IChannelParameterHandler* parameterHandler, DWORD cookie)
{
    ComPtr<CChannel> channel(new (std::nothrow) CChannel());
    if (!channel) return nullptr;
    IFdtChannel* fdtChannel = nullptr;
    const HRESULT hr = channel->QueryInterface(IFdtChannel::iid, reinterpret_cast<void**>(&fdtChannel));
    if (hr == E_NOINTERFACE) return nullptr;
    if (FAILED(hr)) throw _com_error(hr);
    channel->Init(flags, owner, callHandler, parameterHandler, cookie);
    m_channels.push_back(channel);
    return fdtChannel;
}

void CDTMBaseImpl::ClearChannelCollection()
{
    ComPtr<IChannelCollectionAdministration> administration;
    if (m_channelCollection && SUCCEEDED(m_channelCollection.As(administration)) && administration)
        administration->Clear();
}

// ---- IDTMStatus -------------------------------------------------------------------------------

void CDTMBaseImpl::SetState(LONG newState, bool force, const _bstr_t& text)
{
    RunWithLocation(FixedLocation(L"CDTMBaseImpl::SetState"), [&] {
        if (newState != m_stateMachine.GetState()) m_stateMachine.SetState(newState, force, text);
    });
}

void CDTMBaseImpl::SetDataSetState(LONG dataSetState)
{
    RunWithLocation([&] {
        CAutoLock lock(m_statusLock);
        const bool changed = std::exchange(m_dataSetState, dataSetState) != dataSetState;
        lock.Unlock();
        if (!changed) return;
        SendStatusNotice(L"dataSetState", DataSetStateToString(GetDataSetState()));
        MarkPersistentDataChanged();
    });
}

LONG CDTMBaseImpl::GetDataSetState()
{
    CAutoLock lock(m_statusLock);
    return m_dataSetState;
}

void CDTMBaseImpl::SetIsModifiedInDevice(bool modified)
{
    RunWithLocation([&] {
        CAutoLock lock(m_statusLock);
        const bool changed = std::exchange(m_modifiedInDevice, modified) != modified;
        lock.Unlock();
        if (!changed) return;
        SendStatusNotice(L"modifiedInDevice", modified ? L"1" : L"0");
        MarkPersistentDataChanged();
    });
}

bool CDTMBaseImpl::GetIsModifiedInDevice()
{
    CAutoLock lock(m_statusLock);
    return m_modifiedInDevice;
}

void CDTMBaseImpl::SetIsCommunicating(bool communicating)
{
    RunWithLocation([&] {
        if (m_communicating.exchange(communicating) != communicating)
            SendStatusNotice(L"isCommunicating", communicating ? L"1" : L"0");
    });
}

void CDTMBaseImpl::SetIsCommunicating(LONG mode)
{
    RunWithLocation([&] {
        bool communicating = false;
        bool noticeDue = false;
        switch (mode) {
        case kStopped:
        case kStarted:
            communicating = mode == kStarted;
            noticeDue = m_communicating != communicating;
            m_lastPulse = 0;
            break;
        case kActivityPulse: {
            communicating = true;
            const DWORD now = GetTickCount();
            // Unsigned difference: the tick's wrap-around does no harm.
            noticeDue = now - m_lastPulse >= kPulseInterval;
            if (noticeDue) m_lastPulse = now;
            break;
        }
        default: break;
        }
        m_communicating = communicating;
        if (noticeDue) SendStatusNotice(L"isCommunicating", communicating ? L"1" : L"0");
    });
}

void CDTMBaseImpl::CanOpenPrivateDialog(bool enabled)
{
    RunWithLocation([&] {
        if (m_privateDialog.exchange(enabled) == enabled) return;
        SendStatusNotice(L"isPrivateDialogEnabled", enabled ? L"1" : L"0");
        SignalFunctionChanged();
    });
}

void CDTMBaseImpl::VerifyCondition(DWORD condition)
{
    // Asked before every FDT call: the location is made only for a refusal.
    if (m_stateMachine.IsConditionAllowed(condition)) return;
    m_stateMachine.VerifyCondition(condition, FixedLocation(L"CDTMBaseImpl::VerifyCondition"));
}

void CDTMBaseImpl::VerifyOutgoingCondition(DWORD outgoingCall)
{
    if (!m_versionExtender || m_versionExtender->IsOutgoingCallAllowed(outgoingCall)) return;
    throw CBaseException(FixedLocation(L"CDTMBaseImpl::VerifyCondition (outgoing)"), ErrorCode::RejectedByStateMachine,
                         m_versionExtender->GetConditionName(outgoingCall) + L" [State:" +
                             CDTMStateMachine::GetStateName(GetState()) + L"]");
}

_bstr_t CDTMBaseImpl::GetTag()
{
    IDTMBaseCallback* callback = m_callback;
    return callback ? callback->Callback_GetTag() : _bstr_t();
}
_bstr_t CDTMBaseImpl::GetSystemTag() { return Read(m_systemTag); }

_bstr_t CDTMBaseImpl::GetVersionInfo()
{
    IDTMBaseCallback* callback = m_callback;
    if (!callback)
        throw CBaseException(FixedLocation(L"CDTMBaseImpl::GetVersionInfo"), ErrorCode::ClassNotInitialized, L"");
    return callback->Callback_GetVersionInfo();
}

LONG CDTMBaseImpl::GetFdtVersion() { return m_versionExtender ? m_versionExtender->GetFdtVersion() : 0; }
_bstr_t CDTMBaseImpl::GetStatusText() { return Read(m_statusText); }
void CDTMBaseImpl::SetStatusText(const _bstr_t& text) { Write(m_statusText, text); }
_bstr_t CDTMBaseImpl::GetLanguage() { return Read(m_language); }

void CDTMBaseImpl::SendStatusNotice(const wchar_t* attribute, const _bstr_t& value)
{
    NotifyAll(NotificationId::StatusNotice, _bstr_t(L"<DTMInfo ") + attribute + L"='" + value + L"' />");
}

void CDTMBaseImpl::MarkPersistentDataChanged() { m_persistenceAdapter.SetModified(); }

// ---- Notices to the controls ------------------------------------------------------------------

void CDTMBaseImpl::NotifyAll(LONG notificationId, const _bstr_t& text) { m_uiManager.NotifyAll(notificationId, text); }

void CDTMBaseImpl::Notify(const _bstr_t& controlKey, LONG notificationId, const _bstr_t& text)
{
    m_uiManager.Notify(controlKey, notificationId, text);
}
