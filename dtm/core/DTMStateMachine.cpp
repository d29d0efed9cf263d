/*
 * Keeps one lifecycle state and decides from two constant tables which moves it permits and in
 * which states a named call is accepted. Both tables hold one bit per state number, so a check is
 * a range test and a mask. SetState checks a move, stores it and notifies the tracker under one
 * lock. The queries and VerifyCondition read the atomic state without that lock, so their answer
 * may be outdated by the time the caller acts on it.
 */
#include "dtm/core/DTMStateMachine.h"

#include <cstdint>
#include <initializer_list>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"

namespace {

using StateSet = std::uint16_t;

// Sets one bit for each listed state number: In({1, 3}) gives 2 | 8 = 10. The set has 16 bits, so
// a number must lie between 0 and 15.
constexpr StateSet In(std::initializer_list<LONG> states)
{
    StateSet set = 0;
    for (LONG s : states) set = static_cast<StateSet>(set | (1u << s));
    return set;
}

// The range test comes before the shift, because shifting by a negative or too large count is
// undefined. With the set 10, state 3 yields 10 & 8 = 8 and is contained, while state 2 yields 10
// & 4 = 0.
constexpr bool Contains(StateSet set, LONG state)
{
    return state >= 0 && state < DTMState::Count && (set & (1u << state)) != 0;
}

// A name's position is its state number, the same number that the sets below use: 5 is Configured,
// 10 CommunicationSet and 11 Zombie.
constexpr const wchar_t* kStateNames[DTMState::Count] = {
    L"Up",          L"NewCreated", L"NewEnabled", L"ExistingCreated", L"Running",          L"Configured",
    L"GoingOffline", L"Online",    L"GoingOnline", L"Destroyed",      L"CommunicationSet", L"Zombie",
};

// The states each state may move to, by current state.
constexpr StateSet kTransitions[DTMState::Count] = {
    In({1, 3}),      // Up
    In({2}),         // NewCreated
    In({4, 11}),     // NewEnabled
    In({4}),         // ExistingCreated
    In({5}),         // Running
    In({9, 10, 11}), // Configured
    In({7, 10}),     // GoingOffline
    In({6, 10}),     // Online
    In({7, 10}),     // GoingOnline
    In({11}),        // Destroyed
    In({5, 8}),      // CommunicationSet
    In({1, 3}),      // Zombie
};

struct Condition {
    const wchar_t* name;
    StateSet allowed;
};

constexpr StateSet kConfiguredOnward = In({5, 6, 7, 8, 10});
constexpr StateSet kRunningOnward = In({4, 5, 6, 7, 8, 10});
constexpr StateSet kCommunicating = In({6, 7, 8, 10});
// Accepts GoingOnline (8) and CommunicationSet (10) beside Online (7). GoingOffline (6) is the one
// state that kCommunicating has and this set lacks.
constexpr StateSet kOnline = In({7, 8, 10});

// The row number is the condition number that callers pass, so a new row must stand at the
// position of its DTMCondition value. IDtm::Config allows In({4}) = 16; in state 5 the mask is 32,
// the result 0, and VerifyCondition raises.
constexpr Condition kConditions[DTMCondition::Count] = {
    {L"IPersistXXX::InitNew", In({0, 11})},
    {L"IPersistXXX::Load", In({0, 11})},
    {L"IPersistXXX::Save", kConfiguredOnward},
    {L"IDtm::Environment", In({1, 3})},
    {L"IDtm::InitNew", In({2})},
    {L"IDtm::Config", In({4})},
    {L"IDtm::SetCommunication", In({5})},
    {L"IDtm::ReleaseCommunication", In({10})},
    {L"IDtm::PreparedToDelete", In({5})},
    {L"IDtm::PrepareToRelease", In({2, 5, 9})},
    {L"IDtm::SetLanguage", In({2, 4, 5, 10})},
    {L"IDtm::InvokeFunctionRequest", kConfiguredOnward},
    {L"IDtm::PrepareToReleaseCommunication", kCommunicating},
    {L"IDtm::PrivateDialogEnabled", kConfiguredOnward},
    {L"IDtm::GetFunctions", kRunningOnward},
    {L"IDtmActiveXInformation", kRunningOnward},
    {L"IDtmApplication", kConfiguredOnward},
    {L"IDtmChannel", kRunningOnward},
    {L"IDtmDocumentation", kConfiguredOnward},
    {L"IDtmDiagnosis", kConfiguredOnward},
    {L"IDtmInformation", In({2, 4, 5, 6, 7, 8, 10})},
    {L"IDtmImportExport", In({5})},
    {L"IDtmOnlineDiagnosis", kOnline},
    {L"IDtmOnlineParameter", kOnline},
    {L"IDtmParameter", kConfiguredOnward},
    {L"IFdtCommunicationEvents", kCommunicating},
    {L"IFdtEvents", kRunningOnward},
    {L"IFdtChannel", kRunningOnward},
    {L"IFdtChannelActiveXInformation", kRunningOnward},
    {L"IFdtChannelSubTopology::OnAddChild", kRunningOnward},
    {L"IFdtChannelSubTopology::OnRemoveChild", kRunningOnward},
    {L"IFdtChannelSubTopology::ScanRequest", kOnline},
    {L"IFdtChannelSubTopology::ValidateAddChild", kRunningOnward},
    {L"IFdtChannelSubTopology::ValidateRemoveChild", kRunningOnward},
    {L"IFdtCommunication::Abort", kCommunicating},
    {L"IFdtCommunication::ConnectRequest", kCommunicating},
    {L"IFdtCommunication::DisconnectRequest", kCommunicating},
    {L"IFdtCommunication::TransactionRequest", kCommunicating},
    {L"IFdtCommunication::GetSupportedProtocols", kConfiguredOnward},
    {L"IFdtCommunication::SequenceBegin", kCommunicating},
    {L"IFdtCommunication::SequenceStart", kCommunicating},
    {L"IFdtCommunication::SequenceEnd", kCommunicating},
    {L"IFdtFunctionBlockData", kConfiguredOnward},
    {L"IDtm2::Environment2", In({1, 3})},
    {L"IDtm2::SetSystemGuiLabel", In({2, 4, 5, 6, 7, 8, 10})},
    {L"IDtmInformation2", In({2, 4, 5, 6, 7, 8, 10})},
    {L"IDtmHardwareIdentification", kCommunicating},
    {L"IFdtCommunicationEvents2", kCommunicating},
    {L"IFdtChannelSubTopology2::SetChildrenAddresses", kRunningOnward},
    {L"IFdtChannelScan::ScanRequest", kOnline},
    {L"IFdtChannelScan::CancelAction", kOnline},
    {L"IDtmSingleInstanceDataAccess::GetItemList", kConfiguredOnward},
    {L"IDtmSingleInstanceDataAccess::Read", kConfiguredOnward},
    {L"IDtmSingleInstanceDataAccess::Write", kConfiguredOnward},
    {L"IDtmSingleDeviceDataAccess::CancelRequest", kCommunicating},
    {L"IDtmSingleDeviceDataAccess::ItemListRequest", kConfiguredOnward},
    {L"IDtmSingleDeviceDataAccess::ReadRequest", kOnline},
    {L"IDtmSingleDeviceDataAccess::WriteRequest", kOnline},
};

}  // namespace

