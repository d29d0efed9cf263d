/*
 * Makes blocking calls out of the provider's asynchronous requests: connect, disconnect and data
 * exchange build a document, send it under a fresh GUID and wait for the answer with that id.
 * Connecting also settles the schema version that the builder uses for later documents. Failures
 * reach the caller as exceptions, except in Abort, which logs them.
 */
#include "dtm/HART/HartAccessSynchron.h"

#include "dtm/HART/CommunicationProviderBase.h"
#include "dtm/HART/HartAnswerReader.h"
#include "dtm/HART/RequestItem.h"
#include "dtm/HART/ResponseBuffer.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"

namespace {

// A negative timeout waits without limit: -1 becomes INFINITE, while 0 and 2000 pass through
// unchanged.
DWORD Milliseconds(LONG timeout) { return timeout < 0 ? INFINITE : static_cast<DWORD>(timeout); }

}  // namespace

// Stores what a later Reconnect sends, and drops the version settled with an earlier channel.
void CHartAccessSynchron::SetConnectParameters(const _bstr_t& tag, BYTE shortAddress, const _bstr_t& systemTag)
{
    m_tag = tag;
    m_shortAddress = shortAddress;
    m_systemTag = systemTag;
    m_schemaVersion.Set(0, 0, 0, 0);
}

// A negative argument keeps the current value, so (-1, 5000, -1) changes the disconnect timeout
// alone.
void CHartAccessSynchron::SetTimeouts(LONG connectTimeout, LONG disconnectTimeout, LONG exchangeTimeout)
{
    if (connectTimeout >= 0) m_connectTimeout = connectTimeout;
    if (disconnectTimeout >= 0) m_disconnectTimeout = disconnectTimeout;
    if (exchangeTimeout >= 0) m_exchangeTimeout = exchangeTimeout;
}

// Raises at the caller's location when no provider is set. WaitForAnswer uses m_provider
// unchecked, so its callers must come through here first.
CCommunicationProviderBase& CHartAccessSynchron::Provider(LocationLine where)
{
    if (!m_provider) throw CBaseException(where, ErrorCode::ClassNotInitialized, L"");
    return *m_provider;
}

// Moves the version down and never up, so after several calls the lowest one compared remains.
void CHartAccessSynchron::LowerSchemaVersion(const SchemaVersion& other)
{
    if (other.CompareWith(m_schemaVersion) < 0) m_schemaVersion = other;
}

// Finds the version by loading a sample connect request that is never sent. No failure leaves this
// method: a missing attribute or a failed load returns the default-constructed version.
SchemaVersion CHartAccessSynchron::GetInstalledSchemaVersion()
{
    SchemaVersion installed;
    try {
        // Validation fills in the defaults the installed schema declares, its version among them.
        const _bstr_t probe = m_builder.BuildConnectRequest(L"tag", 1, L"systag");
        const XmlDocument document = GetXMLLoader()->LoadFromString(probe, true, GetFdtCommonNamespaceManager());
        const _bstr_t text = CXMLUtilities::GetAttributeValue(document, L"//FDT", L"schemaVersion", false);
        if (!text.length()) return installed;
        try {
            installed.Parse(text);
        } catch (...) {
            // A version that cannot be read counts as none; the parse's error is logged.
            LogCaughtException(LOG_LEVEL_ERROR, L"", FixedLocation(L"SchemaVersion::Parse"));
            // Clears whatever a failed parse may have left half filled.
            installed.Set(0, 0, 0, 0);
        }
    } catch (...) {
        // No schemas, no document: the version reached so far.
    }
    return installed;
}

// On success the extractor holds this answer, which ReadAnswer's later calls on it depend on. A
// communication error raises with the whole answer as its text, before the extractor's document is
// replaced.
void CHartAccessSynchron::ValidateResponseXML(const _bstr_t& answer)
{
    RunWithLocation(FixedLocation(L"CHartAccessSynchron::ValidateResponseXML"), [&] {
        // One parse for both questions: whether the answer is a communication error, and what it says.
        XmlDocument document = GetXMLLoader()->LoadFromString(answer, false, m_extractor.GetNamespaces());
        if (document.selectSingleNode(L"//fdt:CommunicationError"))
            throw CBaseException(FixedLocation(L"CHartAccessSynchron::ValidateResponseXML"),
                                 ErrorCode::FdtCommunicationError, answer);
        m_extractor.SetDocument(std::move(document));
    });
}

// An aborted request arrives as a received item, so the result alone is not enough; both cases
// raise NoResponse with the result number as text.
_bstr_t CHartAccessSynchron::WaitForAnswer(const _bstr_t& invokeId, LONG milliseconds)
{
    RequestItem item;
    const LONG result = m_provider->WaitForResponse(invokeId, item, Milliseconds(milliseconds));
    if (result != CResponseBuffer::Received || item.IsAborted())
        throw CBaseException(CurrentLocation(), ErrorCode::NoResponse,
                             CConversions::to_string(static_cast<long>(result)));
    return item.TakeResponse();
}

// The parameters are stored before the attempt, so Reconnect can repeat it even after a failure.
void CHartAccessSynchron::Connect(const _bstr_t& tag, BYTE shortAddress, const _bstr_t& systemTag,
                                  const SchemaVersion& version)
{
    m_tag = tag;
    m_shortAddress = shortAddress;
    m_systemTag = systemTag;
    m_schemaVersion = version;
    RunWithLocation(FixedLocation(L"CHartAccessSynchron::Connect"), [&] { DoConnect(); });
}

// Starts from the version already lowered by the last attempt, so it cannot rise again until a
// caller passes a higher one.
void CHartAccessSynchron::Reconnect() { Connect(m_tag, m_shortAddress, m_systemTag, m_schemaVersion); }

