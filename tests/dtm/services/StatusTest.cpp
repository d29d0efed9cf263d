// The DTM status: the notices the controls receive when a shown value changes, the marks of
// changed persisted data, the state and the checks of calls against it.
#include <functional>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/interfaces/IStateObserver.h"
#include "platform/win32/Threads.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/services/ServiceTestSupport.h"

namespace servicetest {
namespace {

using Step = std::function<void(CDTMBaseImpl&)>;

// The steps bind a setter to its value and run later: the case table is built before any service
// object exists.
Step DataSetState(LONG value) { return [=](CDTMBaseImpl& s) { s.SetDataSetState(value); }; }
Step ModifiedInDevice(bool value) { return [=](CDTMBaseImpl& s) { s.SetIsModifiedInDevice(value); }; }
Step Communicating(bool value) { return [=](CDTMBaseImpl& s) { s.SetIsCommunicating(value); }; }
// SetIsCommunicating has one overload for a flag and one for a mode; the parameter type here
// selects the mode.
Step CommunicatingMode(LONG mode) { return [=](CDTMBaseImpl& s) { s.SetIsCommunicating(mode); }; }
Step PrivateDialog(bool value) { return [=](CDTMBaseImpl& s) { s.CanOpenPrivateDialog(value); }; }

// Builds the record as RecordingServiceObject::NotifyAll writes it, with notification id 1:
// "1:<DTMInfo modifiedInDevice='1' />".
std::wstring Notice(const std::wstring& attribute, const std::wstring& value)
{
    return L"1:<DTMInfo " + attribute + L"='" + value + L"' />";
}

// One row of the table. The name becomes part of the test's name, so it must be unique and consist
// of letters and digits. dataChanges is the expected number of MarkPersistentDataChanged calls.
struct NoticeCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::wstring> notices;
    int dataChanges;
};

// Each case gets a fresh service object from the fixture, so its steps start from the initial
// values.
class StatusNotices : public ServiceObjectTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(StatusNotices, SendOneNoticePerChangeOfAShownValue)
{
    for (const Step& step : GetParam().steps) step(*service);
    // Comparing the whole vector checks number, order and text of the notices at once.
    EXPECT_EQ(service->notices, GetParam().notices);
    EXPECT_EQ(service->dataChanges, GetParam().dataChanges);
}

// Data set state and modifiedInDevice are persisted, so each change also counts as a data change;
// the communicating and private dialog rows expect 0. Setting state 3 twice gives one notice and
// one mark, as the second call changes nothing. In the row with modes 2, 4, 2, mode 4 clears the
// flag silently, which is why the second 2 sends '1' again.
const NoticeCase kNoticeCases[] = {
    {"TheSameDataSetStateTwiceIsOneChange", {DataSetState(3), DataSetState(3)},
     {Notice(L"dataSetState", L"allDataLoaded")}, 1},
    {"AnUnknownDataSetStateReadsDefaultAndStillCounts", {DataSetState(7), DataSetState(0)},
     {Notice(L"dataSetState", L"default"), Notice(L"dataSetState", L"default")}, 2},
    {"EveryDataSetStateHasItsText", {DataSetState(1), DataSetState(2), DataSetState(3), DataSetState(0)},
     {Notice(L"dataSetState", L"validModified"), Notice(L"dataSetState", L"invalidModified"),
      Notice(L"dataSetState", L"allDataLoaded"), Notice(L"dataSetState", L"default")},
     4},
    {"ModifiedInDeviceOnAndOff", {ModifiedInDevice(true), ModifiedInDevice(true), ModifiedInDevice(false)},
     {Notice(L"modifiedInDevice", L"1"), Notice(L"modifiedInDevice", L"0")}, 2},
    {"CommunicatingFlagOnAndOff", {Communicating(true), Communicating(true), Communicating(false)},
     {Notice(L"isCommunicating", L"1"), Notice(L"isCommunicating", L"0")}, 0},
    {"APulseRightAfterTheStartSendsAgain", {CommunicatingMode(2), CommunicatingMode(3)},
     {Notice(L"isCommunicating", L"1"), Notice(L"isCommunicating", L"1")}, 0},
    {"StoppingAfterAPulseSendsOnce", {CommunicatingMode(3), CommunicatingMode(1), CommunicatingMode(1)},
     {Notice(L"isCommunicating", L"1"), Notice(L"isCommunicating", L"0")}, 0},
    {"AnotherModeClearsTheFlagWithoutNotice", {CommunicatingMode(2), CommunicatingMode(4), CommunicatingMode(2)},
     {Notice(L"isCommunicating", L"1"), Notice(L"isCommunicating", L"1")}, 0},
    {"TheStartOfACommunicatingDTMIsNoChange", {Communicating(true), CommunicatingMode(2)},
     {Notice(L"isCommunicating", L"1")}, 0},
    {"PrivateDialogsAllowedOnce", {PrivateDialog(true), PrivateDialog(true), PrivateDialog(false)},
     {Notice(L"isPrivateDialogEnabled", L"1"), Notice(L"isPrivateDialogEnabled", L"0")}, 0},
};

INSTANTIATE_TEST_SUITE_P(Changes, StatusNotices, ::testing::ValuesIn(kNoticeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceObjectTest, ActivityPulsesRepeatTheNoticeAtMostEveryHundredMilliseconds)
{
    const DWORD start = GetTickCount();
    int pulses = 0;
    // The unsigned difference stays right even when the tick count wraps around during the loop.
    while (GetTickCount() - start < 350) {
        // LONG{3} selects the mode overload, not the flag.
        service->SetIsCommunicating(LONG{3});
        ++pulses;
    }
    // Measured again after the loop, so a delayed thread raises the allowed number along with the
    // time that passed.
    const DWORD elapsed = GetTickCount() - start;
    // Makes sure there was something to hold back: more than ten pulses against a handful of
    // notices.
    ASSERT_GT(pulses, 10);
    EXPECT_GE(service->notices.size(), 1u);
    // After 350 ms the limit is 350 / 100 + 1 = 4: the first notice and one for each full 100 ms.
    EXPECT_LE(service->notices.size(), elapsed / 100 + 1) << "after " << elapsed << " ms";
    for (const std::wstring& notice : service->notices) EXPECT_EQ(notice, Notice(L"isCommunicating", L"1"));
}

TEST_F(ServiceObjectTest, AllowingPrivateDialogsTellsTheFrameTheFunctionsChangedOnce)
{
    // Without a connected frame there would be nobody to record OnFunctionChanged.
    Connect();
    service->CanOpenPrivateDialog(true);
    service->CanOpenPrivateDialog(true);
    // The second call brings no new value and must not reach the frame; the exact comparison also
    // rules out other calls.
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"OnFunctionChanged(PLANT/TT-101)"});
    EXPECT_TRUE(service->IsPrivateDialogEnabled());
}