CDTMStateMachine::CDTMStateMachine() : m_tracker(std::make_unique<CStateTracker>()) {}

CDTMStateMachine::~CDTMStateMachine() = default;

void CDTMStateMachine::SetState(LONG newState, bool force, const _bstr_t& text)
{
    // The wait serves messages: the thread that changes the state now may be calling a listener
    // that waits for this thread.
    Threading::CMessageLoopAutoLock lock(m_lock);
    // Read under the lock, so the check, the store and the notification refer to the same old
    // state even when two threads set states at once.
    const LONG oldState = m_state.load();
    // Setting the current state again is no transition, so the table's diagonal does not apply.
    if (newState == oldState) return;
    // An unforced move from Online (7) to Configured (5) fails here, since row 7 holds 6 and 10. A
    // forced change skips the table and its range test too, so the caller must pass a valid state
    // number.
    if (!force && !IsTransitionAllowed(oldState, newState))
        throw CBaseException(FixedLocation(L"CDTMBase::SetState"), ErrorCode::InvalidStateTransition,
                             GetStateName(oldState) + L" -> " + GetStateName(newState));
    // Stored before the notification, so a listener that calls GetState already sees the new
    // state.
    m_state.store(newState);
    m_tracker->Notify(oldState, newState, text);
}

bool CDTMStateMachine::IsTransitionAllowed(LONG newState) const { return IsTransitionAllowed(GetState(), newState); }

bool CDTMStateMachine::IsConditionAllowed(DWORD condition) const { return IsConditionAllowed(condition, GetState()); }

void CDTMStateMachine::VerifyCondition(DWORD condition, const _bstr_t& location) const
{
    // Read once, so the state tested and the state named in the error text agree even if another
    // thread changes it in between.
    const LONG state = GetState();
    if (IsConditionAllowed(condition, state)) return;
    throw CBaseException(location, ErrorCode::RejectedByStateMachine,
                         GetConditionName(condition) + L" [State:" + GetStateName(state) + L"]");
}

_bstr_t CDTMStateMachine::GetStateName(LONG state)
{
    return state >= 0 && state < DTMState::Count ? kStateNames[state] : L"?Unknown State?";
}

_bstr_t CDTMStateMachine::GetConditionName(DWORD condition)
{
    return condition < DTMCondition::Count ? kConditions[condition].name : L"? Unknown Condition ?";
}

bool CDTMStateMachine::IsTransitionAllowed(LONG fromState, LONG toState)
{
    // fromState is tested here because it indexes the table; Contains tests toState. No row holds
    // its own number, so asking for 4 to 4 gives false although SetState accepts it as no change.
    return fromState >= 0 && fromState < DTMState::Count && Contains(kTransitions[fromState], toState);
}

bool CDTMStateMachine::IsConditionAllowed(DWORD condition, LONG state)
{
    return condition < DTMCondition::Count && Contains(kConditions[condition].allowed, state);
}
