// What the creator of a channel object implements to carry out the channel's communication and
// scan calls. The channel checks each call against its DTM's state and hands it on unchanged:
// the texts are the frame's, still owned by the frame; the handler sets the result to give the
// frame its answer; the cookie is the value the creator gave the channel. The channel ignores
// what an operation returns.
#pragma once

#include "platform/com/Variant.h"

struct IFdtCommunicationEvents;

class IChannelCallHandler {
public:
    virtual ~IChannelCallHandler() = default;
    // Called by no channel; free for the creator's own use.
    virtual HRESULT Reserved1(DWORD cookie) = 0;
    virtual HRESULT Reserved2(DWORD cookie) = 0;

    virtual HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                                   VARIANT_BOOL* result, DWORD cookie) = 0;
    virtual HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie) = 0;
    virtual HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie) = 0;
    virtual HRESULT SubTopologyScanRequest(BSTR request, VARIANT_BOOL* result, DWORD cookie) = 0;
    virtual HRESULT ChannelScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie) = 0;
    virtual HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result, DWORD cookie) = 0;
    virtual HRESULT Abort(BSTR abortRequest, DWORD cookie) = 0;
    virtual HRESULT SequenceBegin(BSTR request, VARIANT_BOOL* result, DWORD cookie) = 0;
    virtual HRESULT SequenceEnd(BSTR request, VARIANT_BOOL* result, DWORD cookie) = 0;
    virtual HRESULT SequenceStart(BSTR request, VARIANT_BOOL* result, DWORD cookie) = 0;
};
