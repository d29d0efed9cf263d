#include "dtm/HART/CommunicationEventsProxy.h"

namespace {

_bstr_t Copied(BSTR text) { return _bstr_t(text ? text : L""); }

}  // namespace

CCommunicationEventsProxy::~CCommunicationEventsProxy()
{
    if (m_releaseStatus) m_releaseStatus->released = true;
}

void CCommunicationEventsProxy::Attach(_IFdtCommunicationEvents* events, _IFdtCommunicationEvents2* events2,
                                       CReleaseStatus* releaseStatus)
{
    m_events = events;
    m_events2 = events2;
    m_releaseStatus = releaseStatus;
}

void CCommunicationEventsProxy::Detach()
{
    m_events = nullptr;
    m_events2 = nullptr;
}

HRESULT CCommunicationEventsProxy::OnAbort(BSTR communicationReference)
{
    if (m_events) m_events->OnAbort(Copied(communicationReference));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse(BSTR invokeId, BSTR response)
{
    if (m_events) m_events->OnConnectResponse(Copied(invokeId), Copied(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnDisconnectResponse(BSTR invokeId, BSTR response)
{
    if (m_events) m_events->OnDisconnectResponse(Copied(invokeId), Copied(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnTransactionResponse(BSTR invokeId, BSTR response)
{
    if (m_events) m_events->OnTransactionResponse(Copied(invokeId), Copied(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse2(BSTR invokeId, BSTR parentVersion, BSTR response)
{
    if (m_events2) m_events2->OnConnectResponse2(Copied(invokeId), Copied(parentVersion), Copied(response));
    return S_OK;
}