TEST_F(ServiceObjectTest, TheValueIsKeptWhenItsNoticeFails)
{
    // Stands in for the fixture's service object, with a notice that throws a foreign exception.
    struct FailingNotices : RecordingServiceObject {
        void NotifyAll(LONG, const _bstr_t&) override { throw std::runtime_error("queue gone"); }
    } failing;
    const auto raised = dtmtest::Raised([&] { failing.SetDataSetState(2); });
    ASSERT_TRUE(raised);
    // The std::runtime_error does not come through as it is: the setter turns it into a DTM
    // exception with code 550 and its own location.
    EXPECT_EQ(raised->GetErrorCode(), 550);
    EXPECT_TRUE(LocationNames(raised->GetLocation().str(), L"CDTMBaseImpl::SetDataSetState"));
    // Together with the next check this fixes the order in the setter: store the value, send the
    // notice, then mark the data as changed.
    EXPECT_EQ(failing.GetDataSetState(), 2);
    EXPECT_EQ(failing.dataChanges, 0) << "the change is not marked when its notice failed";
}

// ---- State and call conditions ----------------------------------------------------------------

class CountingObserver : public IStateObserver {
public:
    // Counts notifications and ignores their arguments.
    void OnStateChanged(LONG, LONG, const _bstr_t&) override { ++calls; }
    int calls = 0;
};

