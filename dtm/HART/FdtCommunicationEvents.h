// The provider's side of the frame's communication events: the events sink calls these with
// copies of the texts the frame passed, on the communication events thread.
#pragma once

#include "platform/com/Bstr.h"

class _IFdtCommunicationEvents {
public:
    virtual ~_IFdtCommunicationEvents() = default;
    virtual void OnAbort(const _bstr_t& communicationReference) = 0;
    virtual void OnConnectResponse(const _bstr_t& invokeId, const _bstr_t& response) = 0;
    virtual void OnDisconnectResponse(const _bstr_t& invokeId, const _bstr_t& response) = 0;
    virtual void OnTransactionResponse(const _bstr_t& invokeId, const _bstr_t& response) = 0;
};

class _IFdtCommunicationEvents2 {
public:
    virtual ~_IFdtCommunicationEvents2() = default;
    virtual void OnConnectResponse2(const _bstr_t& invokeId, const _bstr_t& parentVersion, const _bstr_t& response) = 0;
};
