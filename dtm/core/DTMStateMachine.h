// The DTM's lifecycle state, the transitions between states and the calls each state allows.
#pragma once

#include <atomic>
#include <memory>

#include "dtm/core/StateTracker.h"
#include "dtm/interfaces/DTMStates.h"
#include "dtm/runtime/threading/CriticalSection.h"

class CDTMStateMachine {
public:
    CDTMStateMachine();
    virtual ~CDTMStateMachine();
    CDTMStateMachine(const CDTMStateMachine&) = delete;
    CDTMStateMachine& operator=(const CDTMStateMachine&) = delete;

    LONG GetState() const { return m_state.load(); }
    // Moves to the new state. Unless forced, a transition the transition table forbids raises
    // 518 and leaves the state as it was. Setting the current state again changes nothing and
    // tells nobody. After a change the state tracker tells its listeners the old and the new
    // state; changes and their notifications are serialised, and a listener may set the state
    // again on its own thread.
    void SetState(LONG newState, bool force, const _bstr_t& text);

    bool IsTransitionAllowed(LONG newState) const;
    bool IsConditionAllowed(DWORD condition) const;
    // Returns when the current state allows the condition; otherwise raises 525 with the
    // caller's location and the condition's and the state's names as detail text.
    void VerifyCondition(DWORD condition, const _bstr_t& location) const;

    bool IsCommunicationSet() const { return IsCommunicationSetState(GetState()); }
    static bool IsCommunicationSetState(LONG state) { return DTMState::IsCommunicationSet(state); }

    CStateTracker& GetStateTracker() { return *m_tracker; }

    static _bstr_t GetStateName(LONG state);
    static _bstr_t GetConditionName(DWORD condition);
    // The tables themselves, for any state: false for numbers outside them.
    static bool IsTransitionAllowed(LONG fromState, LONG toState);
    static bool IsConditionAllowed(DWORD condition, LONG state);

private:
    std::atomic<LONG> m_state{DTMState::Up};
    // Held for a whole change, its notification included; re-entrant for listeners.
    Threading::CCriticalSection m_lock;
    std::unique_ptr<CStateTracker> m_tracker;
};
