/*
 * Passes the DTM's connect, disconnect, transaction, sequence and abort calls to the frame and
 * matches the frame's answers to them by invoke id. A connect, disconnect or transaction is
 * checked and entered in the pending map under the status lock, then sent with that lock released.
 * Its answer looks up the entry, updates the connection state where needed and goes into the
 * response buffer, from which WaitForResponse serves the caller. The status lock guards the state,
 * the communication reference and the frame access; the request lock guards the map. Requests are
 * refused before Initialize and after Terminate.
 */
#include "dtm/HART/CommunicationProvider.h"

#include <utility>

#include "dtm/HART/HartXMLBuilder.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/interfaces/IFdtInterfaceAccess.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/runtime/xml/CommunicationErrorDocument.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/win32/Threads.h"

namespace {

// The state-machine conditions of the FDT calls on IFdtCommunication.
constexpr DWORD kAbortCondition = 34;
constexpr DWORD kConnectCondition = 35;
constexpr DWORD kDisconnectCondition = 36;
constexpr DWORD kTransactionCondition = 37;
constexpr DWORD kSupportedProtocolsCondition = 38;
constexpr DWORD kSequenceBeginCondition = 39;
constexpr DWORD kSequenceStartCondition = 40;
constexpr DWORD kSequenceEndCondition = 41;

constexpr wchar_t kNoReference[] = L"00000000-0000-0000-0000-000000000000";

// The parent version of an FDT 1.2 frame, which reports none.
constexpr wchar_t kFdt12ParentVersion[] =
    L"<?xml version='1.0'?>\t\t  <FDT xmlns='x-schema:FDTConnectResponseSchema.xml' "
    L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>\t\t\t\t<ParentVersion>\t\t\t\t\t<dtmInfo:FDTVersion "
    L"major='0' minor='0' release='0' build='0' />\t\t\t\t</ParentVersion>\t\t  </FDT>";

// Lower case makes the lookup ignore case: an answer for "ab-1" finds the request registered as
// "AB-1".
std::wstring Key(const _bstr_t& invokeId) { return CStringUtilities::ToLower(invokeId).str(); }

// Raises what the frame's answer to a request means when it did not take the request.
void CheckTaken(HRESULT hr, VARIANT_BOOL taken, const LocationLine& location)
{
    // The HRESULT is tested first, because the taken flag means nothing after a failed call.
    if (FAILED(hr)) throw CBaseException(location, ErrorCode::ComError, CConversions::to_string(static_cast<long>(hr)));
    if (taken != VARIANT_TRUE) throw CBaseException(location, ErrorCode::RequestDenied, L"");
}

// Reads the four parts of the version as numbers; kFdt12ParentVersion gives 0.0.0.0. Exceptions
// are left to HandleConnectResponse, which then treats the connection as not made.
SchemaVersion ReadParentVersion(const _bstr_t& document)
{
    CNamespaceManager namespaces;
    namespaces.AddNamespace(L"dtmInfo", L"x-schema:DTMInformationSchema.xml");
    const XmlDocument loaded = GetXMLLoader()->LoadFromString(document, false, &namespaces);
    const auto part = [&](const wchar_t* name) {
        return static_cast<LONG>(CConversions::to_unsigned_long(
            CXMLUtilities::GetAttributeValue(loaded, L"//dtmInfo:FDTVersion", name, true)));
    };
    return SchemaVersion(part(L"major"), part(L"minor"), part(L"release"), part(L"build"));
}

}  // namespace

// ---- Life ------------------------------------------------------------------------------------

CCommunicationProvider::CCommunicationProvider() : m_ready(false, false), m_ownership(false) {}

// The events thread runs a method of this object, so it is stopped before the members go. An
// exception leaving a destructor would end the process, so it is logged instead. No abort is sent
// to the frame here; that is done by Terminate.
CCommunicationProvider::~CCommunicationProvider()
{
    try {
        StopEventsThread();
    } catch (...) {
        LogCaught();
    }
    Reset();
}

