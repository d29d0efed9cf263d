// The synchronous door from the DTM to its device: connect, disconnect, one HART command at a
// time and abort, each turned into an FDT HART communication document, handed to the
// communication provider and answered when the matching answer has come back.
//
// All operations run on the DTM worker thread and block it while they wait; every wait ends at
// the latest after its time-out (a time-out is reported like a missing answer, 568 "0", and the
// request is forgotten, so a late answer is dropped). Callers serialise their commands with
// ObtainOwnership / ReleaseOwnership around each exchange:
//
//     if (!access.ObtainOwnership(10000)) ...;      // or CAutoHARTAccessRelease
//     if (!access.IsConnected()) access.Reconnect();
//     CDataExchangeStatus status;
//     const _bstr_t data = access.DataExchange(0, status, L"");   // the answer's data as hex
//     access.ReleaseOwnership();
//
// Failures are CBaseException: 528 no provider, 568 no answer (detail: the wait result "0"
// time-out, "1" cancelled, "2" another wait active, "3" aborted), 563 a CommunicationError answer
// (detail: the answer), 578 connect answered without connection, 555 command-number mismatch,
// 545 a mandatory part of the answer missing, 549 a value in the answer that is no byte.
#pragma once

#include "dtm/HART/DataExchangeStatus.h"
#include "dtm/HART/HartAnswerReader.h"
#include "dtm/HART/HartXMLBuilder.h"
#include "dtm/HART/HartXMLExtractor.h"
#include "dtm/core/IdGenerator.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/xml/SchemaVersion.h"
#include "platform/com/Bstr.h"

class CCommunicationProviderBase;

class CHartAccessSynchron {
public:
    // The waits' defaults in milliseconds (a HART transaction takes 0.3 to 0.5 s on the wire, and
    // the frame may have several queued before ours).
    static constexpr LONG kDefaultConnectTimeout = 10000;
    static constexpr LONG kDefaultDisconnectTimeout = 10000;
    static constexpr LONG kDefaultExchangeTimeout = 10000;
    // The FDT protocol id of HART.
    static constexpr wchar_t kHartProtocolId[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

    CHartAccessSynchron() = default;
    CHartAccessSynchron(const CHartAccessSynchron&) = delete;
    CHartAccessSynchron& operator=(const CHartAccessSynchron&) = delete;
    virtual ~CHartAccessSynchron() = default;

    void SetCommunicationProvider(CCommunicationProviderBase* provider) { m_provider = provider; }
    // Stores the parameters of the next connect and resets the negotiated version to 0.0.0.0.
    void SetConnectParameters(const _bstr_t& tag, BYTE shortAddress, const _bstr_t& systemTag);
    // The waits' time-outs in milliseconds; a value below 0 keeps the current one.
    void SetTimeouts(LONG connectTimeout, LONG disconnectTimeout, LONG exchangeTimeout);
    LONG GetConnectTimeout() const { return m_connectTimeout; }
    LONG GetDisconnectTimeout() const { return m_disconnectTimeout; }
    LONG GetExchangeTimeout() const { return m_exchangeTimeout; }

    // Stores the four values as the connect parameters, then connects.
    void Connect(const _bstr_t& tag, BYTE shortAddress, const _bstr_t& systemTag, const SchemaVersion& version);
    // Connects with the stored parameters.
    void Reconnect();
    void Disconnect();
    // Sends one command; the request bytes and the result are hexadecimal text (the result empty
    // when the answer carries no data).
    _bstr_t DataExchange(BYTE commandNumber, CDataExchangeStatus& status, const _bstr_t& requestBytes);
    // Aborts the connection and completes every pending request; never raises (a failure is
    // logged).
    void Abort();

    bool ObtainOwnership(DWORD milliseconds);
    void ReleaseOwnership();
    bool IsConnected();

    const SchemaVersion& GetSchemaVersion() const { return m_schemaVersion; }

    // The parts of the answer to a data exchange of the command: 563 for a communication error,
    // 526 for no XML, 555 for another command's answer, 545 for a part missing, a COM error for a
    // value that is no byte. Plain answers are read from their text, others through a document.
    HartAnswerParts ReadAnswer(const _bstr_t& answer, BYTE commandNumber);

private:
    CCommunicationProviderBase& Provider(LocationLine where = {});
    // The version the installed HART communication schema declares; 0.0.0.0 when unknown.
    SchemaVersion GetInstalledSchemaVersion();
    // Raises 563 for a CommunicationError answer; loads any other answer into the extractor.
    void ValidateResponseXML(const _bstr_t& answer);
    // Waits for the answer to the request; 568 with the wait result when none came.
    _bstr_t WaitForAnswer(const _bstr_t& invokeId, LONG milliseconds);
    void LowerSchemaVersion(const SchemaVersion& other);
    void DoConnect();

    CCommunicationProviderBase* m_provider = nullptr;
    _bstr_t m_tag{L""};
    BYTE m_shortAddress = 0;
    _bstr_t m_systemTag{L""};
    SchemaVersion m_schemaVersion;
    LONG m_exchangeTimeout = kDefaultExchangeTimeout;
    LONG m_connectTimeout = kDefaultConnectTimeout;
    LONG m_disconnectTimeout = kDefaultDisconnectTimeout;
    CHartXMLExtractor m_extractor;
    CHartXMLBuilder m_builder;
    CIdGenerator m_idGenerator;
};
