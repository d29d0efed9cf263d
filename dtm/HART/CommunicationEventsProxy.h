// The events sink that the DTM hands the frame with each connect request. It lives on the
// communication events thread and forwards each of the frame's answers, as copied texts, to the
// provider; detached, it answers S_OK and does nothing.
#pragma once

#include "dtm/HART/FdtCommunicationEvents.h"
#include "dtm/HART/ReleaseStatus.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtCommunication.h"

class CCommunicationEventsProxy
    : public quillon::com::ComObject<CCommunicationEventsProxy, IFdtCommunicationEvents, IFdtCommunicationEvents2> {
public:
    CCommunicationEventsProxy() = default;
    // Tells the release status that the proxy has gone.
    ~CCommunicationEventsProxy() override;

    // Both on the events thread only.
    void Attach(_IFdtCommunicationEvents* events, _IFdtCommunicationEvents2* events2, CReleaseStatus* releaseStatus);
    void Detach();

    HRESULT OnAbort(BSTR communicationReference) override;
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentVersion, BSTR response) override;

private:
    _IFdtCommunicationEvents* m_events = nullptr;
    _IFdtCommunicationEvents2* m_events2 = nullptr;
    CReleaseStatus* m_releaseStatus = nullptr;
};
