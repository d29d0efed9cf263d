// The online edit model at the control's start and on the DTM's notices: whether the DTM will
// check the device or read its data set, the state notice that opens the edit session, a language
// change, the status text's timer and the toolbar's actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/StatusBar.h"
#include "tests/ui/edit/OnlineModelAreaTest.h"
#include "ui/edit/EditModel.h"
#include "ui/shell/ActionArea.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/ToolbarArea.h"

namespace onlinenoticestest {
namespace {

class OnlineNotices : public uiareastest::OnlineModelAreaTest<> {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        CreateAreas(true);
        WireAreas(true);
        UseDtm(uishelltest::MakeFakeDtm());
    }
    void Start(std::map<std::wstring, std::wstring> items)
    {
        fake->items = std::move(items);
        BindModel();
        model.Init();
    }
    std::wstring StatusText() const
    {
        wchar_t text[256] = {};
        SendMessageW(status.GetWindow(), SB_GETTEXTW, CStatusArea::kFreeTextPane, reinterpret_cast<LPARAM>(text));
        return text;
    }
    bool Called(const std::wstring& call) const
    {
        return std::find(fake->calls.begin(), fake->calls.end(), call) != fake->calls.end();
    }
};

struct StartCase {
    const char* name;
    std::map<std::wstring, std::wstring> items;
    bool waits;
};

// Either property true, empty or unanswered: the control waits for the DTM's work; both false:
// it is built at once.
TEST_F(OnlineNotices, StartWaitsForTheDtmsCheckOrUploadWhenEitherIsNeeded)
{
    const StartCase cases[] = {
        {"neither", {{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L"0"}}, false},
        {"identity check", {{L"IsIdentityCheckNeeded", L"1"}, {L"IsConsistencyUploadNeeded", L"0"}}, true},
        {"upload", {{L"IsIdentityCheckNeeded", L"false"}, {L"IsConsistencyUploadNeeded", L"true"}}, true},
        {"empty answer", {{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L""}}, true},
        {"not answered", {}, true},
    };
    for (const StartCase& c : cases) {
        Start(c.items);
        EXPECT_EQ(model.GetConsistencyProxy().GetState() != CConsistencyUploaderProxy::Idle, c.waits) << c.name;
        EXPECT_EQ(toolbar.IsVisible(), !c.waits) << c.name;
        EXPECT_EQ(StatusText(), c.waits ? L"##ONLINE_CONSISTENCY_LOADING" : L"") << c.name;
        model.Detach();
    }
}

// The end of the DTM's work builds the control; five seconds later timer 11 clears the text.
TEST_F(OnlineNotices, StatusTextGoesOnTheTimerAfterTheUpload)
{
    Start({});
    fake->calls.clear();
    model.OnUpdateUI(141, L"");
    model.OnUpdateUI(140, L"40");
    model.OnUpdateUI(142, L"success");
    EXPECT_EQ(StatusText(), L"##ONLINE_CONSISTENCY_SUCCESS");
    EXPECT_TRUE(Called(L"GetDTMInfo")) << "the user interface is built";
    EXPECT_TRUE(toolbar.IsVisible());
    model.OnTimer(CEditModel::kStatusTextTimer);
    EXPECT_EQ(StatusText(), L"");
    // A failed upload is told through the DTM and reported in the edit session.
    model.OnUpdateUI(142, L"error");
    EXPECT_EQ(fake->messages, std::vector<std::wstring>{L"##ERROR_CREATING_ONLINE_CONSISTENCY"});
    EXPECT_TRUE(Called(L"ManageEditSession 2 11 ##ERROR_CREATING_ONLINE_CONSISTENCY"));
}

struct NoticeCase {
    const char* name;
    std::wstring notice;
    bool opensSession;
    bool rebuilds;
};

// The first state opens the edit session; later only "CommunicationSet" does. A language change
// builds the user interface again.
TEST_F(OnlineNotices, StateNoticeOpensTheSessionAndALanguageChangeRebuilds)
{
    Start({{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L"0"}});
    EXPECT_TRUE(Called(L"ManageEditSession 2 0 ")) << "the first state";
    const NoticeCase cases[] = {
        {"online", L"<DTMInfo state='Online'/>", false, false},
        {"communication set", L"<DTMInfo state='CommunicationSet'/>", true, false},
        {"again", L"<DTMInfo state='CommunicationSet'/>", true, false},
        {"language", L"<DTMInfo languageChanged='1'/>", false, true},
        {"language unchanged", L"<DTMInfo languageChanged='0'/>", false, false},
        {"not a notice", L"<DTMInfo", false, false},
    };
    for (const NoticeCase& c : cases) {
        fake->calls.clear();
        model.OnUpdateUI(1, c.notice);
        EXPECT_EQ(Called(L"ManageEditSession 2 0 "), c.opensSession) << c.name;
        EXPECT_EQ(Called(L"GetDTMInfo"), c.rebuilds) << c.name;
        EXPECT_NE(actions.GetActionWindow(400), nullptr) << c.name;
    }
}

// A control opened before the frame gave the DTM its channel waits for "CommunicationSet".
TEST_F(OnlineNotices, FirstStateWithoutAChannelWaitsForCommunicationSet)
{
    const std::pair<std::wstring, bool> rows[] = {
        {L"Configured", false}, {L"Running", false}, {L"CommunicationSet", true}, {L"Online", true}};
    for (const auto& [state, opens] : rows) {
        fake->dtmInfo = L"<DTMInfo state='" + state + L"'/>";
        fake->calls.clear();
        Start({{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L"0"}});
        EXPECT_EQ(Called(L"ManageEditSession 2 0 "), opens) << WideToUtf8(state);
        fake->calls.clear();
        model.OnUpdateUI(1, L"<DTMInfo state='CommunicationSet'/>");
        EXPECT_TRUE(Called(L"ManageEditSession 2 0 ")) << WideToUtf8(state);
        model.Detach();
    }
}

struct EditCase {
    const char* name;
    const wchar_t* state;
    bool methodRunning;
    bool allowed;
};

// Online, a value goes to the device: edits wait for the DTM to be online to it, except the pages
// of a method the DTM runs.
TEST_F(OnlineNotices, EditsWaitForTheDtmOnlineUnlessAMethodRuns)
{
    controller.SetDataSetLocked(true);
    controller.SetUserLevel(L"maintenance");
    Start({{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L"0"}});
    const EditCase cases[] = {
        {"online", L"Online", false, true},
        {"communication set", L"CommunicationSet", false, false},
        {"going online", L"GoingOnline", false, false},
        {"online again", L"Online", false, true},
        {"aborted", L"Aborted", false, false},
        {"method while offline", L"CommunicationSet", true, true},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.OnUpdateUI(1, std::wstring(L"<DTMInfo state='") + c.state + L"'/>");
        if (c.methodRunning) model.GetMethodProxy().LockUserInterface();
        ASSERT_EQ(model.IsMethodRunning(), c.methodRunning);
        EXPECT_EQ(model.IsEditAllowed(), c.allowed);
        EXPECT_EQ(controller.IsEditAllowed(), c.allowed);
    }
}

struct ActionCase {
    int id;
    int stateIn;
    bool handled;
    int stateOut;
};

TEST_F(OnlineNotices, ToolbarActions)
{
    Start({{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L"0"}});
    const ActionCase cases[] = {
        {10, 1, true, 1},  // the tree's button: shows or hides the tree
        {11, 0, true, 2},  // print: the button is a push button again
        {12, 0, true, 0},  // refresh only
    };
    for (const ActionCase& c : cases) {
        CActionEventImpl event(c.id);
        event.SetButtonState(c.stateIn);
        EXPECT_EQ(model.OnAction(event), c.handled) << c.id;
        EXPECT_EQ(event.GetButtonState(), c.stateOut) << c.id;
    }
}

}  // namespace
}  // namespace onlinenoticestest
