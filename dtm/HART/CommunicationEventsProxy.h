// The events sink that the DTM hands the frame with each connect request. A transaction's
// answer is handed to the provider on the thread that brings it; every other answer is carried
// to the communication events thread and forwarded there. Detached, the sink answers S_OK and
// does nothing.
#pragma once

#include <memory>

#include "dtm/HART/FdtCommunicationEvents.h"
#include "dtm/HART/ReleaseStatus.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/Event.h"
#include "platform/com/ComObject.h"
#include "platform/com/ObjectContext.h"
#include "platform/fdt/IFdtCommunication.h"

class CCommunicationEventsProxy
    : public quillon::com::ComObject<CCommunicationEventsProxy, IFdtCommunicationEvents, IFdtCommunicationEvents2,
                                     IAgileObject> {
public:
    CCommunicationEventsProxy() = default;
    // Tells the release status that the proxy has gone.
    ~CCommunicationEventsProxy() override;

    // Both on the events thread only; `home` is that thread's object context.
    void Attach(_IFdtCommunicationEvents* events, _IFdtCommunicationEvents2* events2,
                std::shared_ptr<CReleaseStatus> releaseStatus, ComPtr<IContextCallback> home);
    // Returns once no answer is being handed over on another thread; serves the calling thread's
    // messages while it waits.
    void Detach();

    HRESULT OnAbort(BSTR communicationReference) override;
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentVersion, BSTR response) override;

private:
    // Runs `forward` on the events thread and waits for it.
    template <class Forward>
    void AtHome(Forward forward);

    // Counts out a transaction's answer the provider is done with; the last one lets a detach go on.
    void AnswerHandedOver();

    // Guards the members below; the first four change only on the events thread.
    Threading::CCriticalSection m_answerLock;
    _IFdtCommunicationEvents* m_events = nullptr;
    _IFdtCommunicationEvents2* m_events2 = nullptr;
    ComPtr<IContextCallback> m_home;
    std::shared_ptr<CReleaseStatus> m_releaseStatus;
    // The transaction answers being handed over, and an event set while there is none.
    int m_answersInFlight = 0;
    Threading::CEvent m_noAnswerInFlight{true, true};
};
