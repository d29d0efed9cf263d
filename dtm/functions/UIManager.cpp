#include "dtm/functions/UIManager.h"

#include <cwchar>
#include <source_location>
#include <string_view>
#include <vector>

#include "dtm/functions/IFunction.h"
#include "dtm/interfaces/IContainerServices.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/runtime/apartments/InvokeDecoupler.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/win32/Threads.h"

namespace {

// The function call with which the frame is asked to open a control; the id is set per call.
constexpr const wchar_t* kOpenRequestTemplate =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
    L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ><FDTFunctionCall func:functionId='0' /></FDT>";

// Inside a catch block: one level-1 entry for what a handler of this file does not pass on, at
// the handler's location.
void LogCaught(std::source_location where = std::source_location::current()) noexcept
{
    LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), where);
}

// Serves the calling thread's messages in steps until the condition ends or about
// CUIManager::kWaitMilliseconds have passed.
template <class Condition>
void WaitWithMessages(Condition stillWaiting)
{
    const DWORD start = ::GetTickCount();
    while (stillWaiting() && ::GetTickCount() - start <= CUIManager::kWaitMilliseconds) {
        PumpMessages();
        ::Sleep(CUIManager::kWaitStepMilliseconds);
    }
}

}  // namespace

// ---- the record of one control

_RegisteredUserControl::_RegisteredUserControl(const _bstr_t& progIdKey, const _bstr_t& invokeId)
    : m_invokeId(invokeId), m_progIdKey(progIdKey)
{
}

void _RegisteredUserControl::Initialize(IDtmActiveXControl* control)
{
    try {
        if (control) m_cookie = GetGIT().RegisterInterface(control, IDtmActiveXControl::iid);
        // Without an apartment there is no context: each delivery then crosses on its own.
        if (FAILED(CoGetObjectContext(IContextCallback::iid, reinterpret_cast<void**>(&m_context))))
            m_context = nullptr;
    } catch (...) {
        throw ConvertCurrentException(CurrentLocation());
    }
}

// ---- the work items

_Notification::_Notification(DWORD cookie, std::shared_ptr<const _bstr_t> text, LONG notificationId,
                             ComPtr<IContextCallback> context)
    : m_cookie(cookie), m_context(std::move(context)), m_text(std::move(text)), m_notificationId(notificationId)
{
}

void _Notification::Execute()
{
    ComPtr<IDtmActiveXControl> control = GetGIT().GetInterface<IDtmActiveXControl>(m_cookie);
    if (!control) return;
    ComPtr<IUpdateUI> update;
    const HRESULT queried = control.QueryInterface(&update);
    if (queried == E_NOINTERFACE) return;
    if (FAILED(queried)) throw _com_error(queried);
    // The shared text goes into the variant directly: a copy for the conditional first cost a
    // BSTR per delivery.
    _variant_t data = m_text ? _variant_t(*m_text) : _variant_t(_bstr_t());
    update->UpdateUI(m_notificationId, data);  // what the control answers changes nothing here
}

_CloseActiveXRequestFunctionObject::_CloseActiveXRequestFunctionObject(const _bstr_t& invokeId,
                                                                       IContainerServices* container,
                                                                       std::atomic<LONG>* pending)
    : m_invokeId(invokeId), m_container(container), m_pending(pending)
{
    if (m_pending) ++*m_pending;
}

_CloseActiveXRequestFunctionObject::~_CloseActiveXRequestFunctionObject()
{
    if (m_pending) --*m_pending;  // the last use of the owner: it may go from here on
}

void _CloseActiveXRequestFunctionObject::Execute()
{
    if (m_container) m_container->CloseActiveXRequest(m_invokeId, false);
}

bool PredicateRemoveNotification::operator()(_Notification* item) const
{
    return m_cookie == 0 || (item && item->GetCookie() == m_cookie);
}

// ---- the manager

CUIManager::CUIManager() : m_worker(Threading::kSingleThreadedApartment) {}

CUIManager::~CUIManager()
{
    WaitForCloseRequests();
    try {
        if (m_worker.IsStarted()) m_worker.Stop(true);
    } catch (...) {
        LogCaught();
    }
    // Controls that never unregistered must not stay parked (and referenced) in the table.
    for (const auto& record : m_controls) {
        if (record->m_cookie) GetGIT().RevokeInterface(record->m_cookie);
    }
}

