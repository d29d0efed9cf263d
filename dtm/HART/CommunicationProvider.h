// The DTM's one link to the communication channel of the frame. Requests go to the frame's
// IFdtCommunication (fetched anew for the calling thread each time); each request that waits for
// an answer is kept under its invoke id (without regard to letter case) until the answer comes
// back on the communication events thread, which hands it to the waiting thread through the
// response buffer. The provider keeps the channel's connection state and moves the DTM through
// GoingOnline, Online, GoingOffline and CommunicationSet as connections are made and ended.
//
// Threads: Initialize on the frame's thread; requests, waits and ownership on the DTM worker;
// the answer handlers on the events thread, one at a time; Terminate on the shutdown thread.
// Locks, always in this order: the status lock, the request-map lock, the response buffer's lock.
// The frame is never called with either of the first two held, but the DTM's state changes under
// them and its listeners call into the frame's thread: a thread that waits for one of them serves
// its messages meanwhile.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "dtm/HART/CommunicationProviderBase.h"
#include "dtm/HART/FdtCommunicationEvents.h"
#include "dtm/HART/IOptimizable.h"
#include "dtm/HART/RequestItem.h"
#include "dtm/HART/ResponseBuffer.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/threading/MessageLoopLock.h"
#include "dtm/runtime/threading/Mutex.h"
#include "dtm/runtime/threading/ThreadInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

struct IFdtCommunication;
struct IFdtCommunicationEvents;