TEST_F(ServiceObjectTest, SettingTheCurrentStateAgainIsNoTransition)
{
    CountingObserver observer;
    service->GetStateMachine()->GetStateTracker().AddTrigger(DTMState::Up, &observer);
    // An equal state has to be sorted out before the table is asked, or this call would raise 518
    // like the forbidden move in the next test.
    service->SetState(DTMState::Up, false, L"");  // the table has no move from Up to Up
    EXPECT_EQ(observer.calls, 0);
    EXPECT_EQ(service->GetState(), DTMState::Up);
}

TEST_F(ServiceObjectTest, AForbiddenTransitionRaises518AndKeepsTheState)
{
    // The service object starts in Up, and the table has no move from there to Online.
    const auto raised = dtmtest::Raised([&] { service->SetState(DTMState::Online, false, L""); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 518);
    EXPECT_TRUE(LocationNames(raised->GetLocation().str(), L"CDTMBaseImpl::SetState"));
    EXPECT_EQ(service->GetState(), DTMState::Up);
    // The second argument forces the same move past the table.
    service->SetState(DTMState::Online, true, L"");
    EXPECT_EQ(service->GetState(), DTMState::Online) << "a forced move is taken";
}

TEST_F(ServiceObjectTest, ARefusedConditionRaises525NamingTheCallAndTheState)
{
    const auto raised = dtmtest::Raised([&] { service->VerifyCondition(DTMCondition::Config); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 525);
    // Call name and state in the form that RealDTMTest::ExpectRefused looks for in the library's
    // log.
    EXPECT_EQ(raised->GetText(), _bstr_t(L"IDtm::Config [State:Up]"));
    EXPECT_TRUE(LocationNames(raised->GetLocation().str(), L"CDTMBaseImpl::VerifyCondition"));
    // Up to NewCreated is a regular move and needs no force; in the new state the Environment call
    // is accepted.
    service->SetState(DTMState::NewCreated, false, L"");
    EXPECT_FALSE(dtmtest::Raised([&] { service->VerifyCondition(DTMCondition::Environment); }));
}

TEST(ServiceObjectBeforeInitialize, KnowsNoTagNoVersionAndTheFdt12Frame)
{
    // Made without Initialize, so it has no device DTM to ask: the tag reads empty, while the
    // version raises 528.
    CDTMBaseImpl service;
    EXPECT_EQ(service.GetTag().length(), 0u);
    const auto raised = dtmtest::Raised([&] { service.GetVersionInfo(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 528);
    EXPECT_EQ(service.GetFdtVersion(), 0);
    // copy(false) hands out the inner pointer without duplicating it, so a value never set, which
    // is null, can be told from an empty text.
    EXPECT_EQ(service.GetLanguage().copy(false), nullptr) << "no language until one is set";
    EXPECT_EQ(service.GetSystemTag().copy(false), nullptr) << "no system tag until the frame gives one";
    EXPECT_EQ(service.GetXmlSchemaPath(), _bstr_t(L""));
    EXPECT_EQ(service.GetStatusText(), _bstr_t(L""));
}

TEST_F(ServiceObjectTest, TheTagAndVersionComeFromTheDeviceDTM)
{
    // The counterpart after Initialize: both values come from the callbacks of TestDeviceDTM, and
    // no frame has to be connected.
    EXPECT_EQ(service->GetTag(), _bstr_t(L"TT-101"));
    EXPECT_EQ(service->GetVersionInfo(), _bstr_t(L"1.2.3.4"));
}

}  // namespace
}  // namespace servicetest