void CUIManager::Initialize(IContainerServices* container, IDTMNotification* notification)
{
    m_container = container;
    m_notification = notification;
    m_initialized = true;
    UpdateWorker();
}

void CUIManager::RegisterControl(const _bstr_t& progIdKey, const _bstr_t& invokeId, IDtmActiveXControl* control)
{
    auto created = std::make_unique<_RegisteredUserControl>(progIdKey, invokeId);
    created->Initialize(control);
    const _RegisteredUserControl* record = created.get();
    {
        CAutoLock lock(m_listLock);
        m_controls.push_back(std::move(created));
    }
    try {
        UpdateWorker();
    } catch (...) {
        // Without a worker the control would never hear from the DTM: it is not registered.
        std::unique_ptr<_RegisteredUserControl> taken = TakeRecord(record);
        if (taken && taken->m_cookie) GetGIT().RevokeInterface(taken->m_cookie);
        throw;
    }
    SignalFunctionChanged();
}

void CUIManager::UnregisterControl(const _bstr_t& invokeId)
{
    std::unique_ptr<_RegisteredUserControl> record = RemoveControl(invokeId);
    if (!record) return;
    RemovePendingNotifications(record->m_cookie);
    DestroyControl(std::move(record));
    try {
        UpdateWorker();
    } catch (...) {
        LogCaught();
    }
    if (!m_closing) SignalFunctionChanged();
}

bool CUIManager::IsControlRegistered(const _bstr_t& progIdKey, LONG functionId)
{
    CAutoLock lock(m_listLock);
    return FindControl(progIdKey, functionId) != nullptr;
}

void CUIManager::Notify(const _bstr_t& key, LONG notificationId, const _bstr_t& text)
{
    CAutoLock lock(m_listLock);
    if (m_closing) return;
    if (_RegisteredUserControl* target = FindControl(key, -1))
        PostNotification(*target, notificationId, std::make_shared<const _bstr_t>(text));
}

void CUIManager::NotifyAll(LONG notificationId, const _bstr_t& text)
{
    CAutoLock lock(m_listLock);
    if (m_closing || m_controls.empty()) return;
    const auto shared = std::make_shared<const _bstr_t>(text);
    for (const auto& record : m_controls) PostNotification(*record, notificationId, shared);
}

void CUIManager::NotifyText(const std::wstring& key, LONG notificationId, const std::wstring& text)
{
    CAutoLock lock(m_listLock);
    if (m_closing) return;
    for (const auto& record : m_controls) {
        try {
            if (!MatchesText(*record, key)) continue;
        } catch (...) {
            LogCaught();
            continue;
        }
        PostNotification(*record, notificationId, std::make_shared<const _bstr_t>(text));
        return;
    }
}

bool CUIManager::IsControlKeyRegistered(const _bstr_t& progIdKey)
{
    // The key a notification is sent to: the first record Notify would find.
    return progIdKey.length() && FindControl(progIdKey, -1) != nullptr;
}

bool CUIManager::HasRegisteredControls()
{
    CAutoLock lock(m_listLock);
    return !m_controls.empty();
}

bool CUIManager::CloseRequest(const _bstr_t& invokeId)
{
    if (!m_container) return false;
    auto* request = new _CloseActiveXRequestFunctionObject(invokeId, m_container, &m_closeRequests);
    if (CInvokeDecoupler::Invoke(request)) return true;
    delete request;  // the decoupler takes it over only when its thread started
    return false;
}

void CUIManager::CloseAll()
{
    if (!HasRegisteredControls()) {
        if (IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE))
            RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, _bstr_t(), FixedLocation(L"CUIManager::CloseAll"),
                       L"No ActiveX control is left open!", _bstr_t());
        return;
    }
    std::vector<_bstr_t> invokeIds;
    {
        CAutoLock lock(m_listLock);
        for (const auto& record : m_controls) invokeIds.push_back(record->m_invokeId);
    }
    // The frame may release a control, and the control unregister, inside its request.
    for (const _bstr_t& invokeId : invokeIds) {
        try {
            if (m_container) m_container->CloseActiveXRequest(invokeId, false);
        } catch (...) {
            LogCaught();
        }
    }
    WaitWithMessages([this] { return HasRegisteredControls(); });
}

