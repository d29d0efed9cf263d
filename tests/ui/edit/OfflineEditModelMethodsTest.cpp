// The offline edit model while a device method runs, in a control's window tree: a method button
// starts the method and locks the navigation and the buttons, the method's pages show in the
// method view and take the user's answers, rebuilds the DTM asks for wait, and the method's end
// gives the user interface back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/Utf8.h"
#include "tests/ui/shell/ViewsFixture.h"
#include "ui/edit/OfflineEditModel.h"
#include "ui/shell/ActionArea.h"
#include "ui/shell/MethodProxy.h"
#include "ui/shell/UIEvents.h"

namespace offlineeditmodelmethodstest {
namespace {

constexpr int kMethodView = CMethodProxy::kMethodViewId;
constexpr int kCancelAction = COfflineEditModel::kCancelAction;

// The view the user works in before the method starts.
const std::wstring kLayout =
    LR"(<UILayoutDescription><ApplicationArea><GenericView viewId='1' label='Device' layoutManager='SingleColumnLayout'>
  <FdtStaticControl controlId='1' tag='10' label='Tag'/></GenericView></ApplicationArea></UILayoutDescription>)";

// A page as the DTM sends it, with a button that answers it.
const std::wstring kPage =
    LR"(<MethodPage><UILayoutDescription><ApplicationArea>
  <GenericView viewId='1' layoutManager='SingleColumnLayout'>
    <FdtStaticControl controlId='1' tag='static_control' label='Apply the test gas'/>
    <FdtButtonControl controlId='3' tag='ok' label='OK' actionId='0'/>
  </GenericView></ApplicationArea></UILayoutDescription>
<ControlData tag='ok' label='OK'/><Response><Value tag='level' value='0'/></Response></MethodPage>)";

using uishelltest::LayoutCountingDtm;

class OfflineEditModelMethodsTest : public uiviewstest::ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        ASSERT_NE(actions.Create(parent), nullptr);
        actions.SetController(&controller);
        controller.SetActionArea(&actions);
        fake.As(dtm);
        model.SetContext(&controller, nullptr, dtm.get(), L"offline-1", L"QuillonOffline.UICtrl");
        controller.SetEditModel(&model);
        model.Init();
        controller.LoadLayout(kLayout);
        controller.ActivateView(1);
    }
    void TearDown() override
    {
        model.Detach();
        controller.SetEditModel(nullptr);
        ViewsFixture::TearDown();
    }
    bool Press(int actionId, const std::wstring& text = L"")
    {
        CActionEventImpl press(actionId);
        press.SetActionText(text);
        return controller.DispatchEvent(press);
    }
    std::size_t Count(const std::wstring& call) const
    {
        return static_cast<std::size_t>(std::count(fake->calls.begin(), fake->calls.end(), call));
    }
    // The navigation tree and the Cancel button can be used.
    bool Unlocked()
    {
        return IsWindowEnabled(Tree()) != FALSE && IsWindowEnabled(actions.GetActionWindow(kCancelAction)) != FALSE;
    }

    CActionArea actions;
    ComPtr<LayoutCountingDtm> fake{new LayoutCountingDtm()};
    ComPtr<IDtm> dtm;
    COfflineEditModel model;
};

// A method's page shows in the method view and its end gives the user interface back; an edit
// action's page or end does not belong to a method, and a method the DTM does not run locks
// nothing.
TEST_F(OfflineEditModelMethodsTest, AMethodPageShowsInTheMethodViewAndItsEndUnlocks)
{
    struct Case {
        const wchar_t* name;
        VARIANT_BOOL starts;
        int page;
        bool shown;
        int end;
        bool runningAfterEnd;
    };
    const Case cases[] = {
        {L"method page and end", VARIANT_TRUE, 5000, true, 5001, false},
        {L"an edit action's page", VARIANT_TRUE, 1600, false, 5001, false},
        {L"an edit action's end", VARIANT_TRUE, 5000, true, 1601, true},
        {L"the DTM does not run it", VARIANT_FALSE, 5000, false, 5001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        fake->startAnswer = c.starts;
        fake->calls.clear();
        EXPECT_TRUE(Press(42, L"zero_trim"));
        EXPECT_EQ(Count(L"StartMethod QuillonOffline.UICtrl zero_trim"), 1u);
        EXPECT_EQ(model.IsMethodRunning(), c.starts == VARIANT_TRUE);
        EXPECT_EQ(Unlocked(), c.starts != VARIANT_TRUE);

        model.OnUpdateUI(c.page, kPage);
        EXPECT_EQ(controller.GetActiveViewId() == kMethodView, c.shown);

        model.OnUpdateUI(c.end, L"");
        EXPECT_EQ(model.IsMethodRunning(), c.runningAfterEnd);
        EXPECT_EQ(Unlocked(), !c.runningAfterEnd);
        if (c.runningAfterEnd) model.OnUpdateUI(5001, L"");
        EXPECT_FALSE(model.IsMethodRunning());
        EXPECT_TRUE(Unlocked());
        EXPECT_EQ(controller.GetActiveViewId(), 1) << "the user's view is shown again";
        EXPECT_TRUE(model.CanClose());
    }
}

// A page's button sends the page back to the DTM; the offline buttons stay the model's own.
TEST_F(OfflineEditModelMethodsTest, APageButtonAnswersTheDtm)
{
    Press(42, L"zero_trim");
    model.OnUpdateUI(5000, kPage);
    ASSERT_EQ(controller.GetActiveViewId(), kMethodView);
    EXPECT_TRUE(Press(0, L"ok"));
    ASSERT_EQ(fake->responses.size(), 1u);
    EXPECT_NE(fake->responses.back().find(L"clicked=\"ok\""), std::wstring::npos) << WideToUtf8(fake->responses[0]);
    EXPECT_TRUE(Press(COfflineEditModel::kApplyAction));
    EXPECT_EQ(fake->responses.size(), 1u) << "Apply is no answer of the page";
    EXPECT_EQ(Count(L"ManageEditSession 1 2 "), 0u) << "nothing is committed while the method runs";
}

// A rebuild, an upload's end or a download's end while a method runs waits for the method's end,
// so that its page stays in front.
TEST_F(OfflineEditModelMethodsTest, ARebuildWhileAMethodRunsWaitsForItsEnd)
{
    struct Case {
        int notice;
        bool running;
        int layoutsAtOnce;
        int layoutsAtTheEnd;
    };
    const Case cases[] = {
        {130, false, 1, 0}, {130, true, 0, 1}, {503, false, 1, 0}, {503, true, 0, 1}, {502, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.notice << " " << c.running);
        // The double's layout holds no view: the user's view comes back for each case.
        controller.LoadLayout(kLayout);
        controller.ActivateView(1);
        if (c.running) {
            Press(42, L"zero_trim");
            model.OnUpdateUI(5000, kPage);
        }
        int layouts = fake->layouts;
        model.OnUpdateUI(c.notice, L"");
        EXPECT_EQ(fake->layouts - layouts, c.layoutsAtOnce);
        EXPECT_EQ(controller.GetActiveViewId() == kMethodView, c.running) << "the page stays in front";
        layouts = fake->layouts;
        model.OnUpdateUI(5001, L"");
        EXPECT_EQ(fake->layouts - layouts, c.layoutsAtTheEnd) << "replayed at the method's end";
        EXPECT_TRUE(Unlocked());
    }
}

}  // namespace
}  // namespace offlineeditmodelmethodstest
