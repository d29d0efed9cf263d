/*
 * Checks single entries of the function list on their own, without the manager: when a plain
 * function is enabled, how its label is translated, and how a user-interface function ties its
 * status and execution to its control. Whether a function is enabled is worked out at each
 * question from the DTM status, the availability mode and, for user-interface functions, the
 * controls registered with the UI manager. The status and the UI manager are passed as pointers,
 * so the tests change them after setting up the function and ask again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/functions/FunctionActiveX.h"
#include "dtm/functions/UIManager.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/dtm/functions/FunctionTestDoubles.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

using namespace fntest;
using testing::ElementsAre;
using testing::IsEmpty;

// The 7 lies outside the run of 0 to 4, so a phase beyond it is tried as well.
constexpr LONG kPhases[] = {0, 1, 2, 3, 4, 7};

TEST(PlainFunction, IsVisibleUncheckedNamelessAndAlwaysEnabledByDefault)
{
    CFunctionBase function(7);
    EXPECT_EQ(function.GetId(), 7);
    for (LONG phase : kPhases) {
        EXPECT_TRUE(function.IsEnabled(phase));
        EXPECT_TRUE(function.IsVisible(phase));
        EXPECT_FALSE(function.IsChecked(phase));
    }
    EXPECT_FALSE(function.HasLabel());
    EXPECT_FALSE(function.HasName());
    EXPECT_EQ(function.GetName().length(), 0u);
}

// ---- availability by DTM state

struct AvailabilityCase {
    LONG mode;
    LONG state;
    bool enabled;
};

void PrintTo(const AvailabilityCase& c, std::ostream* out)
{
    *out << "mode " << c.mode << " in " << CDTMStateMachine::GetStateName(c.state).utf8();
}

class Availability : public testing::TestWithParam<AvailabilityCase> {};

TEST_P(Availability, FollowsTheCommunicationStateAsTheModeSays)
{
    const AvailabilityCase& c = GetParam();
    fdtdocs::StatusDouble status;
    status.state = c.state;
    CFunctionBase function(3);
    // The function keeps the pointer and does not own the status, which therefore has to live as
    // long as the function is asked.
    function.SetDTMStatus(&status);
    function.SetAvailabilityMode(c.mode);
    for (LONG phase : kPhases) EXPECT_EQ(function.IsEnabled(phase), c.enabled) << "phase " << phase;
}

// Gives four rows for each state. For Online they are mode 0 enabled, mode 1 disabled, and modes 2
// and 5 enabled; for Configured, modes 0 and 1 change places.
std::vector<AvailabilityCase> AvailabilityCases()
{
    std::vector<AvailabilityCase> cases;
    // Relies on the states being numbered without gaps from 0 up to Count, so a new state is
    // covered here without a change. It counts as not communicating unless it is added to the
    // condition below.
    for (LONG state = 0; state < DTMState::Count; ++state) {
        const bool communicationSet = state == DTMState::CommunicationSet || state == DTMState::GoingOnline ||
                                      state == DTMState::Online || state == DTMState::GoingOffline;
        cases.push_back({0, state, communicationSet});
        cases.push_back({1, state, !communicationSet});
        cases.push_back({2, state, true});
        cases.push_back({5, state, true});  // an unknown mode counts as always
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ModesAndStates, Availability, testing::ValuesIn(AvailabilityCases()),
                         [](const testing::TestParamInfo<AvailabilityCase>& row) {
                             return "Mode" + std::to_string(row.param.mode) + "In" +
                                    CDTMStateMachine::GetStateName(row.param.state).utf8();
                         });

TEST(PlainFunction, WithoutStatusHolderCountsAsNotCommunicating)
{
    // No status is set, and the function must cope with that: mode 0 gives disabled and mode 1
    // enabled, the same as in a state without communication.
    CFunctionBase function(3);
    function.SetAvailabilityMode(0);
    EXPECT_FALSE(function.IsEnabled(1));
    function.SetAvailabilityMode(1);
    EXPECT_TRUE(function.IsEnabled(1));
}

// ---- labels

class FunctionLabel : public testing::Test {
protected:
    // The language table is shared by the whole process, so texts set here would otherwise reach
    // later tests.
    void TearDown() override { GetLanguageSupport()->Clear(); }
};

TEST_F(FunctionLabel, IsTheKeysTextInTheCurrentLanguageOrTheLabelItself)
{
    GetLanguageSupport()->Clear();
    CFunctionBase function(10);
    function.SetLabel(L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL");
    EXPECT_TRUE(function.HasLabel());
    EXPECT_EQ(function.GetLabel(), _bstr_t(L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL")) << "a key the table lacks";
    // The label is looked up at every call and not when it is set, so a new text shows at once.
    GetLanguageSupport()->SetText(L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL", L"About");
    EXPECT_EQ(function.GetLabel(), _bstr_t(L"About"));
    GetLanguageSupport()->SetText(L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL", L"Info");
    EXPECT_EQ(function.GetLabel(), _bstr_t(L"Info")) << "follows the language of the moment";

    CFunctionBase plain(11);
    plain.SetLabel(L"Reset counters");
    EXPECT_EQ(plain.GetLabel(), _bstr_t(L"Reset counters"));
}

// ---- user-interface functions

class UserInterfaceFunction : public testing::Test {
protected:
    void SetUp() override { uiManager.Initialize(&frame, &frame); }
    void TearDown() override { uiManager.Shutdown(); }

    // The order of these members matters: the function is built with the address of the UI
    // manager, and members are destroyed in reverse order, so the function goes first.
    FrameDouble frame;
    CUIManager uiManager;
    CFunctionActiveX function{2, L"QuillonOffline.UICtrl", &uiManager};
};

TEST_F(UserInterfaceFunction, IsDisabledWhileItsControlIsOpen)
{
    ASSERT_TRUE(function.IsEnabled(1));
    EXPECT_EQ(function.GetProgId(), _bstr_t(L"QuillonOffline.UICtrl"));
    // A registered name can carry the id of its function: the ending .3=FunctionId ties this
    // control to function 3, so function 2 stays enabled. Further down, the bare ProgID and the
    // ending .2=FunctionId each disable it.
    uiManager.RegisterControl(L"QuillonOffline.UICtrl.3=FunctionId", L"other-function", nullptr);
    uiManager.RegisterControl(L"QuillonOnline.UICtrl", L"other-progid", nullptr);
    EXPECT_TRUE(function.IsEnabled(1)) << "controls of other functions and ProgIDs do not count";
    uiManager.RegisterControl(L"QuillonOffline.UICtrl", L"invoke-1", nullptr);
    EXPECT_FALSE(function.IsEnabled(1));
    // Controls are removed by the invoke id they were registered with, not by their ProgID.
    uiManager.UnregisterControl(L"invoke-1");
    EXPECT_TRUE(function.IsEnabled(1));
    uiManager.RegisterControl(L"QuillonOffline.UICtrl.2=FunctionId", L"invoke-2", nullptr);
    EXPECT_FALSE(function.IsEnabled(1));
}

TEST_F(UserInterfaceFunction, NeedsItsAvailabilityModeAsWellAsAClosedControl)
{
    fdtdocs::StatusDouble status;
    status.state = DTMState::Configured;
    function.SetDTMStatus(&status);
    // Mode 0 asks for a communication state. No control is open in this test, so the change from
    // disabled to enabled comes from the status alone.
    function.SetAvailabilityMode(0);
    EXPECT_FALSE(function.IsEnabled(1));
    status.state = DTMState::Online;
    EXPECT_TRUE(function.IsEnabled(1));
}

TEST_F(UserInterfaceFunction, ExecutingAsksTheFrameToOpenTheControlAndReportsTheAnswer)
{
    for (bool answer : {true, false}) {
        frame.openAnswer = answer;
        frame.Clear();
        function.Execute(L"invoke-7", &frame);
        // The open request comes first, as its answer becomes the flag of the finished event. A
        // refused request therefore still ends the invocation, with false.
        ASSERT_THAT(frame.Names(), ElementsAre(L"OpenActiveXRequest", L"SignalFunctionFinished"));
        EXPECT_EQ(fdtdocs::Select(frame.Events()[0].text.c_str(), L"//@func:functionId"), L"2");
        EXPECT_EQ(frame.Events()[1].text, L"invoke-7");
        EXPECT_EQ(frame.Events()[1].flag, answer);
    }
}

TEST_F(UserInterfaceFunction, ExecutingWithoutExecutorReportsNothing)
{
    // The open request goes through the UI manager and so does not need the executor; only the
    // finished event is left out when there is none.
    function.Execute(L"invoke-7", nullptr);
    EXPECT_THAT(frame.Names(), ElementsAre(L"OpenActiveXRequest"));
}

}  // namespace