void CUIManager::Shutdown()
{
    {
        CAutoLock lock(m_listLock);  // no notification is posted once this is set
        if (m_closing.exchange(true)) return;
    }
    RemovePendingNotifications(0);
    CloseAll();
    WaitForCloseRequests();
    // A delivery in flight may be waiting for a control of this (the frame's) thread.
    try {
        StopWorker(true);
    } catch (...) {
        LogCaught();
    }
}

bool CUIManager::RequestOpenControl(IFunction* function)
{
    try {
        if (!function) throw CBaseException(CurrentLocation(), ErrorCode::InvalidArgument, _bstr_t());
        XmlDocument call = GetXMLLoader()->LoadFromString(kOpenRequestTemplate, false, GetFdtCommonNamespaceManager());
        XmlNode functionId = call.selectSingleNode(L"//@func:functionId");
        if (!functionId) throw CBaseException(CurrentLocation(), ErrorCode::InvalidXPath, L"//@func:functionId");
        functionId.setNodeTypedValue(_variant_t(static_cast<long>(function->GetId())));
        if (!m_container) return false;
        return m_container->OpenActiveXRequest(_bstr_t(call.xml()));
    } catch (...) {
        LogCaught();
        return false;
    }
}

// ---- internal

_RegisteredUserControl* CUIManager::FindControl(const _bstr_t& progIdKey, LONG functionId)
{
    CAutoLock lock(m_listLock);
    for (const auto& record : m_controls) {
        try {
            if (Matches(*record, progIdKey, functionId)) return record.get();
        } catch (...) {
            LogCaught();
        }
    }
    return nullptr;
}

bool CUIManager::Matches(const _RegisteredUserControl& record, const _bstr_t& progIdKey, LONG functionId)
{
    // Asked for every notice to a control: the suffix is looked at in place, not copied.
    if (std::wstring_view(record.m_progIdKey, record.m_progIdKey.length()).ends_with(kFunctionIdSuffix)) {
        const _bstr_t key = progIdKey + L"." + CConversions::to_string(functionId) + kFunctionIdSuffix;
        return CStringUtilities::Compare(record.m_progIdKey, key, false);
    }
    return CStringUtilities::Compare(record.m_progIdKey, progIdKey, false);
}

bool CUIManager::MatchesText(const _RegisteredUserControl& record, const std::wstring& progIdKey)
{
    // As Matches compares: the lengths, then the texts up to their first NUL.
    const std::wstring_view recorded(record.m_progIdKey, record.m_progIdKey.length());
    if (recorded.ends_with(kFunctionIdSuffix)) return Matches(record, _bstr_t(progIdKey), -1);
    if (recorded.size() != progIdKey.size()) return false;
    return recorded.empty() || std::wcscmp(record.m_progIdKey, progIdKey.c_str()) == 0;
}

void CUIManager::PostNotification(const _RegisteredUserControl& record, LONG notificationId,
                                  const std::shared_ptr<const _bstr_t>& text)
{
    if (record.m_cookie == 0) return;  // a control without interface is never called
    // Refused (and gone) without a worker: before the start or after the end.
    m_worker.PushBack(std::make_unique<_Notification>(record.m_cookie, text, notificationId, record.m_context));
}

void CUIManager::RemovePendingNotifications(DWORD cookie)
{
    const bool anyLeft = HasRegisteredControls();
    m_worker.RemoveIf(PredicateRemoveNotification(anyLeft ? cookie : 0));
}

std::unique_ptr<_RegisteredUserControl> CUIManager::TakeRecord(const _RegisteredUserControl* record)
{
    CAutoLock lock(m_listLock);
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        if (it->get() == record) {
            std::unique_ptr<_RegisteredUserControl> taken = std::move(*it);
            m_controls.erase(it);
            return taken;
        }
    }
    return nullptr;
}

std::unique_ptr<_RegisteredUserControl> CUIManager::RemoveControl(const _bstr_t& invokeId)
{
    CAutoLock lock(m_listLock);
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        if (CStringUtilities::Compare((*it)->m_invokeId, invokeId, true)) {
            std::unique_ptr<_RegisteredUserControl> record = std::move(*it);
            m_controls.erase(it);
            return record;
        }
    }
    return nullptr;
}

