#include "dtm/HART/CommunicationEventsProxy.h"

#include <utility>

namespace {

_bstr_t Copied(BSTR text) { return _bstr_t(text ? text : L""); }

}  // namespace

CCommunicationEventsProxy::~CCommunicationEventsProxy()
{
    if (m_releaseStatus) m_releaseStatus->released = true;
}

void CCommunicationEventsProxy::Attach(_IFdtCommunicationEvents* events, _IFdtCommunicationEvents2* events2,
                                       std::shared_ptr<CReleaseStatus> releaseStatus, ComPtr<IContextCallback> home)
{
    CAutoLock lock(m_answerLock);
    m_events = events;
    m_events2 = events2;
    m_releaseStatus = std::move(releaseStatus);
    m_home = std::move(home);
}

void CCommunicationEventsProxy::Detach()
{
    CAutoLock lock(m_answerLock);
    m_events = nullptr;
    m_events2 = nullptr;
    m_home = nullptr;
}

template <class Forward>
void CCommunicationEventsProxy::AtHome(Forward forward)
{
    ComPtr<IContextCallback> home;
    {
        CAutoLock lock(m_answerLock);
        home = m_home;
    }
    if (!home) return;
    struct Call {
        CCommunicationEventsProxy* self;
        Forward* forward;
    } call{this, &forward};
    ComCallData data{};
    data.pUserDefined = &call;
    // A failed crossing (the events thread has left its apartment) forwards nothing, as a
    // detached sink does.
    home->ContextCallback(
        [](ComCallData* crossing) -> HRESULT {
            auto& c = *static_cast<Call*>(crossing->pUserDefined);
            CAutoLock lock(c.self->m_answerLock);
            (*c.forward)();
            return S_OK;
        },
        &data, IID_ICallbackWithNoReentrancyToApplicationSTA, 5, nullptr);
}

HRESULT CCommunicationEventsProxy::OnAbort(BSTR communicationReference)
{
    AtHome([&] {
        if (m_events) m_events->OnAbort(Copied(communicationReference));
    });
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse(BSTR invokeId, BSTR response)
{
    AtHome([&] {
        if (m_events) m_events->OnConnectResponse(Copied(invokeId), Copied(response));
    });
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnDisconnectResponse(BSTR invokeId, BSTR response)
{
    AtHome([&] {
        if (m_events) m_events->OnDisconnectResponse(Copied(invokeId), Copied(response));
    });
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnTransactionResponse(BSTR invokeId, BSTR response)
{
    // Handing the answer to the waiting worker needs nothing of the events thread; carrying it
    // there would cost two more thread switches for every transaction.
    CAutoLock lock(m_answerLock);
    if (m_events) m_events->OnTransactionResponse(Copied(invokeId), Copied(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse2(BSTR invokeId, BSTR parentVersion, BSTR response)
{
    AtHome([&] {
        if (m_events2) m_events2->OnConnectResponse2(Copied(invokeId), Copied(parentVersion), Copied(response));
    });
    return S_OK;
}
