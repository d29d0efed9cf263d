// The DTM's link to the communication channel that the frame hands it, as its one user for
// requests (the HART access object) sees it. Requests are answered later, asynchronously: the
// sender waits for its answer with WaitForResponse.
#pragma once

#include "dtm/xml/SchemaVersion.h"
#include "platform/com/Bstr.h"

class CResponseBuffer;
class IDTMStatus;
class IFdtInterfaceAccess;
class RequestItem;

class CCommunicationProviderBase {
public:
    // The connection states of the channel.
    enum ConnectionState : LONG {
        ConnectionLost = 0,
        Connected = 1,
        Disconnected = 2,
        Connecting = 3,
        Disconnecting = 4
    };

    virtual ~CCommunicationProviderBase() = default;

    // Binds the provider to the DTM's status; without an interface access the status object's
    // own is used.
    virtual void Initialize(IDTMStatus* status, IFdtInterfaceAccess* interfaceAccess) = 0;
    // Aborts an open connection, completes every waiting request and ends the use of the channel.
    virtual void Terminate() = 0;
    virtual CResponseBuffer& GetResponseBuffer() = 0;
    // Sends the abort document and completes every pending request as aborted.
    virtual void Abort(const _bstr_t& document) = 0;
    // The request operations raise CBaseException when the request was not taken.
    virtual void ConnectRequest(const _bstr_t& invokeId, const _bstr_t& protocolId, const _bstr_t& document) = 0;
    virtual void DisconnectRequest(const _bstr_t& invokeId, const _bstr_t& document) = 0;
    virtual void TransactionRequest(const _bstr_t& invokeId, const _bstr_t& document, bool keep) = 0;
    virtual _bstr_t GetSupportedProtocols() = 0;
    virtual void SequenceBegin(const _bstr_t& document) = 0;
    virtual void SequenceEnd(const _bstr_t& document) = 0;
    virtual void SequenceStart(const _bstr_t& document) = 0;
    // Forgets every pending request and every kept answer.
    virtual void Reset() = 0;
    // Initialised and the DTM is Online.
    virtual bool IsOnline() = 0;
    virtual _bstr_t GetCommunicationReference() = 0;
    // Fills the item with the answer to the invoke id: CResponseBuffer's results. After a
    // time-out the request is forgotten, so that its late answer is dropped.
    virtual LONG WaitForResponse(const _bstr_t& invokeId, RequestItem& item, DWORD milliseconds) = 0;
    // The FDT version the parent channel reported with its connect answer.
    virtual SchemaVersion GetChannelSchemaVersion() = 0;
    virtual LONG GetConnectionState() = 0;
    // The exclusive use of the channel, per thread and re-entrant; true also when the previous
    // owner ended without giving it back.
    virtual bool WaitForOwnership(DWORD milliseconds) = 0;
    virtual void ReleaseOwnership() = 0;
};