void CUIManager::DestroyControl(std::unique_ptr<_RegisteredUserControl> record)
{
    PauseNotifications(true);
    const _bstr_t invokeId = record->m_invokeId;
    try {
        GetGIT().RevokeInterface(record->m_cookie);
        record->m_cookie = 0;
        record.reset();
    } catch (...) {
        LogCaught();
    }
    ResumeNotifications();
    if (m_notification) m_notification->SingalApplicationClosed(invokeId);
    RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, _bstr_t(), FixedLocation(L"CUIManager::DestroyControl"), L"ActiveX is released",
               _bstr_t());
}

void CUIManager::PauseNotifications(bool wait)
{
    m_worker.Pause();
    // A worker that does not run never reports a pause: nothing to wait for.
    if (wait && m_worker.IsStarted()) WaitWithMessages([this] { return !m_worker.IsPaused(); });
}

void CUIManager::ResumeNotifications() { m_worker.Resume(); }

namespace {

// The notifications that go to controls of one apartment.
class PredicateSameContext : public Threading::CPredicateBase<_Notification> {
public:
    explicit PredicateSameContext(IContextCallback* context) : m_context(context) {}
    bool operator()(_Notification* item) const override { return item && item->GetContext() == m_context; }

private:
    IContextCallback* m_context;
};

struct DeliveryRun {
    CUIManager* manager;
    _Notification* first;
    bool started = false;
};

}  // namespace

void CUIManager::DeliverNotification(_Notification* notification)
{
    ++m_deliveries;
    const struct Done {
        std::atomic<int>& count;
        ~Done() { --count; }
    } done{m_deliveries};
    DeliveryRun run{this, notification};
    if (IContextCallback* context = notification->GetContext()) {
        ComCallData data;
        data.pUserDefined = &run;
        const HRESULT crossed = context->ContextCallback(&CUIManager::DeliverInContext, &data,
                                                         IID_ICallbackWithNoReentrancyToApplicationSTA, 0, nullptr);
        if (SUCCEEDED(crossed) || run.started) return;
    }
    // No context, or its apartment has ended: the call crosses on its own (or fails) as ever.
    Deliver(notification);
}

HRESULT CUIManager::DeliverInContext(ComCallData* data)
{
    auto& run = *static_cast<DeliveryRun*>(data->pUserDefined);
    run.started = true;
    CUIManager& manager = *run.manager;
    manager.Deliver(run.first);
    const PredicateSameContext sameApartment(run.first->GetContext());
    while (const std::unique_ptr<_Notification> next = manager.m_worker.PopNextFor(sameApartment))
        manager.Deliver(next.get());
    return S_OK;
}

void CUIManager::Deliver(_Notification* notification)
{
    try {
        notification->Execute();
    } catch (...) {
        LogCaught();
    }
}

void CUIManager::WaitForCloseRequests()
{
    while (m_closeRequests.load() > 0) {
        PumpMessages();
        ::Sleep(kWaitStepMilliseconds);
    }
}

void CUIManager::SignalFunctionChanged()
{
    if (m_notification) m_notification->SignalFunctionChanged();
}

void CUIManager::UpdateWorker() { StopWorker(false); }

void CUIManager::StopWorker(bool always)
{
    const DWORD self = ::GetCurrentThreadId();
    // The stop waits with the worker lock left: the wait serves this thread's messages, and a
    // frame call or another DTM's event made in them must not find a lock of this DTM held. A
    // registration served meanwhile (here or on another thread) leaves the worker to the stopping
    // thread, which looks again once the stop is over.
    for (;;) {
        CAutoLock lock(m_workerLock);
        if (m_stoppingThread == self) return;  // the stop further up this thread's stack looks again
        if (m_stoppingThread != 0) {
            lock.Unlock();
            if (!always) return;
            // Shutdown returns with the worker stopped: it waits for the other thread's stop.
            PumpMessages();
            ::Sleep(kWaitStepMilliseconds);
            continue;
        }
        const bool wanted = !always && m_initialized && !m_closing && HasRegisteredControls();
        if (wanted == m_worker.IsStarted()) return;
        if (wanted) {
            m_worker.Start(this, &CUIManager::DeliverNotification);
            continue;
        }
        if (!always && (m_worker.IsWorkerThread() || m_deliveries.load() > 0)) return;
        m_stoppingThread = self;
        lock.Unlock();
        const struct Stopped {
            CUIManager& manager;
            ~Stopped()
            {
                CAutoLock relock(manager.m_workerLock);
                manager.m_stoppingThread = 0;
            }
        } stopped{*this};
        m_worker.Stop(true);
        if (always) return;
    }
}
