// Communication through a channel: the frame's IFdtCommunication (the DTM's way to its device)
// and the events sink through which the channel answers each request later, asynchronously.
//
// A request answered VARIANT_TRUE was taken; its answer arrives on the sink with the same
// invoke id.
#pragma once

#include "platform/com/Variant.h"

struct IFdtCommunicationEvents : IDispatch {
    QUILLON_INTERFACE(IFdtCommunicationEvents, IDispatch, "036D1485-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT OnAbort(BSTR communicationReference) = 0;
    virtual HRESULT OnConnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) = 0;
};

// The connect answer of a channel that also reports its own FDT version. Our own interface id.
struct IFdtCommunicationEvents2 : IDispatch {
    QUILLON_INTERFACE(IFdtCommunicationEvents2, IDispatch, "9A6EC1A5-7D2B-4E2D-8FA0-0E743EDB59C0");
    virtual HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentVersion, BSTR response) = 0;
};

// Our own interface id.
struct IFdtCommunication : IDispatch {
    QUILLON_INTERFACE(IFdtCommunication, IDispatch, "B80F7D6E-F299-4EE4-8808-815BD3094379");
    virtual HRESULT Abort(BSTR abortRequest) = 0;
    virtual HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId,
                                   BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetSupportedProtocols(BSTR* protocols) = 0;
    virtual HRESULT SequenceBegin(BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT SequenceStart(BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT SequenceEnd(BSTR request, VARIANT_BOOL* result) = 0;
};
