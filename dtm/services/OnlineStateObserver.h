// Tells the outside of every move of the DTM into an online-related state: the frame through its
// event interface (a yes/no online flag for an FDT 1.2 frame, a DTMState transition document for
// an FDT 1.2.1 frame) and every open control through a DTMInfo state notice.
#pragma once

#include "dtm/interfaces/IStateObserver.h"
#include "dtm/runtime/errors/LocationLine.h"

class CStateTracker;
class IContainerServices;
class IControlNotices;
class IDTMStatus;

class COnlineStateObserver : public IStateObserver {
public:
    COnlineStateObserver() = default;
    COnlineStateObserver(const COnlineStateObserver&) = delete;
    COnlineStateObserver& operator=(const COnlineStateObserver&) = delete;
    ~COnlineStateObserver() override = default;

    // Keeps the four (not owned) and adds one trigger for each move into Online,
    // CommunicationSet, GoingOffline, GoingOnline and Configured.
    void Register(CStateTracker* tracker, IContainerServices* containerServices, IDTMStatus* status,
                  IControlNotices* notices);
    // Removes the five triggers; nothing when not registered.
    void Unregister();

    // The frame is told of moves that neither come from nor go to Configured; the controls of
    // every move. An exception while the notice is made or queued goes to the caller.
    void OnStateChanged(LONG previousState, LONG newState, const _bstr_t& text) override;

    void UseIDtmEvents(LONG previousState, LONG newState);
    void UseIDtmEvents2(LONG previousState, LONG newState, const _bstr_t& text);
    // The DTMState document of the move, with the CommunicationError element of the text when
    // the text holds one.
    _bstr_t MakeTransitionDocument(LONG previousState, LONG newState, const _bstr_t& text);

    // The DTMState schema's name of a state; empty for the states it does not name.
    static _bstr_t GetFdtStateName(LONG state);

private:
    // The level-1 "Failed!" entry of a frame call that did not work.
    void LogFailure(const LocationLine& operation, HRESULT hr);
    _bstr_t LogContext();

    static constexpr int kTriggerCount = 5;

    CStateTracker* m_tracker = nullptr;
    IContainerServices* m_containerServices = nullptr;
    IDTMStatus* m_status = nullptr;
    IControlNotices* m_notices = nullptr;
    DWORD m_triggerIds[kTriggerCount] = {};
};
