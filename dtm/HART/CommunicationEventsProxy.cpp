#include "dtm/HART/CommunicationEventsProxy.h"

#include <utility>

#include "dtm/runtime/threading/MessageLoop.h"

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
    {
        CAutoLock lock(m_answerLock);
        m_events = nullptr;
        m_events2 = nullptr;
        m_home = nullptr;
    }
    // Without the answer lock, which the answer being handed over needs to count itself out; the
    // messages served meanwhile find the sink detached.
    WaitForObjectWithMessageLoop(m_noAnswerInFlight.GetHandle(), INFINITE);
}

void CCommunicationEventsProxy::AnswerHandedOver()
{
    CAutoLock lock(m_answerLock);
    if (--m_answersInFlight == 0) m_noAnswerInFlight.Set();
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
    ComCallData data{};
    data.pUserDefined = &forward;
    // The answer runs at home without the answer lock: it may call into the frame and wait for
    // it, and a frame that brings a transaction's answer on that same thread meanwhile must not
    // wait for this one. At home it is serialised with the detach, which runs there too. A failed
    // crossing (the events thread has left its apartment) forwards nothing, as a detached sink does.
    home->ContextCallback(
        [](ComCallData* crossing) -> HRESULT {
            (*static_cast<Forward*>(crossing->pUserDefined))();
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
    const _bstr_t id = Copied(invokeId);
    const _bstr_t text = Copied(response);
    _IFdtCommunicationEvents* events = nullptr;
    {
        CAutoLock lock(m_answerLock);
        if (!m_events) return S_OK;
        events = m_events;
        if (m_answersInFlight++ == 0) m_noAnswerInFlight.Reset();
    }
    // Handed over without the answer lock: the provider may wait for a lock of its own while
    // another thread holds it, serving this thread's messages, which must find no lock of the DTM
    // held. The count keeps the detach waiting until the provider is done with the answer.
    struct Counted {
        CCommunicationEventsProxy& proxy;
        ~Counted() { proxy.AnswerHandedOver(); }
    } counted{*this};
    events->OnTransactionResponse(id, text);
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse2(BSTR invokeId, BSTR parentVersion, BSTR response)
{
    AtHome([&] {
        if (m_events2) m_events2->OnConnectResponse2(Copied(invokeId), Copied(parentVersion), Copied(response));
    });
    return S_OK;
}
