// The DTM's registry of its open user-interface controls and the one outlet of every
// notification to them.
//
// A control registers under its ProgID key and the invoke id of the function call that opened
// it; its IDtmActiveXControl is parked in the global interface table. Notifications are queued
// and delivered, in posting order across all controls, by the manager's own notification worker
// (a single-threaded apartment), which fetches each control from the table and calls its
// IUpdateUI: no other thread ever calls a control, and a sender never waits for a delivery.
// Each call crosses into the control's apartment and back, and that crossing (two thread
// wake-ups) costs more than the delivery; so the worker carries the notifications waiting at one
// time for controls of one apartment across in one go (through the object context of the thread
// that registered them), delivers them there one by one in order, and waits for the last.
// Most DTMs of a project never have a control open, so the worker runs only while one is
// registered: it starts with the first registration and stops when the last control leaves.
//
// Locks: the worker lock (start and stop of the worker) comes before the list lock, and the list
// lock before the worker queue's own locks. No frame event, table call or
// control call is made while the list lock is held. Waits on the calling thread for the worker
// or for controls serve its messages (the controls live in the frame's apartment), hold no lock
// and, but for the worker's stop, end after about 100 ms.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <string>

#include "dtm/interfaces/IControlNotices.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/apartments/IDecoupledFunctionObject.h"
#include "dtm/runtime/threading/PredicateBase.h"
#include "dtm/runtime/threading/WorkerQueue.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ObjectContext.h"

class IContainerServices;
class IDTMNotification;
class IFunction;
struct IDtmActiveXControl;

// The record of one open control.
class _RegisteredUserControl {
public:
    _RegisteredUserControl(const _bstr_t& progIdKey, const _bstr_t& invokeId);
    _RegisteredUserControl(const _RegisteredUserControl&) = delete;
    _RegisteredUserControl& operator=(const _RegisteredUserControl&) = delete;
    // Leaves the table entry alone: the manager revokes it first.
    virtual ~_RegisteredUserControl() = default;

    // Parks the control in the global interface table; a null control keeps cookie 0 (such a
    // record never receives a notification). Failures leave as CBaseException with this
    // operation's location in front.
    void Initialize(IDtmActiveXControl* control);

    DWORD m_cookie = 0;
    _bstr_t m_invokeId;
    _bstr_t m_progIdKey;
    // The registering thread's object context (the control's apartment); null outside COM.
    ComPtr<IContextCallback> m_context;
};

// One queued notification: the control's cookie, the id and the text (shared by every control
// that one NotifyAll reaches).
class _Notification : public IDecoupledFunctionObject {
public:
    _Notification(DWORD cookie, std::shared_ptr<const _bstr_t> text, LONG notificationId,
                  ComPtr<IContextCallback> context = nullptr);
    // One IUpdateUI call on the control fetched from the table; nothing for a cookie that no
    // longer resolves or a control without IUpdateUI. Other failures are raised.
    void Execute() override;
    DWORD GetCookie() const { return m_cookie; }
    IContextCallback* GetContext() const { return m_context.get(); }

private:
    DWORD m_cookie;
    ComPtr<IContextCallback> m_context;
    std::shared_ptr<const _bstr_t> m_text;
    LONG m_notificationId;
};

// Asks the frame, not decoupled, to close one control; run on a thread of its own. When given a
// counter, the request counts in it from its construction to its end, so that its owner can
// wait until no request still uses the container.
class _CloseActiveXRequestFunctionObject : public IDecoupledFunctionObject {
public:
    _CloseActiveXRequestFunctionObject(const _bstr_t& invokeId, IContainerServices* container,
                                       std::atomic<LONG>* pending = nullptr);
    ~_CloseActiveXRequestFunctionObject() override;
    void Execute() override;

private:
    _bstr_t m_invokeId;
    IContainerServices* m_container;
    std::atomic<LONG>* m_pending;
};

// Selects the queued notifications of one control, or of every control for cookie 0.
class PredicateRemoveNotification : public Threading::CPredicateBase<_Notification> {
public:
    explicit PredicateRemoveNotification(DWORD cookie) : m_cookie(cookie) {}
    bool operator()(_Notification* item) const override;

private:
    DWORD m_cookie;
};

class CUIManager : public IControlNotices {
public:
    // Ids are compared with the registration key "ProgID.id=FunctionId" of a control opened for
    // one function only.
    static constexpr const wchar_t* kFunctionIdSuffix = L"=FunctionId";
    // Bound of the waits for the worker and for controls, and the step between two looks.
    static constexpr DWORD kWaitMilliseconds = 100;
    static constexpr DWORD kWaitStepMilliseconds = 10;

    CUIManager();
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;
    // Revokes the table entries of controls still registered and stops a worker that still
    // runs; Shutdown is meant to come first.
    virtual ~CUIManager();

    // Keeps both outlets (borrowed); the notification worker starts here only for controls
    // that registered before. A worker that cannot start raises std::runtime_error.
    void Initialize(IContainerServices* container, IDTMNotification* notification);

