/*
 * Passes a state change to the listeners whose triggers match it. Adding and removing triggers
 * take the same lock that Notify holds throughout its calls, so a slow listener delays other
 * threads that change or notify triggers. Notify first collects ids, then looks each one up again
 * just before its call.
 */
#include "dtm/core/StateTracker.h"

#include <vector>

#include "dtm/core/IdGenerator.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"

DWORD CStateTracker::AddTrigger(LONG fromState, LONG toState, IStateObserver* listener)
{
    return Add(std::make_unique<CTrigger>(true, fromState, toState, listener));
}

DWORD CStateTracker::AddTrigger(LONG toState, IStateObserver* listener)
{
    return Add(std::make_unique<CTrigger>(false, 0, toState, listener));
}

DWORD CStateTracker::Add(std::unique_ptr<CTrigger> trigger)
{
    const DWORD id = CIdGenerator::GetId();
    Threading::CMessageLoopAutoLock lock(m_lock);
    m_triggers[id] = std::move(trigger);
    return id;
}

void CStateTracker::RemoveTrigger(DWORD id)
{
    Threading::CMessageLoopAutoLock lock(m_lock);
    m_triggers.erase(id);
}

void CStateTracker::RemoveAllTriggers()
{
    Threading::CMessageLoopAutoLock lock(m_lock);
    m_triggers.clear();
}

void CStateTracker::Notify(LONG oldState, LONG newState, const _bstr_t& text)
{
    Threading::CMessageLoopAutoLock lock(m_lock);
    // The triggers that match now; a listener may add or remove triggers, and one removed
    // before its turn is not called.
    std::vector<DWORD> matching;
    // Ids rather than iterators or pointers are kept, because a listener that erases a trigger
    // would leave those dangling.
    for (const auto& [id, trigger] : m_triggers)
        if (trigger->Matches(oldState, newState)) matching.push_back(id);
    for (DWORD id : matching) {
        auto it = m_triggers.find(id);
        if (it == m_triggers.end()) continue;
        try {
            // The listener pointer is fetched before the call and the trigger is not used
            // afterwards, so a listener may destroy its own trigger here.
            it->second->GetListener()->OnStateChanged(oldState, newState, text);
        } catch (...) {
            LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), FixedLocation(L""));  // the handlers' line names no function
        }
    }
}