void CCommunicationProvider::Initialize(IDTMStatus* status, IFdtInterfaceAccess* interfaceAccess)
{
    const LocationLine location;
    RunWithLocation(location, [&] {
        if (!status) throw CBaseException(CurrentLocation(), ErrorCode::InvalidArgument, L"poDTMStatus == NULL");
        // Without a separate access object, the status object must implement that interface as
        // well; if it does not, the cast gives null and initialisation fails.
        IFdtInterfaceAccess* access = interfaceAccess ? interfaceAccess : dynamic_cast<IFdtInterfaceAccess*>(status);
        if (!access) throw CBaseException(CurrentLocation(), ErrorCode::InvalidArgument, L"");
        {
            // Held only for the two assignments: StartEventsThread may wait for the new thread,
            // and other users of the status lock should not be blocked meanwhile.
            Threading::CMessageLoopAutoLock lock(m_statusLock);
            m_status = status;
            m_interfaceAccess = access;
        }
        StartEventsThread();
        m_responseBuffer.Enable(true);
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        // Set last, so that CheckRequest refuses requests until the events thread and the response
        // buffer are ready.
        m_initialised = true;
    });
}

void CCommunicationProvider::Terminate()
{
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        if (!m_initialised) return;
        // Cleared first, so that new requests are refused and a second Terminate returns at once.
        m_initialised = false;
    }
    SendAbort();
    // Whoever still waits is told at once; answers that come later are dropped.
    m_responseBuffer.Enable(false);
    Reset();
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        // Only now, because SendAbort still needs the status object to move the DTM out of its
        // online state.
        m_status = nullptr;
    }
    Unoptimize();
}

// Aborts an open connection on the way down and does nothing without a communication reference. It
// does not use CheckRequest, which would throw because Terminate has already cleared the
// initialised flag. Failures are logged only, so that the rest of Terminate still runs.
void CCommunicationProvider::SendAbort()
{
    try {
        ComPtr<IFdtCommunication> frame;
        _bstr_t document;
        {
            Threading::CMessageLoopAutoLock lock(m_statusLock);
            if (!m_communicationReference.length()) return;
            // The document comes from the XML layer, so the reference is only ever an attribute value.
            document = CHartXMLBuilder().BuildAbortRequest(m_communicationReference);
            CompleteAllPending();
            if (m_interfaceAccess) frame.Attach(m_interfaceAccess->GetCommunication());
        }
        // Called without the status lock, since the frame may call back into the provider.
        // copy(false) lends the string without allocating, so there is nothing to free.
        if (frame) frame->Abort(document.copy(false));
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        SetDisconnected();
    } catch (...) {
        LogCaught();
    }
}

// Drops pending requests without an answer, unlike CompleteAllPending, which pushes each one as
// aborted. Terminate therefore disables the buffer first to release the waiters.
void CCommunicationProvider::Reset()
{
    {
        Threading::CMessageLoopAutoLock lock(m_requestLock);
        m_pending.clear();
    }
    m_responseBuffer.Clear();
}

// ---- Requests --------------------------------------------------------------------------------

ComPtr<IFdtCommunication> CCommunicationProvider::CheckRequest(DWORD condition, const LocationLine& location,
                                                               ReferenceRule rule)
{
    // The callers hold the status lock, so the checks and the state change that follows them form
    // one step.
    if (!m_initialised || !m_status) throw CBaseException(location, ErrorCode::ClassNotInitialized, L"");
    m_status->VerifyCondition(condition);
    // AnyReference skips this test, so an abort and the protocol query work with or without a
    // connection.
    if (rule != AnyReference) CheckReference(rule == NoReference, location);
    ComPtr<IFdtCommunication> frame;
    // Attach takes over the reference that GetCommunication returned without adding one; the smart
    // pointer releases it.
    if (m_interfaceAccess) frame.Attach(m_interfaceAccess->GetCommunication());
    if (!frame) throw CBaseException(location, ErrorCode::InvalidCommunicationPointer, L"");
    return frame;
}