    // Adds a record, starts the notification worker for the first control, and tells the frame
    // that the function list changed. A table failure (CBaseException 548) or a worker that
    // cannot start (std::runtime_error) reaches the caller and nothing is added. Not refused
    // while closing (the worker then stays stopped).
    void RegisterControl(const _bstr_t& progIdKey, const _bstr_t& invokeId, IDtmActiveXControl* control);
    // Removes the first record of the invoke id (any letter case) with its pending
    // notifications, revokes its table entry, stops the worker when no control is left, tells
    // the frame the application closed and, unless closing, that the function list changed.
    // Nothing for an unknown id.
    void UnregisterControl(const _bstr_t& invokeId);
    // Whether a control is open for the ProgID key (case-sensitive) and function.
    bool IsControlRegistered(const _bstr_t& progIdKey, LONG functionId);
    // Queue the notification for the first control of the key, or for every control; nothing
    // while closing, before Initialize, after Shutdown or without a control.
    void Notify(const _bstr_t& key, LONG notificationId, const _bstr_t& text) override;
    void NotifyAll(LONG notificationId, const _bstr_t& text) override;
    // Notify for a key and text the device model holds as std::wstring, without copying them into
    // BSTRs first: its stores send a notice per parameter and control for every HART answer.
    void NotifyText(const std::wstring& key, LONG notificationId, const std::wstring& text);
    bool HasRegisteredControls();
    // Whether a control is open under the key, the ProgID by which notifications reach it.
    bool IsControlKeyRegistered(const _bstr_t& progIdKey);
    // Notifications queued and not yet taken by the worker.
    std::size_t GetPendingNotificationCount() { return m_worker.Size(); }
    // Whether the notification worker runs (a thread of the process).
    bool HasNotificationWorker() { return m_worker.IsStarted(); }

    // Asks the frame from a thread of its own to close the control; false without container
    // services or when the thread does not start.
    bool CloseRequest(const _bstr_t& invokeId);
    // Asks the frame to close every control (on the calling thread) and waits briefly for them
    // to unregister. Raises nothing.
    void CloseAll();
    // The end, once: closing, pending notifications dropped, controls asked to close, worker
    // stopped. Raises nothing.
    void Shutdown();
    // Asks the frame to open the control of the user-interface function; false on any failure.
    bool RequestOpenControl(IFunction* function);

private:
    using ControlList = std::list<std::unique_ptr<_RegisteredUserControl>>;

    // Under the list lock: the first record of the key and function, or null.
    _RegisteredUserControl* FindControl(const _bstr_t& progIdKey, LONG functionId);
    static bool Matches(const _RegisteredUserControl& record, const _bstr_t& progIdKey, LONG functionId);
    // Matches for any function (-1), the key given as text.
    static bool MatchesText(const _RegisteredUserControl& record, const std::wstring& progIdKey);
    // Under the list lock.
    void PostNotification(const _RegisteredUserControl& record, LONG notificationId,
                          const std::shared_ptr<const _bstr_t>& text);
    void RemovePendingNotifications(DWORD cookie);
    std::unique_ptr<_RegisteredUserControl> RemoveControl(const _bstr_t& invokeId);
    void DestroyControl(std::unique_ptr<_RegisteredUserControl> record);
    void PauseNotifications(bool wait);
    void ResumeNotifications();
    // The worker's handler: the notification and, in its control's apartment, those queued after
    // it for that apartment.
    void DeliverNotification(_Notification* notification);
    // In the apartment: the first and the following ones, until the queue holds none for it.
    static HRESULT DeliverInContext(ComCallData* data);
    void Deliver(_Notification* notification);
    // Waits, serving the calling thread's messages (the frame answers there), until no close
    // request still uses the container.
    void WaitForCloseRequests();
    void SignalFunctionChanged();
    // Runs the worker exactly while the manager is initialised, not closing and has a control.
    // A worker still inside a delivery (whose control may wait for the calling thread) is not
    // waited for: it stays until a later call or Shutdown stops it.
    void UpdateWorker();
    // UpdateWorker, or (always) the stop of Shutdown, whatever the worker is doing. No lock is
    // held while the stop waits.
    void StopWorker(bool always);
    // Under the list lock: takes the record out of the list and gives it back.
    std::unique_ptr<_RegisteredUserControl> TakeRecord(const _RegisteredUserControl* record);

    IContainerServices* m_container = nullptr;
    IDTMNotification* m_notification = nullptr;
    ControlList m_controls;
    Threading::CCriticalSection m_listLock;
    Threading::CWorkerQueue<CUIManager, _Notification> m_worker;
    Threading::CCriticalSection m_workerLock;
    DWORD m_stoppingThread = 0;  // guarded by m_workerLock: the thread waiting for the worker's end
    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_closing{false};
    std::atomic<int> m_deliveries{0};  // deliveries the worker has in hand
    std::atomic<LONG> m_closeRequests{0};  // close-request threads not yet ended
};
