/*
 * Checks the DTM's state machine against two literal grids, one for the legal transitions and one
 * for the calls allowed in each state. The grids are first compared with the static queries and
 * then with a live machine, where SetState and VerifyCondition either pass or throw a
 * CBaseException. Many tests put a machine into its starting state with a forced SetState, which
 * skips the transition grid. The later tests register listeners with the machine's tracker and
 * check which changes reach them, in which order, and what happens when a listener throws, changes
 * the state, removes a trigger or is notified from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/dtm/core/LogRecorder.h"

namespace {

// Indexed by the state's number, so the order must follow DTMState; number 5 is Configured. A new
// state needs a name here, a row and a column in the transition grid and a column in the condition
// grid.
const wchar_t* const kStateNames[DTMState::Count] = {
    L"Up",          L"NewCreated", L"NewEnabled", L"ExistingCreated", L"Running",          L"Configured",
    L"GoingOffline", L"Online",    L"GoingOnline", L"Destroyed",      L"CommunicationSet", L"Zombie",
};

// Row: current state; column: new state; '1': the transition is legal.
const char* const kTransitionGrid[DTMState::Count] = {
    "010100000000",  // Up
    "001000000000",  // NewCreated
    "000010000001",  // NewEnabled
    "000010000000",  // ExistingCreated
    "000001000000",  // Running
    "000000000111",  // Configured
    "000000010010",  // GoingOffline
    "000000100010",  // Online
    "000000010010",  // GoingOnline
    "000000000001",  // Destroyed
    "000001001000",  // CommunicationSet
    "010100000000",  // Zombie
};

// A row's position is the number of its condition, and allowedIn needs one character for each
// state. In the row of IDtm::Config the only '1' stands in column 4, so that call is allowed in
// Running alone.
struct ConditionRow {
    // Also the text that a refusal must carry in its message.
    const wchar_t* name;
    const char* allowedIn;  // column: current state; '1': the call is allowed
};

//                                                                  state: 0         1
//                                                                         012345678901
const ConditionRow kConditionGrid[DTMCondition::Count] = {
    {L"IPersistXXX::InitNew", "100000000001"},
    {L"IPersistXXX::Load", "100000000001"},
    {L"IPersistXXX::Save", "000001111010"},
    {L"IDtm::Environment", "010100000000"},
    {L"IDtm::InitNew", "001000000000"},
    {L"IDtm::Config", "000010000000"},
    {L"IDtm::SetCommunication", "000001000000"},
    {L"IDtm::ReleaseCommunication", "000000000010"},
    {L"IDtm::PreparedToDelete", "000001000000"},
    {L"IDtm::PrepareToRelease", "001001000100"},
    {L"IDtm::SetLanguage", "001011000010"},
    {L"IDtm::InvokeFunctionRequest", "000001111010"},
    {L"IDtm::PrepareToReleaseCommunication", "000000111010"},
    {L"IDtm::PrivateDialogEnabled", "000001111010"},
    {L"IDtm::GetFunctions", "000011111010"},
    {L"IDtmActiveXInformation", "000011111010"},
    {L"IDtmApplication", "000001111010"},
    {L"IDtmChannel", "000011111010"},
    {L"IDtmDocumentation", "000001111010"},
    {L"IDtmDiagnosis", "000001111010"},
    {L"IDtmInformation", "001011111010"},
    {L"IDtmImportExport", "000001000000"},
    {L"IDtmOnlineDiagnosis", "000000011010"},
    {L"IDtmOnlineParameter", "000000011010"},
    {L"IDtmParameter", "000001111010"},
    {L"IFdtCommunicationEvents", "000000111010"},
    {L"IFdtEvents", "000011111010"},
    {L"IFdtChannel", "000011111010"},
    {L"IFdtChannelActiveXInformation", "000011111010"},
    {L"IFdtChannelSubTopology::OnAddChild", "000011111010"},
    {L"IFdtChannelSubTopology::OnRemoveChild", "000011111010"},
    {L"IFdtChannelSubTopology::ScanRequest", "000000011010"},
    {L"IFdtChannelSubTopology::ValidateAddChild", "000011111010"},
    {L"IFdtChannelSubTopology::ValidateRemoveChild", "000011111010"},
    {L"IFdtCommunication::Abort", "000000111010"},
    {L"IFdtCommunication::ConnectRequest", "000000111010"},
    {L"IFdtCommunication::DisconnectRequest", "000000111010"},
    {L"IFdtCommunication::TransactionRequest", "000000111010"},
    {L"IFdtCommunication::GetSupportedProtocols", "000001111010"},
    {L"IFdtCommunication::SequenceBegin", "000000111010"},
    {L"IFdtCommunication::SequenceStart", "000000111010"},
    {L"IFdtCommunication::SequenceEnd", "000000111010"},
    {L"IFdtFunctionBlockData", "000001111010"},
    {L"IDtm2::Environment2", "010100000000"},
    {L"IDtm2::SetSystemGuiLabel", "001011111010"},
    {L"IDtmInformation2", "001011111010"},
    {L"IDtmHardwareIdentification", "000000111010"},
    {L"IFdtCommunicationEvents2", "000000111010"},
    {L"IFdtChannelSubTopology2::SetChildrenAddresses", "000011111010"},
    {L"IFdtChannelScan::ScanRequest", "000000011010"},
    {L"IFdtChannelScan::CancelAction", "000000011010"},
    {L"IDtmSingleInstanceDataAccess::GetItemList", "000001111010"},
    {L"IDtmSingleInstanceDataAccess::Read", "000001111010"},
    {L"IDtmSingleInstanceDataAccess::Write", "000001111010"},
    {L"IDtmSingleDeviceDataAccess::CancelRequest", "000000111010"},
    {L"IDtmSingleDeviceDataAccess::ItemListRequest", "000001111010"},
    {L"IDtmSingleDeviceDataAccess::ReadRequest", "000000011010"},
    {L"IDtmSingleDeviceDataAccess::WriteRequest", "000000011010"},
};

// Records every notification it receives.
class RecordingObserver : public IStateObserver {
public:
    // One received notification. The text is kept as a string of its own, so it can be checked
    // after the notification has ended.
    struct Call {
        LONG oldState;
        LONG newState;
        std::wstring text;
    };
    void OnStateChanged(LONG oldState, LONG newState, const _bstr_t& text) override
    {
        calls.push_back({oldState, newState, text.str()});
    }
    // In the order of arrival, which the tests compare as well as the number of calls.
    std::vector<Call> calls;
};

std::wstring Name(LONG state) { return CDTMStateMachine::GetStateName(state).str(); }

}  // namespace

// ---- The tables ------------------------------------------------------------------------------

TEST(DTMStateTables, StateNamesAndUnknownNumbers)
{
    for (LONG s = 0; s < DTMState::Count; ++s) EXPECT_EQ(Name(s), kStateNames[s]) << s;
    // 12 is the first number past the last state. Unknown numbers give a placeholder name and no
    // error, so a name can always go into a message.
    for (LONG s : {12, -1, 100}) EXPECT_EQ(Name(s), L"?Unknown State?") << s;
    // The conditions run from 0 to 57, so 58 is the first unknown one.
    for (DWORD c : {58u, 1000u, 0xFFFFFFFFu})
        EXPECT_EQ(CDTMStateMachine::GetConditionName(c).str(), L"? Unknown Condition ?") << c;
}

TEST(DTMStateTables, TransitionTableEveryPair)
{
    // The row is the current state and the column the new one. The row of Configured has its '1's
    // in columns 9, 10 and 11, so Destroyed, CommunicationSet and Zombie may follow it.
    for (LONG from = 0; from < DTMState::Count; ++from)
        for (LONG to = 0; to < DTMState::Count; ++to)
            EXPECT_EQ(CDTMStateMachine::IsTransitionAllowed(from, to), kTransitionGrid[from][to] == '1')
                << Name(from) << " -> " << Name(to);
    // Numbers outside the table must be refused on either side, as the old state and as the new
    // one.
    for (LONG outside : {-1, 12, 99}) {
        EXPECT_FALSE(CDTMStateMachine::IsTransitionAllowed(DTMState::Up, outside));
        EXPECT_FALSE(CDTMStateMachine::IsTransitionAllowed(outside, DTMState::NewCreated));
    }
}

TEST(DTMStateTables, ConditionTableEveryConditionInEveryState)
{
    for (DWORD c = 0; c < DTMCondition::Count; ++c) {
        EXPECT_EQ(CDTMStateMachine::GetConditionName(c).str(), kConditionGrid[c].name) << c;
        for (LONG s = 0; s < DTMState::Count; ++s)
            EXPECT_EQ(CDTMStateMachine::IsConditionAllowed(c, s), kConditionGrid[c].allowedIn[s] == '1')
                << kConditionGrid[c].name << " in " << Name(s);
    }
    // The first number past the end is tried for each index, while the other index is a valid one.
    EXPECT_FALSE(CDTMStateMachine::IsConditionAllowed(58, DTMState::Configured));
    EXPECT_FALSE(CDTMStateMachine::IsConditionAllowed(DTMCondition::Config, 12));
}

TEST(DTMStateTables, CommunicationSetStates)
{
    for (LONG s = 0; s < DTMState::Count; ++s) {
        // Only these four states count as having communication. Configured does not, although
        // CommunicationSet may follow it directly.
        const bool expected = s == DTMState::GoingOffline || s == DTMState::Online || s == DTMState::GoingOnline ||
                              s == DTMState::CommunicationSet;
        EXPECT_EQ(CDTMStateMachine::IsCommunicationSetState(s), expected) << Name(s);
        CDTMStateMachine machine;
        // Forced, because most states cannot be reached from Up in a single legal step.
        machine.SetState(s, true, L"");
        EXPECT_EQ(machine.IsCommunicationSet(), expected) << Name(s);
    }
}

// ---- The machine -----------------------------------------------------------------------------

TEST(DTMStateMachine, StartsInUp)
{
    CDTMStateMachine machine;
    EXPECT_EQ(machine.GetState(), DTMState::Up);
    EXPECT_EQ(Name(machine.GetState()), L"Up");
}

// Runs all pairs through SetState, where a refusal shows as an exception, while the table test
// above only asks the static query.
TEST(DTMStateMachine, EveryTransitionFromEveryStateIsTakenOrRefusedWith518)
{
    for (LONG from = 0; from < DTMState::Count; ++from) {
        for (LONG to = 0; to < DTMState::Count; ++to) {
            // A new machine for each pair keeps earlier changes and triggers out of the result.
            CDTMStateMachine machine;
            machine.SetState(from, true, L"");
            RecordingObserver observer;
            // Added only after the starting state is set, so the observer sees nothing but the
            // change under test.
            machine.GetStateTracker().AddTrigger(to, &observer);
            EXPECT_EQ(machine.IsTransitionAllowed(to), kTransitionGrid[from][to] == '1');
            const bool legal = kTransitionGrid[from][to] == '1';
            try {
                machine.SetState(to, false, L"");
                // Setting the current state again is accepted, although the grid has '0' on its
                // whole diagonal and IsTransitionAllowed therefore says no.
                EXPECT_TRUE(legal || from == to) << Name(from) << " -> " << Name(to) << " was taken";
                EXPECT_EQ(machine.GetState(), to);
                // Staying in the same state is no change, so nobody is notified; a real change
                // notifies exactly once.
                EXPECT_EQ(observer.calls.size(), from == to ? 0u : 1u) << Name(from) << " -> " << Name(to);
            } catch (const CBaseException& e) {
                EXPECT_FALSE(legal || from == to) << Name(from) << " -> " << Name(to) << " was refused";
                EXPECT_EQ(e.GetErrorCode(), 518);
                // The text names both states, for example "Configured -> Online".
                EXPECT_EQ(e.GetText().str(), Name(from) + L" -> " + Name(to));
                // The location has to name CDTMBase::SetState as the function but
                // DTMStateMachine.cpp as the file, so both parts are checked.
                EXPECT_TRUE(LocationNames(e.GetLocation().str(), L"CDTMBase::SetState")) << e.GetLocation().str();
                EXPECT_NE(e.GetLocation().str().find(L"DTMStateMachine.cpp"), std::wstring::npos);
                // A refusal comes before any effect: the state stays and no listener hears of the
                // attempt.
                EXPECT_EQ(machine.GetState(), from);
                EXPECT_TRUE(observer.calls.empty());
            }
        }
    }
}

TEST(DTMStateMachine, ForcedTransitionsAreAlwaysTaken)
{
    CDTMStateMachine machine;
    // None of the three changes in this test, Up to Configured, Configured to Online and Online to
    // Up, is legal in the grid, so each one succeeds only because it is forced.
    machine.SetState(DTMState::Configured, true, L"");
    machine.SetState(DTMState::Online, true, L"");
    EXPECT_EQ(machine.GetState(), DTMState::Online);
    machine.SetState(DTMState::Up, true, L"");
    EXPECT_EQ(machine.GetState(), DTMState::Up);
}

TEST(DTMStateMachine, RefusalOfOnlineInConfigured)
{
    CDTMStateMachine machine;
    machine.SetState(DTMState::Configured, true, L"");
    try {
        machine.SetState(DTMState::Online, false, L"");
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), 518);
        // The description is the general wording for the error code; the text below it carries the
        // states of this refusal.
        EXPECT_EQ(e.GetDescription().str(), L"Invalid state transition");
        EXPECT_EQ(e.GetText().str(), L"Configured -> Online");
    }
    EXPECT_EQ(machine.GetState(), DTMState::Configured);
}

TEST(DTMStateMachine, EveryConditionInEveryStateIsPassedOrRefusedWith525)
{
    // The caller supplies the location, and a refusal must carry it unchanged, so that the error
    // points to the refused call and not into the machine.
    const _bstr_t location = FormatLocation(L"CDTMBaseImpl::VerifyCondition");
    for (LONG s = 0; s < DTMState::Count; ++s) {
        CDTMStateMachine machine;
        machine.SetState(s, true, L"");
        // One machine serves all conditions of a state, so a check, passed or refused, must not
        // change the state.
        for (DWORD c = 0; c < DTMCondition::Count; ++c) {
            const bool allowed = kConditionGrid[c].allowedIn[s] == '1';
            EXPECT_EQ(machine.IsConditionAllowed(c), allowed);
            try {
                machine.VerifyCondition(c, location);
                EXPECT_TRUE(allowed) << kConditionGrid[c].name << " passed in " << Name(s);
            } catch (const CBaseException& e) {
                EXPECT_FALSE(allowed) << kConditionGrid[c].name << " refused in " << Name(s);
                EXPECT_EQ(e.GetErrorCode(), 525);
                // The text joins the condition and the current state: IDtm::Config refused in Up
                // gives "IDtm::Config [State:Up]".
                EXPECT_EQ(e.GetText().str(),
                          std::wstring(kConditionGrid[c].name) + L" [State:" + kStateNames[s] + L"]");
                EXPECT_EQ(e.GetLocation().str(), location.str());
            }
        }
    }
}

TEST(DTMStateMachine, UnknownConditionIsRefused)
{
    CDTMStateMachine machine;
    try {
        // An unknown number is refused with the same code as a known condition in the wrong state;
        // only the placeholder name in the text tells them apart.
        machine.VerifyCondition(58, L"here");
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), 525);
        EXPECT_EQ(e.GetText().str(), L"? Unknown Condition ? [State:Up]");
    }
}

// ---- Triggers and listeners ------------------------------------------------------------------

namespace {
// One trigger, a series of state changes and the notifications that must result.
struct TriggerCase {
    const char* what;
    // Chooses between the two forms of AddTrigger. When false, the trigger fires from any old
    // state and from is not used.
    bool hasFrom;
    LONG from;
    LONG to;
    std::vector<LONG> path;  // states set one after the other (forced), starting in Up
    std::vector<LONG> firedFrom;  // the old state of each notification the listener gets
};
}  // namespace

TEST(StateTracker, TriggersFireOnTheirTransitionOnly)
{
    using namespace DTMState;
    // In the first case Configured is reached twice, from Running and from CommunicationSet, and
    // only the second change matches the trigger. In the last case Running is set three times, but
    // only the step from Up is a change, so one notification results.
    const TriggerCase cases[] = {
        {"from CommunicationSet to Configured fires on that change", true, CommunicationSet, Configured,
         {Running, Configured, CommunicationSet, Configured}, {CommunicationSet}},
        {"... and not on Running to Configured", true, CommunicationSet, Configured, {Running, Configured}, {}},
        {"from Configured to CommunicationSet, twice", true, Configured, CommunicationSet,
         {Configured, CommunicationSet, Configured, CommunicationSet}, {Configured, Configured}},
        {"to ExistingCreated from any state: Up and Zombie", false, 0, ExistingCreated,
         {ExistingCreated, Running, Configured, Zombie, ExistingCreated}, {Up, Zombie}},
        {"to Online: not on other targets", false, 0, Online, {Configured, CommunicationSet, GoingOnline}, {}},
        {"setting the current state again fires nothing", false, 0, Running, {Running, Running, Running}, {Up}},
    };
    for (const TriggerCase& c : cases) {
        CDTMStateMachine machine;
        RecordingObserver observer;
        if (c.hasFrom)
            machine.GetStateTracker().AddTrigger(c.from, c.to, &observer);
        else
            machine.GetStateTracker().AddTrigger(c.to, &observer);
        // Forced, so that a path may contain steps that the grid forbids, such as Up to Running.
        for (LONG s : c.path) machine.SetState(s, true, L"");
        std::vector<LONG> firedFrom;
        // Comparing the list of old states checks the number and the order of the notifications in
        // one step.
        for (const auto& call : observer.calls) {
            firedFrom.push_back(call.oldState);
            EXPECT_EQ(call.newState, c.to) << c.what;
        }
        EXPECT_EQ(firedFrom, c.firedFrom) << c.what;
    }
}

TEST(StateTracker, ListenerGetsOldNewAndTextUnchanged)
{
    CDTMStateMachine machine;
    RecordingObserver observer;
    machine.GetStateTracker().AddTrigger(DTMState::NewCreated, &observer);
    // A legal step from Up, so it needs no force. The text is passed through to the listener and
    // plays no part in the decision.
    machine.SetState(DTMState::NewCreated, false, L"connection ended");
    ASSERT_EQ(observer.calls.size(), 1u);
    EXPECT_EQ(observer.calls[0].oldState, DTMState::Up);
    EXPECT_EQ(observer.calls[0].newState, DTMState::NewCreated);
    EXPECT_EQ(observer.calls[0].text, L"connection ended");
}

TEST(StateTracker, ListenersAreCalledInTheOrderOfTheirIds)
{
    struct Ordered : IStateObserver {
        // The listeners share one log, so its content shows the order of the calls across all of
        // them.
        Ordered(std::vector<int>& log, int n) : log(log), n(n) {}
        void OnStateChanged(LONG, LONG, const _bstr_t&) override { log.push_back(n); }
        std::vector<int>& log;
        int n;
    };
    std::vector<int> log;
    Ordered a(log, 1), b(log, 2), c(log, 3);
    CDTMStateMachine machine;
    CStateTracker& tracker = machine.GetStateTracker();
    const DWORD idA = tracker.AddTrigger(DTMState::NewCreated, &a);
    // This trigger names its old state while its neighbours accept any. Both kinds must still be
    // called in one common order of ids, not kind by kind.
    const DWORD idB = tracker.AddTrigger(DTMState::Up, DTMState::NewCreated, &b);
    const DWORD idC = tracker.AddTrigger(DTMState::NewCreated, &c);
    EXPECT_LT(idA, idB);
    EXPECT_LT(idB, idC);
    tracker.AddTrigger(DTMState::NewCreated, nullptr);  // a trigger without listener is skipped
    machine.SetState(DTMState::NewCreated, false, L"");
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(StateTracker, RemovedTriggersNoLongerFire)
{
    CDTMStateMachine machine;
    RecordingObserver kept, removed, cleared;
    CStateTracker& tracker = machine.GetStateTracker();
    tracker.AddTrigger(DTMState::NewCreated, &kept);
    const DWORD id = tracker.AddTrigger(DTMState::NewCreated, &removed);
    tracker.RemoveTrigger(id);
    // Removing an id that is gone or was never given out has no effect, so a caller need not keep
    // track of whether it has removed its trigger already.
    tracker.RemoveTrigger(id);           // twice: nothing
    tracker.RemoveTrigger(0xDEADBEEF);  // unknown: nothing
    machine.SetState(DTMState::NewCreated, false, L"");
    EXPECT_EQ(kept.calls.size(), 1u);
    EXPECT_TRUE(removed.calls.empty());

    tracker.AddTrigger(DTMState::NewEnabled, &cleared);
    tracker.RemoveAllTriggers();
    // The change above left the machine in NewCreated, from where NewEnabled is a legal step. The
    // trigger just added for it would therefore fire if it still existed.
    machine.SetState(DTMState::NewEnabled, false, L"");
    EXPECT_EQ(kept.calls.size(), 1u);
    EXPECT_TRUE(cleared.calls.empty());
}

TEST(StateTracker, AListenerThatThrowsIsLoggedAndTheOthersStillRun)
{
    // The three throwers stand for the three kinds of exception the tracker tells apart: the
    // program's own, those derived from std::exception and anything else. Each kind is logged in
    // its own way.
    struct Thrower : IStateObserver {
        void OnStateChanged(LONG, LONG, const _bstr_t&) override
        {
            throw CBaseException(FormatLocation(L"Thrower::OnStateChanged"), 517, L"listener failed");
        }
    };
    struct StdThrower : IStateObserver {
        void OnStateChanged(LONG, LONG, const _bstr_t&) override { throw std::runtime_error("bad listener"); }
    };
    struct IntThrower : IStateObserver {
        void OnStateChanged(LONG, LONG, const _bstr_t&) override { throw 42; }
    };
    // The recorder must exist before the state change, because the errors are logged during it.
    LogRecorder log;
    Thrower thrower;
    StdThrower stdThrower;
    IntThrower intThrower;
    RecordingObserver after;
    CDTMStateMachine machine;
    CStateTracker& tracker = machine.GetStateTracker();
    tracker.AddTrigger(DTMState::NewCreated, &thrower);
    tracker.AddTrigger(DTMState::NewCreated, &stdThrower);
    tracker.AddTrigger(DTMState::NewCreated, &intThrower);
    // Added last, so its id is the highest and it runs only if none of the three throwers ended
    // the round.
    tracker.AddTrigger(DTMState::NewCreated, &after);
    // A listener's failure must not look like a failed transition to the caller: the exceptions
    // end in the tracker and the new state stays.
    EXPECT_NO_THROW(machine.SetState(DTMState::NewCreated, false, L""));
    EXPECT_EQ(machine.GetState(), DTMState::NewCreated);
    EXPECT_EQ(after.calls.size(), 1u);

    const auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
    ASSERT_EQ(errors.size(), 3u);
    // The program's own exception keeps the place where it was thrown. The other two bring no
    // location along, so their entries name StateTracker.cpp, as checked at the end.
    EXPECT_TRUE(LocationNames(errors[0].location, L"Thrower::OnStateChanged"));
    EXPECT_EQ(errors[0].description, L"Internal implementation error");
    EXPECT_EQ(errors[0].text, L"listener failed");
    EXPECT_EQ(errors[1].description, L"C++ Exception");
    EXPECT_EQ(errors[1].text, L"bad listener");
    EXPECT_EQ(errors[2].description, L"Unhandled Exception");
    for (const LogEntry& e : errors) EXPECT_TRUE(e.context.empty());
    for (int i : {1, 2}) EXPECT_NE(errors[i].location.find(L"StateTracker.cpp"), std::wstring::npos);
}

TEST(StateTracker, AListenerMayReadAndSetTheStateAgain)
{
    // Moves the machine one step further from inside a notification, which only works if the
    // notifying thread may enter the machine again.
    struct Advancer : IStateObserver {
        explicit Advancer(CDTMStateMachine& m) : machine(m) {}
        void OnStateChanged(LONG, LONG newState, const _bstr_t&) override
        {
            // Records what the machine reports during the call: the new state is already in place
            // when a listener runs.
            seen.push_back(machine.GetState());
            // The check on the new state ends the chain. The nested change notifies this listener
            // again, this time with GoingOnline, and nothing more is set.
            if (newState == DTMState::CommunicationSet) machine.SetState(DTMState::GoingOnline, false, L"");
        }
        CDTMStateMachine& machine;
        std::vector<LONG> seen;
    };
    CDTMStateMachine machine;
    machine.SetState(DTMState::Configured, true, L"");
    Advancer advancer(machine);
    machine.GetStateTracker().AddTrigger(DTMState::CommunicationSet, &advancer);
    machine.GetStateTracker().AddTrigger(DTMState::GoingOnline, &advancer);
    machine.SetState(DTMState::CommunicationSet, false, L"");
    // When the outer SetState returns, the nested change is complete as well, so the state is not
    // the one that the caller asked for.
    EXPECT_EQ(machine.GetState(), DTMState::GoingOnline);
    EXPECT_EQ(advancer.seen, (std::vector<LONG>{DTMState::CommunicationSet, DTMState::GoingOnline}));
}

TEST(StateTracker, AListenerMayRemoveALaterTrigger)
{
    struct Remover : IStateObserver {
        void OnStateChanged(LONG, LONG, const _bstr_t&) override { tracker->RemoveTrigger(victim); }
        CStateTracker* tracker = nullptr;
        DWORD victim = 0;
    };
    CDTMStateMachine machine;
    Remover remover;
    RecordingObserver victim;
    remover.tracker = &machine.GetStateTracker();
    // The remover is added first and so has the lower id, which means that it runs before the
    // victim in the same round.
    machine.GetStateTracker().AddTrigger(DTMState::NewCreated, &remover);
    // The id exists only once the victim is registered, so it is handed to the remover afterwards,
    // but still before the state change.
    remover.victim = machine.GetStateTracker().AddTrigger(DTMState::NewCreated, &victim);
    machine.SetState(DTMState::NewCreated, false, L"");
    // The removal takes effect within the running round. A tracker that called a list fixed at the
    // start would still reach the victim.
    EXPECT_TRUE(victim.calls.empty());
}

TEST(StateTracker, ChangesOnSeveralThreadsNotifyOneAtATimeInTheirOrder)
{
    // Each thread flips between two communication states; whatever the interleaving, every
    // notification starts where the previous one ended and none overlaps another.
    struct Checker : IStateObserver {
        void OnStateChanged(LONG oldState, LONG newState, const _bstr_t&) override
        {
            // fetch_add returns the count before this call; anything but 0 means that another
            // notification has not finished yet.
            if (inside.fetch_add(1) != 0) overlaps++;
            // The value -1 means that there was no notification yet, so there is nothing to
            // compare the first one with.
            if (last != -1 && oldState != last) outOfOrder++;
            last = newState;
            inside.fetch_sub(1);
        }
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> outOfOrder{0};
        // A plain number, unlike the counters: its use relies on the notifications running one at
        // a time, which inside checks.
        LONG last = -1;
    };
    CDTMStateMachine machine;
    Checker checker;
    // Every state gets a trigger, because a change that went unnoticed would break the chain of
    // old and new states.
    for (LONG s = 0; s < DTMState::Count; ++s) machine.GetStateTracker().AddTrigger(s, &checker);
    // Sets a known start for the chain before the threads begin.
    machine.SetState(DTMState::Online, true, L"");
    checker.last = DTMState::Online;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&machine, t] {
            // The number of the thread shifts the pattern: at i = 0 thread 0 sets CommunicationSet
            // and thread 1 sets Online, so they work against each other. The changes are forced
            // because the grid does not allow CommunicationSet to Online. Setting the state that
            // is already current notifies nobody and leaves the chain intact.
            for (int i = 0; i < 2000; ++i)
                machine.SetState((i + t) % 2 ? DTMState::Online : DTMState::CommunicationSet, true, L"");
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(checker.overlaps.load(), 0);
    EXPECT_EQ(checker.outOfOrder.load(), 0);
    // With all threads joined, the last notification must match the final state, so none was lost
    // or left waiting.
    EXPECT_EQ(checker.last, machine.GetState());
}