void CCommunicationProvider::CheckReference(bool mustBeEmpty, const LocationLine& location)
{
    const bool empty = !m_communicationReference.length();
    if (mustBeEmpty && !empty) throw CBaseException(location, ErrorCode::ConnectionAlreadyEstablished, L"");
    if (!mustBeEmpty && empty) throw CBaseException(location, ErrorCode::InvalidCommunicationReference, L"");
}

// Success means only that the frame took the request: the DTM stays in GoingOnline until
// HandleConnectResponse or a withdrawal of the request moves it on. If the frame refuses or the
// call fails, the entry and the states are rolled back before the error is raised.
void CCommunicationProvider::ConnectRequest(const _bstr_t& invokeId, const _bstr_t& protocolId, const _bstr_t& document)
{
    const LocationLine location;
    ComPtr<IFdtCommunication> frame;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        frame = CheckRequest(kConnectCondition, location, NoReference);
        // The DTM state first: a move the state machine refuses leaves everything as it was.
        SetDTMState(DTMState::GoingOnline, L"");
        m_connectionState = Connecting;
        // Registered before the frame is called, because the answer may arrive before
        // ConnectRequest returns and would be dropped without an entry.
        RegisterRequest(RequestItem::Connect, invokeId, document, false);
    }
    // Preset to failure, so that an exception from the sink, the logging or the call takes the
    // roll-back path. If nothing has overwritten it, the caller gets ComError with the value of
    // E_FAIL, -2147467259.
    HRESULT hr = E_FAIL;
    VARIANT_BOOL taken = VARIANT_FALSE;
    try {
        ComPtr<IFdtCommunicationEvents> sink = GetEventsSink();
        LogRequest(location, L"Connect Request", document);
        hr = frame->ConnectRequest(sink.get(), invokeId.GetBSTR(), protocolId.GetBSTR(), document.GetBSTR(), &taken);
    } catch (...) {
        LogCaught(location);
    }
    if (SUCCEEDED(hr) && taken == VARIANT_TRUE) return;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        // ForgetRequest may already set Disconnected; SetOffline then replaces that with
        // ConnectionLost and gives the DTM state an error document as its text.
        ForgetRequest(invokeId);
        SetOffline(L"");
    }
    CheckTaken(hr, taken, location);
}

void CCommunicationProvider::DisconnectRequest(const _bstr_t& invokeId, const _bstr_t& document)
{
    const LocationLine location;
    ComPtr<IFdtCommunication> frame;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        frame = CheckRequest(kDisconnectCondition, location, OpenReference);
        SetDTMState(DTMState::GoingOffline, L"");
        m_connectionState = Disconnecting;
        RegisterRequest(RequestItem::Disconnect, invokeId, document, false);
    }
    LogRequest(location, L"Disconnect Request", document);
    VARIANT_BOOL taken = VARIANT_FALSE;
    const HRESULT hr = frame->DisconnectRequest(invokeId.GetBSTR(), document.GetBSTR(), &taken);
    if (SUCCEEDED(hr) && taken == VARIANT_TRUE) return;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        ForgetRequest(invokeId);
        // ForgetRequest normally has restored the online state by now. This catches the case where
        // it did not, and leaves the state alone when an answer or an abort has already moved it
        // away from Disconnecting.
        if (m_connectionState == Disconnecting) SetOnline();
    }
    CheckTaken(hr, taken, location);
}