class CCommunicationProvider : public _IFdtCommunicationEvents,
                               public _IFdtCommunicationEvents2,
                               public IOptimizable,
                               public CCommunicationProviderBase {
public:
    CCommunicationProvider();
    CCommunicationProvider(const CCommunicationProvider&) = delete;
    CCommunicationProvider& operator=(const CCommunicationProvider&) = delete;
    // Stops the events thread.
    ~CCommunicationProvider() override;

    // ---- CCommunicationProviderBase ----
    // Starts the events thread on the first call (544 when it is not ready within 10 s).
    void Initialize(IDTMStatus* status, IFdtInterfaceAccess* interfaceAccess) override;
    // A second call does nothing.
    void Terminate() override;
    CResponseBuffer& GetResponseBuffer() override { return m_responseBuffer; }
    void Abort(const _bstr_t& document) override;
    void ConnectRequest(const _bstr_t& invokeId, const _bstr_t& protocolId, const _bstr_t& document) override;
    void DisconnectRequest(const _bstr_t& invokeId, const _bstr_t& document) override;
    void TransactionRequest(const _bstr_t& invokeId, const _bstr_t& document, bool keep) override;
    _bstr_t GetSupportedProtocols() override;
    void SequenceBegin(const _bstr_t& document) override;
    void SequenceEnd(const _bstr_t& document) override;
    void SequenceStart(const _bstr_t& document) override;
    void Reset() override;
    bool IsOnline() override;
    _bstr_t GetCommunicationReference() override;
    LONG WaitForResponse(const _bstr_t& invokeId, RequestItem& item, DWORD milliseconds) override;
    SchemaVersion GetChannelSchemaVersion() override;
    LONG GetConnectionState() override;
    bool WaitForOwnership(DWORD milliseconds) override;
    void ReleaseOwnership() override;

    // ---- IOptimizable: the worker keeps its own reference to the frame's interface ----
    void Optimize() override;
    void Unoptimize() override;

    // ---- the frame's answers, from the events thread; nothing leaves them ----
    void OnAbort(const _bstr_t& communicationReference) override;
    void OnConnectResponse(const _bstr_t& invokeId, const _bstr_t& response) override;
    void OnDisconnectResponse(const _bstr_t& invokeId, const _bstr_t& response) override;
    void OnTransactionResponse(const _bstr_t& invokeId, const _bstr_t& response) override;
    void OnConnectResponse2(const _bstr_t& invokeId, const _bstr_t& parentVersion, const _bstr_t& response) override;

    // The events thread's body.
    unsigned EventsThreadProc();
    // The events thread's id; 0 before the first Initialize. The thread starts once per provider.
    DWORD GetEventsThreadId() const { return m_eventsThread.GetId(); }

protected:
    virtual void HandleAbort(const _bstr_t& communicationReference);
    virtual void HandleFdt12ConnectResponse(const _bstr_t& invokeId, const _bstr_t& response);
    virtual void HandleDisconnectResponse(const _bstr_t& invokeId, const _bstr_t& response);
    virtual void HandleTransactionResponse(const _bstr_t& invokeId, const _bstr_t& response);
    virtual void HandleConnectResponse(const _bstr_t& invokeId, const _bstr_t& parentVersion, const _bstr_t& response);
    // True also when the response cannot be read.
    virtual bool IsCommunicationError(const _bstr_t& response);
    // Whether the response names a usable communication reference, which it then holds.
    virtual bool ExtractCommunicationReference(const _bstr_t& response, _bstr_t& reference);

private:
    using PendingMap = std::map<std::wstring, std::unique_ptr<RequestItem>>;

    // ---- pending requests (request-map lock) ----
    void RegisterRequest(LONG kind, const _bstr_t& invokeId, const _bstr_t& document, bool keep);
    std::unique_ptr<RequestItem> FindRequest(const _bstr_t& invokeId, bool allowKeep);
    // Also undoes the state change of an unanswered connect or disconnect (status lock held).
    void ForgetRequest(const _bstr_t& invokeId);
    void CompleteAllPending();
    bool IsKeptRequest(const _bstr_t& invokeId);
    // Hands the answer to its waiter under the request-map lock, so that a waiter that gives up
    // at the same moment either gets it or finds it gone; an answer without request is dropped.
    void Deliver(std::unique_ptr<RequestItem> item, const _bstr_t& response);

    // ---- states (status lock held) ----
    void SetOnline();
    void SetDisconnected();
    void SetOffline(const _bstr_t& reason);
    void SetAborted();
    void SetDTMState(LONG state, const _bstr_t& text);

    // What a request needs of the communication reference.
    enum ReferenceRule { AnyReference, NoReference, OpenReference };
    // The checks every request makes first (status lock held): initialised, the call condition,
    // the communication reference, then the frame's interface for the calling thread.
    ComPtr<IFdtCommunication> CheckRequest(DWORD condition, const LocationLine& location, ReferenceRule rule);
    void CheckReference(bool mustBeEmpty, const LocationLine& location);
    using SequenceMethod = HRESULT (IFdtCommunication::*)(BSTR, VARIANT_BOOL*);
    void Sequence(DWORD condition, SequenceMethod method, const _bstr_t& document, LocationLine where = {});
    ComPtr<IFdtCommunicationEvents> GetEventsSink();
    void SendAbort();
    void LogRequest(const LocationLine& location, const wchar_t* description, const _bstr_t& document);
    void LogDropped(const _bstr_t& invokeId, const _bstr_t& response, LocationLine where = {});
    // Inside a catch block: the exception at level 1 with the DTM's tag as context, at the
    // caller's location unless given.
    void LogCaught(LocationLine where = {}) noexcept;
    _bstr_t Tag();
    template <class Body>
    void RunLogged(Body body, LocationLine where = {}) noexcept;

    void StartEventsThread();
    void StopEventsThread();

    // Guarded by the status lock: the initialised flag, the connection state, the DTM status and
    // the interface access, the cached interface with its thread, the communication reference
    // and the channel version.
    Threading::CMessageLoopLock m_statusLock;
    bool m_initialised = false;
    LONG m_connectionState = Disconnected;
    IDTMStatus* m_status = nullptr;
    IFdtInterfaceAccess* m_interfaceAccess = nullptr;
    ComPtr<IFdtCommunication> m_cachedCommunication;
    DWORD m_cachingThreadId = 0;
    _bstr_t m_communicationReference{L""};
    SchemaVersion m_channelVersion;

    // Guarded by the request-map lock.
    Threading::CMessageLoopLock m_requestLock;
    PendingMap m_pending;

    // The events thread: started and stopped on the frame's thread; the cookie is written by the
    // events thread before it sets the ready event.
    Threading::ThreadInfo m_eventsThread;
    std::atomic<DWORD> m_eventsSinkCookie{0};
    Threading::CEvent m_ready;

    Threading::CMutex m_ownership;     // the channel's exclusive use, per thread
    CResponseBuffer m_responseBuffer;  // has its own lock
};