void CHartAccessSynchron::DoConnect()
{
    CCommunicationProviderBase& provider = Provider(FixedLocation(L"CHartAccessSynchron::Connect"));
    // Clears old requests and kept answers before the new connection sends its own.
    provider.Reset();
    LowerSchemaVersion(GetInstalledSchemaVersion());
    // The builder needs the lowered version before the connect document is built.
    m_builder.SetSchemaVersion(m_schemaVersion);
    const _bstr_t document = m_builder.BuildConnectRequest(m_tag, m_shortAddress, m_systemTag);
    const _bstr_t invokeId = m_idGenerator.GetGuidString();
    provider.ConnectRequest(invokeId, kHartProtocolId, document);
    ValidateResponseXML(WaitForAnswer(invokeId, m_connectTimeout));
    // A readable answer without an error is not enough: the provider must also hold a reference
    // and be in the Connected state.
    if (!provider.GetCommunicationReference().length() ||
        provider.GetConnectionState() != CCommunicationProviderBase::Connected)
        throw CBaseException(FixedLocation(L"CHartAccessSynchron::Connect"), ErrorCode::NoConnection, L"");
    // The channel reports its version with the connect answer, so the version is lowered a second
    // time here and the builder updated for the requests that follow.
    LowerSchemaVersion(provider.GetChannelSchemaVersion());
    m_builder.SetSchemaVersion(m_schemaVersion);
}

void CHartAccessSynchron::Disconnect()
{
    RunWithLocation(FixedLocation(L"CHartAccessSynchron::Disconnect"), [&] {
        CCommunicationProviderBase& provider = Provider(FixedLocation(L"CHartAccessSynchron::Disconnect"));
        // The reference is read now, while the connection that it names is still open.
        const _bstr_t document = m_builder.BuildDisconnectRequest(provider.GetCommunicationReference());
        const _bstr_t invokeId = m_idGenerator.GetGuidString();
        provider.DisconnectRequest(invokeId, document);
        ValidateResponseXML(WaitForAnswer(invokeId, m_disconnectTimeout));
    });
}

_bstr_t CHartAccessSynchron::DataExchange(BYTE commandNumber, CDataExchangeStatus& status, const _bstr_t& requestBytes)
{
    return RunWithLocation(FixedLocation(L"CHartAccessSynchron::DataExchange"), [&] {
        CCommunicationProviderBase& provider = Provider(FixedLocation(L"CHartAccessSynchron::DataExchange"));
        const _bstr_t document =
            m_builder.BuildDataExchangeRequest(commandNumber, provider.GetCommunicationReference(), requestBytes);
        const _bstr_t invokeId = m_idGenerator.GetGuidString();
        provider.TransactionRequest(invokeId, document, false);
        const HartAnswerParts answered = ReadAnswer(WaitForAnswer(invokeId, m_exchangeTimeout), commandNumber);
        // Written only once the answer is accepted, so an exception leaves the caller's status
        // untouched.
        status = answered.status;
        return _bstr_t(std::wstring_view(answered.byteArray));
    });
}

HartAnswerParts CHartAccessSynchron::ReadAnswer(const _bstr_t& answer, BYTE commandNumber)
{
    // The channel's plain answers are read from their text; any other answer, a communication
    // error and every malformed one go through the document and raise as they always did, in
    // the same order: the document, the command number, then the status.
    std::optional<HartAnswerParts> plain = HartAnswerReader::Read(std::wstring_view(answer, answer.length()));
    // Must run before the extractor is asked for anything, or it would read an earlier answer's
    // document.
    if (!plain) ValidateResponseXML(answer);
    const BYTE answeredCommand = plain ? plain->commandNumber : m_extractor.GetCommandNumber();
    // Applies to both ways of reading: a request for command 3 answered with command 0 raises, and
    // its data is discarded.
    if (answeredCommand != commandNumber)
        throw CBaseException(FixedLocation(L"CHartAccessSynchron::DataExchange"), ErrorCode::InvalidCommunicationData,
                             L"Mismatch of request and response command number.");
    if (plain) return std::move(*plain);
    HartAnswerParts parts;
    parts.commandNumber = answeredCommand;
    m_extractor.GetDataExchangeStatus(parts.status);
    parts.byteArray = m_extractor.GetByteArray().str();
    return parts;
}

// Waits for no answer and lets no exception out, not even for a missing provider, so the caller
// cannot tell whether the abort was sent.
void CHartAccessSynchron::Abort()
{
    try {
        CCommunicationProviderBase& provider = Provider();
        provider.Abort(m_builder.BuildAbortRequest(provider.GetCommunicationReference()));
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L"", CurrentLocation());
    }
}

// Connect and DataExchange do not call this themselves; a caller that needs several exchanges
// undisturbed takes ownership first. The time is a DWORD, so INFINITE can be passed directly.
bool CHartAccessSynchron::ObtainOwnership(DWORD milliseconds)
{
    return Provider(FixedLocation(L"CHartAccessSynchron::ObtainOwnership")).WaitForOwnership(milliseconds);
}

// Ownership belongs to a thread, so the thread that obtained it has to give it back.
void CHartAccessSynchron::ReleaseOwnership()
{
    Provider(FixedLocation(L"CHartAccessSynchron::ReleaseOwnership")).ReleaseOwnership();
}

// Asks for the DTM's Online state, not the channel's connection state that DoConnect checks.
// Without a provider it raises instead of returning false.
bool CHartAccessSynchron::IsConnected()
{
    return Provider(FixedLocation(L"CHartAccessSynchron::IsConnected")).IsOnline();
}