void CCommunicationProvider::TransactionRequest(const _bstr_t& invokeId, const _bstr_t& document, bool keep)
{
    const LocationLine location;
    ComPtr<IFdtCommunication> frame;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        frame = CheckRequest(kTransactionCondition, location, OpenReference);
        // With keep set, the entry stays in the map after an answer, so that one request can
        // receive several.
        RegisterRequest(RequestItem::Transaction, invokeId, document, keep);
    }
    LogRequest(location, L"Transaction Request", document);
    VARIANT_BOOL taken = VARIANT_FALSE;
    const HRESULT hr = frame->TransactionRequest(invokeId.GetBSTR(), document.GetBSTR(), &taken);
    if (SUCCEEDED(hr) && taken == VARIANT_TRUE) return;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        // For a transaction this only removes the entry, kept or not; the connection state does
        // not change.
        ForgetRequest(invokeId);
    }
    CheckTaken(hr, taken, location);
}

void CCommunicationProvider::Abort(const _bstr_t& document)
{
    const LocationLine location;
    ComPtr<IFdtCommunication> frame;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        frame = CheckRequest(kAbortCondition, location, AnyReference);
        // Waiting callers get their requests back as aborted before the frame is told. The result
        // of the frame's Abort is not looked at: the provider counts as disconnected either way.
        CompleteAllPending();
    }
    LogRequest(location, L"Abort Request", document);
    frame->Abort(document.GetBSTR());
    Threading::CMessageLoopAutoLock lock(m_statusLock);
    SetDisconnected();
}

_bstr_t CCommunicationProvider::GetSupportedProtocols()
{
    const LocationLine location;
    ComPtr<IFdtCommunication> frame;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        frame = CheckRequest(kSupportedProtocolsCondition, location, AnyReference);
    }
    BSTR protocols = nullptr;
    const HRESULT hr = frame->GetSupportedProtocols(&protocols);
    // Takes ownership of the returned string, so it is freed on the error path too.
    _bstr_t result(protocols, false);
    if (FAILED(hr))
        throw CBaseException(CurrentLocation(), ErrorCode::ComError, CConversions::to_string(static_cast<long>(hr)));
    return result;
}

void CCommunicationProvider::Sequence(DWORD condition, SequenceMethod method, const _bstr_t& document,
                                      LocationLine where)
{
    ComPtr<IFdtCommunication> frame;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        frame = CheckRequest(condition, where, OpenReference);
    }
    VARIANT_BOOL taken = VARIANT_FALSE;
    // The member pointer selects which of the three sequence calls is made. Sequence calls are not
    // entered in the pending map: the taken flag is their whole answer.
    const HRESULT hr = (frame.get()->*method)(document.GetBSTR(), &taken);
    CheckTaken(hr, taken, where);
}

void CCommunicationProvider::SequenceBegin(const _bstr_t& document)
{
    Sequence(kSequenceBeginCondition, &IFdtCommunication::SequenceBegin, document);
}

void CCommunicationProvider::SequenceStart(const _bstr_t& document)
{
    Sequence(kSequenceStartCondition, &IFdtCommunication::SequenceStart, document);
}

void CCommunicationProvider::SequenceEnd(const _bstr_t& document)
{
    Sequence(kSequenceEndCondition, &IFdtCommunication::SequenceEnd, document);
}

// Waits for an answer of any kind to the given invoke id. On a time-out a single-answer request is
// withdrawn; for a connect still under way this also takes the DTM out of GoingOnline. A kept
// request stays, since further answers may come, and an empty id names no request to withdraw. The
// result remains TimedOut even if the answer arrived just after the wait ended.
LONG CCommunicationProvider::WaitForResponse(const _bstr_t& invokeId, RequestItem& item, DWORD milliseconds)
{
    item.SetInvokeId(invokeId);
    item.SetKind(RequestItem::Any);
    const LONG result = m_responseBuffer.WaitForResponse(item, milliseconds);
    if (result == CResponseBuffer::TimedOut && invokeId.length() && !IsKeptRequest(invokeId)) {
        // The status lock is needed because ForgetRequest may change the state, and it is taken
        // before the request lock, as in the connect and disconnect answer handlers.
        Threading::CMessageLoopAutoLock status(m_statusLock);
        Threading::CMessageLoopAutoLock map(m_requestLock);
        // Under the request-map lock an answer is either already in the buffer or still finds
        // its request: either way it goes now, and a later one finds nothing.
        m_responseBuffer.RemoveResponse(invokeId);
        ForgetRequest(invokeId);
    }
    return result;
}

