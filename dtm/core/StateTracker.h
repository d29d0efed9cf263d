// Who is told of a DTM state change: triggers, each a target state, an optional previous state
// and a listener, kept under ids of the process-wide id counter.
#pragma once

#include <map>
#include <memory>

#include "dtm/interfaces/IStateObserver.h"
#include "dtm/runtime/threading/CriticalSection.h"

class CTrigger {
public:
    CTrigger(bool hasFrom, LONG from, LONG to, IStateObserver* listener)
        : m_hasFrom(hasFrom), m_from(from), m_to(to), m_listener(listener)
    {
    }
    virtual ~CTrigger() = default;

    bool Matches(LONG oldState, LONG newState) const
    {
        return (!m_hasFrom || m_from == oldState) && m_to == newState && m_listener;
    }
    IStateObserver* GetListener() const { return m_listener; }

private:
    bool m_hasFrom;
    LONG m_from;
    LONG m_to;
    IStateObserver* m_listener;  // not owned
};

class CStateTracker {
public:
    CStateTracker() = default;
    virtual ~CStateTracker() = default;
    CStateTracker(const CStateTracker&) = delete;
    CStateTracker& operator=(const CStateTracker&) = delete;

    // A trigger that fires on the change from one state to another.
    DWORD AddTrigger(LONG fromState, LONG toState, IStateObserver* listener);
    // A trigger that fires on every change into a state.
    DWORD AddTrigger(LONG toState, IStateObserver* listener);
    void RemoveTrigger(DWORD id);
    void RemoveAllTriggers();

    // Calls, in ascending id order, the listener of every trigger that matches the change.
    // A listener's exception is logged and does not stop the others. A listener may add or
    // remove triggers, also its own.
    void Notify(LONG oldState, LONG newState, const _bstr_t& text);

private:
    DWORD Add(std::unique_ptr<CTrigger> trigger);

    // Guards the triggers; held while the listeners run, so a trigger cannot go away while its
    // listener is called from another thread.
    Threading::CCriticalSection m_lock;
    std::map<DWORD, std::unique_ptr<CTrigger>> m_triggers;
};