// ---- Queries and ownership -------------------------------------------------------------------

bool CCommunicationProvider::IsOnline()
{
    Threading::CMessageLoopAutoLock lock(m_statusLock);
    // Asks the DTM's state machine, not m_connectionState; false before Initialize and after
    // Terminate.
    return m_initialised && m_status && m_status->GetState() == DTMState::Online;
}

_bstr_t CCommunicationProvider::GetCommunicationReference()
{
    Threading::CMessageLoopAutoLock lock(m_statusLock);
    return m_communicationReference;
}

SchemaVersion CCommunicationProvider::GetChannelSchemaVersion()
{
    Threading::CMessageLoopAutoLock lock(m_statusLock);
    return m_channelVersion;
}

LONG CCommunicationProvider::GetConnectionState()
{
    Threading::CMessageLoopAutoLock lock(m_statusLock);
    return m_connectionState;
}

bool CCommunicationProvider::WaitForOwnership(DWORD milliseconds) { return m_ownership.Wait(milliseconds); }

void CCommunicationProvider::ReleaseOwnership() { m_ownership.Release(); }

void CCommunicationProvider::Optimize()
{
    ComPtr<IFdtCommunication> fetched;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        if (m_interfaceAccess) fetched.Attach(m_interfaceAccess->GetCommunication());
    }
    // Declared outside the locked block, so that the old pointer is released after the lock:
    // releasing a COM proxy can call into another apartment.
    ComPtr<IFdtCommunication> previous;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        previous = std::exchange(m_cachedCommunication, fetched);
        m_cachingThreadId = ::GetCurrentThreadId();
    }
}

void CCommunicationProvider::Unoptimize()
{
    ComPtr<IFdtCommunication> held;
    {
        Threading::CMessageLoopAutoLock lock(m_statusLock);
        // Swapped out under the lock and released after it, for the same reason as in Optimize.
        held = std::exchange(m_cachedCommunication, ComPtr<IFdtCommunication>());
        m_cachingThreadId = 0;
    }
    try {
        held = nullptr;
    } catch (...) {
        // A proxy that cannot be released any more is let go.
    }
}

// ---- Pending requests ------------------------------------------------------------------------

void CCommunicationProvider::RegisterRequest(LONG kind, const _bstr_t& invokeId, const _bstr_t& document, bool keep)
{
    Threading::CMessageLoopAutoLock lock(m_requestLock);
    // A request with an id already pending replaces the earlier entry, which then gets no answer,
    // so ids must be unique among pending requests.
    m_pending[Key(invokeId)] = std::make_unique<RequestItem>(kind, invokeId, document, keep);
}

// Gives the caller an item of its own, or null for an unknown id. Normally the entry leaves the
// map, so a second answer finds nothing. With allowKeep, a kept request yields a copy instead:
// three answers to it give three items, and the entry remains.
std::unique_ptr<RequestItem> CCommunicationProvider::FindRequest(const _bstr_t& invokeId, bool allowKeep)
{
    Threading::CMessageLoopAutoLock lock(m_requestLock);
    auto it = m_pending.find(Key(invokeId));
    if (it == m_pending.end()) return nullptr;
    if (allowKeep && it->second->IsKept()) return std::make_unique<RequestItem>(*it->second);
    std::unique_ptr<RequestItem> item = std::move(it->second);
    m_pending.erase(it);
    return item;
}

// Withdraws a request that will get no answer and undoes the state its start had set. The callers
// hold the status lock; WaitForResponse also holds the request lock, so that lock must be
// re-entrant.
void CCommunicationProvider::ForgetRequest(const _bstr_t& invokeId)
{
    std::unique_ptr<RequestItem> item;
    {
        Threading::CMessageLoopAutoLock lock(m_requestLock);
        auto it = m_pending.find(Key(invokeId));
        if (it == m_pending.end()) return;
        item = std::move(it->second);
        m_pending.erase(it);
    }
    // Without a status object the state counts as Up, so neither case below applies. A state that
    // has already moved on is left alone too.
    const LONG state = m_status ? m_status->GetState() : DTMState::Up;
    if (item->GetKind() == RequestItem::Connect && state == DTMState::GoingOnline) SetDisconnected();
    if (item->GetKind() == RequestItem::Disconnect && state == DTMState::GoingOffline) SetOnline();
}

void CCommunicationProvider::CompleteAllPending()
{
    Threading::CMessageLoopAutoLock lock(m_requestLock);
    for (auto& [key, item] : m_pending) {
        item->MarkAborted();
        // release() hands the item to the buffer and leaves a null pointer in the map, so the map
        // must be cleared before the lock is released.
        m_responseBuffer.PushResponse(item.release());
    }
    m_pending.clear();
}

bool CCommunicationProvider::IsKeptRequest(const _bstr_t& invokeId)
{
    Threading::CMessageLoopAutoLock lock(m_requestLock);
    auto it = m_pending.find(Key(invokeId));
    return it != m_pending.end() && it->second->IsKept();
}

// ---- States ----------------------------------------------------------------------------------

void CCommunicationProvider::SetDTMState(LONG state, const _bstr_t& text)
{
    if (m_status) m_status->SetState(state, false, text);
}

void CCommunicationProvider::SetOnline()
{
    // The DTM state goes first: if the state machine refuses, the connection state is not marked
    // Connected.
    SetDTMState(DTMState::Online, L"");
    m_connectionState = Connected;
}

// The reverse order of SetOnline: the reference and connection state are cleared first, so the
// provider holds no connection even if the state change throws.
void CCommunicationProvider::SetDisconnected()
{
    m_communicationReference = L"";
    m_connectionState = Disconnected;
    SetDTMState(DTMState::CommunicationSet, L"");
}

// For a connection that failed rather than one closed on request: the state becomes
// ConnectionLost, and the DTM state carries the reason. An empty reason is replaced by a "no
// connection" error document.
void CCommunicationProvider::SetOffline(const _bstr_t& reason)
{
    m_communicationReference = L"";
    m_connectionState = ConnectionLost;
    const _bstr_t text = reason.length()
                             ? reason
                             : BuildCommunicationErrorDocument(fdtCommunicationErrorNoConnection, Tag(), L"", L"", L"");
    SetDTMState(DTMState::CommunicationSet, text);
}

void CCommunicationProvider::SetAborted()
{
    m_communicationReference = L"";
    m_connectionState = ConnectionLost;
    SetDTMState(DTMState::CommunicationSet,
                BuildCommunicationErrorDocument(fdtCommunicationErrorAbort, Tag(), L"", L"", L""));
}

// ---- Answers ---------------------------------------------------------------------------------

template <class Body>
void CCommunicationProvider::RunLogged(Body body, LocationLine where) noexcept
{
    // The answer handlers are entered from the frame's calls, so no exception may pass out of
    // them. Inside a handler, the same wrapper lets the steps after a failed state change still
    // run.
    try {
        body();
    } catch (...) {
        LogCaught(where);
    }
}

void CCommunicationProvider::OnAbort(const _bstr_t& communicationReference)
{
    RunLogged([&] { HandleAbort(communicationReference); });
}

void CCommunicationProvider::OnConnectResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    RunLogged([&] { HandleFdt12ConnectResponse(invokeId, response); });
}

void CCommunicationProvider::OnConnectResponse2(const _bstr_t& invokeId, const _bstr_t& parentVersion,
                                                const _bstr_t& response)
{
    RunLogged([&] { HandleConnectResponse(invokeId, parentVersion, response); });
}

void CCommunicationProvider::OnDisconnectResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    RunLogged([&] { HandleDisconnectResponse(invokeId, response); });
}

void CCommunicationProvider::OnTransactionResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    RunLogged([&] { HandleTransactionResponse(invokeId, response); });
}

void CCommunicationProvider::HandleAbort(const _bstr_t& communicationReference)
{
    Threading::CMessageLoopAutoLock lock(m_statusLock);
    if (!m_initialised) return;
    // An abort for another or an already closed connection is ignored. SetAborted clears the
    // reference, so a repeated abort stops here as well.
    if (!m_communicationReference.length() || communicationReference != m_communicationReference) return;
    // Wrapped on its own, so that the pending requests are completed even if the state change
    // throws.
    RunLogged([&] { SetAborted(); });
    CompleteAllPending();
}

void CCommunicationProvider::HandleFdt12ConnectResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    HandleConnectResponse(invokeId, kFdt12ParentVersion, response);
}

void CCommunicationProvider::HandleConnectResponse(const _bstr_t& invokeId, const _bstr_t& parentVersion,
                                                   const _bstr_t& response)
{
    const LocationLine location;
    Threading::CMessageLoopAutoLock status(m_statusLock);
    // An answer that cannot be read still ends its request, as a connection that was not made.
    bool readable = true;
    try {
        m_channelVersion = ReadParentVersion(parentVersion);
    } catch (...) {
        LogCaught(location);
        readable = false;
    }
    // Held from the lookup until the answer is in the buffer, so that a timed-out WaitForResponse
    // sees either the request or its answer, with no gap between them.
    Threading::CMessageLoopAutoLock map(m_requestLock);
    std::unique_ptr<RequestItem> item = FindRequest(invokeId, false);
    if (!item) return LogDropped(invokeId, response, location);
    // Writes the new reference straight into the member. With an unreadable version it is not
    // called, and SetOffline below clears the member.
    const bool connected = readable && ExtractCommunicationReference(response, m_communicationReference);
    RunLogged(
        [&] {
            if (connected)
                SetOnline();
            else
                SetOffline(readable ? response : _bstr_t(L""));
        },
        location);
    // Pushed after the state change, so a caller woken by the answer already finds the new
    // connection state, and pushed even if that change failed.
    Deliver(std::move(item), response);
}

void CCommunicationProvider::HandleDisconnectResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    const LocationLine location;
    Threading::CMessageLoopAutoLock status(m_statusLock);
    Threading::CMessageLoopAutoLock map(m_requestLock);
    std::unique_ptr<RequestItem> item = FindRequest(invokeId, false);
    if (!item) return LogDropped(invokeId, response, location);
    RunLogged(
        [&] {
            // An error answer means that the frame kept the connection, so the provider goes back
            // online, but only while still Disconnecting. After an abort in the meantime the state
            // stays as it is.
            if (!IsCommunicationError(response))
                SetDisconnected();
            else if (m_connectionState == Disconnecting)
                SetOnline();
        },
        location);
    Deliver(std::move(item), response);
}

// Changes no connection state: an answer that reports a communication error is delivered like any
// other, for the waiting caller to judge.
void CCommunicationProvider::HandleTransactionResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    Threading::CMessageLoopAutoLock map(m_requestLock);
    std::unique_ptr<RequestItem> item = FindRequest(invokeId, true);
    if (!item) return LogDropped(invokeId, response);
    Deliver(std::move(item), response);
}

void CCommunicationProvider::Deliver(std::unique_ptr<RequestItem> item, const _bstr_t& response)
{
    item->SetResponse(response);
    // The buffer takes ownership of the item.
    m_responseBuffer.PushResponse(item.release());
}

// Looks for the attribute on any element. An unreadable answer counts as an error, so
// HandleDisconnectResponse does not take it for a completed disconnect.
bool CCommunicationProvider::IsCommunicationError(const _bstr_t& response)
{
    try {
        const XmlDocument document = GetXMLLoader()->LoadFromString(response, false, GetNullNamespaceManager());
        return CXMLUtilities::GetAttributeValue(document, L"//*[@communicationError]", L"communicationError", false)
                   .length() > 0;
    } catch (...) {
        LogCaught();
        return true;
    }
}

// Tries the plain attribute first, then the one with the fftypes prefix. The output is emptied at
// the start and filled only on success, so a missing attribute, kNoReference or an unreadable
// document all leave it empty and return false.
bool CCommunicationProvider::ExtractCommunicationReference(const _bstr_t& response, _bstr_t& reference)
{
    reference = L"";
    try {
        const XmlDocument document = GetXMLLoader()->LoadFromString(response, false, GetNullNamespaceManager());
        _bstr_t found = CXMLUtilities::GetAttributeValue(document, L"//*[@communicationReference]",
                                                         L"communicationReference", false);
        if (!found.length())
            found = CXMLUtilities::GetAttributeValue(document, L"//*[@fftypes:communicationReference]",
                                                     L"fftypes:communicationReference", false);
        if (!found.length() || found == _bstr_t(kNoReference)) return false;
        reference = found;
        return true;
    } catch (...) {
        LogCaught();
        return false;
    }
}

// ---- The events sink and logging -------------------------------------------------------------

ComPtr<IFdtCommunicationEvents> CCommunicationProvider::GetEventsSink()
{
    ComPtr<IFdtCommunicationEvents> sink;
    // Written by the events thread and read here without a lock, hence the atomic load. Zero means
    // that no sink is registered, and the result is then empty.
    const DWORD cookie = m_eventsSinkCookie.load();
    if (!cookie) return sink;
    // The global interface table gives a pointer valid in the calling apartment, so a connect can
    // be sent from a thread other than the events thread.
    ComPtr<IUnknown> registered = GetGIT().GetInterface<IUnknown>(cookie);
    if (!registered) return sink;
    const HRESULT hr = registered->QueryInterface(IFdtCommunicationEvents::iid, reinterpret_cast<void**>(&sink));
    if (FAILED(hr) && hr != E_NOINTERFACE) throw _com_error(hr);
    return sink;
}

// Used while building log entries and error documents, so a failing GetTag gives an empty tag
// instead of a second error. Some callers already hold the status lock, which must therefore be
// re-entrant.
_bstr_t CCommunicationProvider::Tag()
{
    Threading::CMessageLoopAutoLock lock(m_statusLock);
    try {
        return m_status ? m_status->GetTag() : _bstr_t(L"");
    } catch (...) {
        return L"";
    }
}

void CCommunicationProvider::LogRequest(const LocationLine& location, const wchar_t* description,
                                        const _bstr_t& document)
{
    // Every request passes here: its location line is made only for a log that takes it.
    if (!GetLogger()->IsLogged(LOG_LEVEL_LIBRARY_TRACE)) return;
    GetLogger()->Log(LOG_LEVEL_LIBRARY_TRACE, Tag(), location.Format(), description, document);
}

// Reached for answers that come after a time-out, a reset or an earlier answer to the same
// request.
void CCommunicationProvider::LogDropped(const _bstr_t& invokeId, const _bstr_t& response, LocationLine where)
{
    GetLogger()->Log(LOG_LEVEL_WARNING, Tag(), where.Format(), L"Answer without pending request dropped: " + invokeId,
                     response);
}

// Called from within catch blocks, where the exception to be logged is still the current one.
void CCommunicationProvider::LogCaught(LocationLine where) noexcept
{
    LogCaughtException(LOG_LEVEL_ERROR, Tag(), where);
}
