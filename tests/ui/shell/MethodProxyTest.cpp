// The method proxy in a control's window tree: a method or edit action locks the user interface,
// its pages become the method view, the user's inputs and the pressed button travel back in the
// page, and its end gives the user interface back as it was, with the user's own rights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/ComError.h"
#include "tests/platform/ui/MessageRecorder.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/ViewsFixture.h"
#include "ui/shell/MethodProxy.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace methodproxytest {
namespace {

using quillon::test::Command;
using quillon::test::ExpectSequence;
using quillon::test::MessageRecorder;
using uishelltest::FakeControlDtm;
using uishelltest::MakeFakeDtm;

constexpr int kMethodView = CMethodProxy::kMethodViewId;
constexpr wchar_t kProgId[] = L"QuillonOnline.UICtrl";

// One view the user works in before the method starts.
const std::wstring kLayout =
    LR"(<UILayoutDescription><NavigationArea progId='QuillonOnline.UICtrl' hide='0'>
  <Entry label='Device' assignedApplicationViewId='1' tag='RootItem'/></NavigationArea>
<ApplicationArea><GenericView viewId='1' label='Device' layoutManager='SingleColumnLayout'>
  <FdtStaticControl controlId='1' tag='10' label='Tag'/></GenericView></ApplicationArea></UILayoutDescription>)";

// A page as the DTM sends it: its layout, the data of its controls and the answer it waits for.
const std::wstring kPage =
    LR"(<MethodPage><UILayoutDescription><ApplicationArea>
  <GenericView viewId='1' layoutManager='SingleColumnLayout'>
    <FdtStaticControl controlId='1' tag='static_control' label='Set the level'/>
    <FdtButtonControl controlId='3' tag='ok' label='OK' actionId='0'/>
  </GenericView></ApplicationArea></UILayoutDescription>
<ControlData tag='ok' label='OK'/><Response><Value tag='level' value='0'/></Response></MethodPage>)";

// An event of the given kind, raised at the proxy.
template <class Event, class... Args>
std::function<bool(CMethodProxy&)> Raise(Args... args)
{
    return [=](CMethodProxy& proxy) {
        Event event(args...);
        return proxy.OnUIEvent(event);
    };
}

class MethodProxyTest : public uiviewstest::ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        controller.LoadLayout(kLayout);
        controller.ActivateView(1);
        controller.SetUserLevel(L"observer");
        controller.SetDataSetLocked(true);
        // The edit model answers whether the page's controls may be edited.
        model.SetContext(&controller, nullptr, nullptr, L"", kProgId);
        proxy.Init(&controller, static_cast<IDtm*>(dtm.get()), &model);
        proxy.SetProgId(kProgId);
    }
    std::wstring Page(const std::wstring& xpath) const
    {
        const XmlDocument page = CreateXmlDocument(proxy.GetPageXml());
        return page ? GetXmlNodeValue(page, xpath, L"-") : L"-";
    }
    // The last page the DTM received, at a selection.
    std::wstring Sent(const std::wstring& xpath) const
    {
        if (dtm->responses.empty()) return L"none";
        return GetXmlNodeValue(CreateXmlDocument(dtm->responses.back()), xpath, L"-");
    }
    bool Ok() { return Press(0, L"ok"); }
    bool Press(int actionId, const std::wstring& text)
    {
        CActionEventImpl press(actionId);
        press.SetActionText(text);
        return proxy.OnUIEvent(press);
    }

    ComPtr<FakeControlDtm> dtm = MakeFakeDtm();
    CMethodProxy proxy;
};

TEST_F(MethodProxyTest, AMethodShowsItsPagesAndGivesTheUserInterfaceBackAtItsEnd)
{
    proxy.StartMethod(L"set_level");
    EXPECT_EQ(dtm->calls.back(), L"StartMethod QuillonOnline.UICtrl set_level");
    ASSERT_TRUE(proxy.IsRunning());
    EXPECT_FALSE(IsWindowEnabled(Tree())) << "the navigation tree is locked";

    EXPECT_TRUE(proxy.OnUpdateUI(5000, kPage));
    EXPECT_EQ(controller.GetActiveViewId(), kMethodView);
    ASSERT_NE(controller.GetView(kMethodView), nullptr);
    EXPECT_TRUE(IsWindowVisible(controller.GetView(kMethodView)->GetWindow()));
    EXPECT_EQ(Page(L"//@viewId"), L"999999");
    EXPECT_EQ(controller.GetUserLevel(), L"PlanningEngineer") << "the page's inputs can be edited";

    CTextDataSetEventImpl typed({kMethodView, 5, L"level"}, L"42", true, false);
    EXPECT_TRUE(proxy.OnUIEvent(typed));
    EXPECT_TRUE(Ok());
    EXPECT_EQ(Sent(L"//Value[@tag='level']/@value"), L"42");
    EXPECT_EQ(Sent(L"//Response/@clicked"), L"ok");
    EXPECT_EQ(controller.GetUserLevel(), L"observer") << "nothing is editable while the answer travels";

    EXPECT_TRUE(proxy.OnUpdateUI(5001, L""));
    EXPECT_FALSE(proxy.IsRunning());
    EXPECT_EQ(controller.GetActiveViewId(), 1);
    EXPECT_TRUE(IsWindowEnabled(Tree()));
    EXPECT_EQ(controller.GetUserLevel(), L"observer");
}

// The page's own OK button, clicked as a person clicks it, as the page's view hears it: each page
// takes one answer, and its button is dead from the click until the next page has come.
TEST_F(MethodProxyTest, EachPageTakesOneClickOfItsButtonUntilTheNextPage)
{
    // What the edit model does with an action: the proxy has it first.
    model.duringAction = [&](CActionEvent& action) { proxy.OnUIEvent(action); };
    proxy.StartMethod(L"m");
    HWND ok = nullptr;
    const auto click = [&] { return quillon::test::ClickMiddle(ok); };
    for (const std::size_t page : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        ASSERT_TRUE(proxy.OnUpdateUI(5000, kPage));
        // Each page is a view of its own.
        HWND view = controller.GetView(kMethodView)->GetWindow();
        ok = controldriving::FindButton(view, L"OK");
        ASSERT_NE(ok, nullptr);
        MessageRecorder heard(view);
        // The page's button was created without a control id of its own.
        ExpectSequence(heard, {
                                  {"click OK", click, {Command(BN_CLICKED, 0)}},
                                  {"click OK while its answer travels", click, {}},
                              });
        EXPECT_EQ(dtm->responses.size(), page) << "one answer a page";
        EXPECT_EQ(Sent(L"//Response/@clicked"), L"ok");
    }
}

// The user's own rights come back exactly, whatever the pages did in between and however the
// method or edit action ended.
TEST_F(MethodProxyTest, TheUserLevelBeforeTheLockComesBackAtTheEnd)
{
    struct Case {
        const wchar_t* level;
        bool editAction;
        int pagesAnswered;
    };
    for (const Case c : {Case{L"observer", false, 1}, Case{L"observer", false, 0}, Case{L"maintenance", false, 2},
                         Case{L"observer", true, 1}, Case{L"observer", true, 0}, Case{L"maintenance", true, 1}}) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.level) << " edit action " << c.editAction << " pages "
                                        << c.pagesAnswered);
        controller.SetUserLevel(c.level);
        if (c.editAction)
            proxy.LockUserInterface();
        else
            proxy.StartMethod(L"set_level");
        const int page = c.editAction ? 1600 : 5000;
        proxy.OnUpdateUI(page, kPage);
        for (int i = 0; i < c.pagesAnswered; ++i) {
            EXPECT_TRUE(Ok());
            proxy.OnUpdateUI(page, kPage);
        }
        EXPECT_EQ(controller.GetUserLevel(), L"PlanningEngineer");
        EXPECT_TRUE(proxy.OnUpdateUI(c.editAction ? 1601 : 5001, L""));
        EXPECT_FALSE(proxy.IsRunning());
        EXPECT_EQ(controller.GetUserLevel(), c.level);
    }
}

// The frame changes the user while the method runs: the end gives the new user's rights, and the
// page keeps its own level meanwhile.
TEST_F(MethodProxyTest, AUserChangedDuringTheMethodIsTheOneTheEndRestores)
{
    struct Case {
        const wchar_t* before;
        const wchar_t* during;
        bool pageShown;
        const wchar_t* meanwhile;
    };
    for (const Case c : {Case{L"maintenance", L"observer", true, L"PlanningEngineer"},
                         Case{L"observer", L"maintenance", true, L"PlanningEngineer"},
                         Case{L"maintenance", L"observer", false, L"observer"}}) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.before) << " to " << WideToUtf8(c.during));
        controller.SetUserLevel(c.before);
        proxy.StartMethod(L"m");
        if (c.pageShown) proxy.OnUpdateUI(5000, kPage);
        // As the controller does with the DTM's notice before the edit model sees it.
        const std::wstring notice = std::wstring(L"<DTMInfo state='Online' userLevel='") + c.during + L"'/>";
        controller.SetUserLevel(c.during);
        EXPECT_FALSE(proxy.OnUpdateUI(1, notice)) << "the notice is the edit model's too";
        EXPECT_EQ(controller.GetUserLevel(), c.meanwhile);
        proxy.OnUpdateUI(5001, L"");
        EXPECT_EQ(controller.GetUserLevel(), c.during);
    }
}

TEST_F(MethodProxyTest, NoticesFollowWhatRuns)
{
    struct Case {
        const wchar_t* name;
        int running;  // 0 nothing, 1 a method, 2 an edit action
        int notice;
        bool taken;
        bool stillRunning;
    };
    const Case cases[] = {
        {L"page without a method is swallowed", 0, 5000, true, false},
        {L"edit page without an edit action", 0, 1600, true, false},
        {L"method end without a method", 0, 5001, true, false},
        {L"parameter change while idle", 0, 100, false, false},
        {L"parameter change while a method runs", 1, 100, true, true},
        {L"edit action's end does not end a method", 1, 1601, true, true},
        {L"method's end does not end an edit action", 2, 5001, true, true},
        {L"edit action's page during a method", 1, 1600, true, true},
        {L"another notice", 1, 502, false, true},
    };
    for (const Case& c : cases) {
        CMethodProxy subject;
        subject.Init(&controller, static_cast<IDtm*>(dtm.get()), &model);
        if (c.running == 1) subject.StartMethod(L"m");
        if (c.running == 2) subject.LockUserInterface();
        EXPECT_EQ(subject.OnUpdateUI(c.notice, kPage), c.taken) << WideToUtf8(c.name);
        EXPECT_EQ(subject.IsRunning(), c.stillRunning) << WideToUtf8(c.name);
        EXPECT_EQ(controller.GetView(kMethodView), nullptr) << WideToUtf8(c.name);
        subject.Release();
    }
}

// A rebuild or a layout reload asked for while a method runs waits for its end; a rebuild
// includes the reload.
TEST_F(MethodProxyTest, FollowUpsWaitForTheEnd)
{
    const std::pair<std::vector<int>, std::vector<int>> rows[] = {
        {{}, {}}, {{120}, {120}}, {{130}, {130}}, {{120, 130}, {130}}, {{130, 120}, {130}}, {{120, 120}, {120}}};
    for (const auto& [during, replayed] : rows) {
        model.notices.clear();
        proxy.StartMethod(L"m");
        for (const int notice : during) EXPECT_TRUE(proxy.OnUpdateUI(notice, L""));
        EXPECT_TRUE(model.notices.empty());
        proxy.OnUpdateUI(5001, L"");
        EXPECT_EQ(model.notices, replayed);
        EXPECT_FALSE(proxy.OnUpdateUI(130, L"")) << "idle again: the edit model's";
    }
}

TEST_F(MethodProxyTest, EventsOfTheMethodViewWriteThePage)
{
    proxy.StartMethod(L"m");
    proxy.OnUpdateUI(5000, kPage);
    struct Case {
        const wchar_t* name;
        std::function<bool(CMethodProxy&)> raise;
        bool taken;
        std::wstring value;
    };
    const ControlEventSource level{kMethodView, 1, L"level"};
    const Case cases[] = {
        {L"valid text", Raise<CTextDataSetEventImpl>(level, L"7", true, false), true, L"7"},
        {L"invalid text is taken, not written", Raise<CTextDataSetEventImpl>(level, L"x", false, false), true, L"0"},
        {L"generic", Raise<CGenericSetEventImpl>(level, L"9", true, false), true, L"9"},
        {L"bits in decimal", Raise<CBitEnumSetEventImpl>(level, 4294967295ul, true, false), true, L"4294967295"},
        {L"choice", Raise<CComboBoxSetEventImpl>(level, 1, CChoice(L"High", L"3"), false), true, L"3"},
        {L"empty choice is the edit model's", Raise<CComboBoxSetEventImpl>(level, -1, CChoice(true), false), false,
         L"0"},
        {L"unknown tag", Raise<CTextDataSetEventImpl>(ControlEventSource{kMethodView, 1, L"other"}, L"5", true, false),
         true, L"0"},
        {L"quote in the tag",
         Raise<CTextDataSetEventImpl>(ControlEventSource{kMethodView, 1, L"x' or '1'='1"}, L"5", true, false), true,
         L"0"},
        {L"its own activation", Raise<CViewActivatedEventImpl>(kMethodView), true, L"0"},
        {L"another view's activation", Raise<CViewActivatedEventImpl>(1), false, L"0"},
        {L"a view request", Raise<CViewRequestEventImpl>(5), false, L"0"},
    };
    for (const Case& c : cases) {
        proxy.OnUpdateUI(5000, kPage);
        EXPECT_EQ(c.raise(proxy), c.taken) << WideToUtf8(c.name);
        EXPECT_EQ(Page(L"//Value[@tag='level']/@value"), c.value) << WideToUtf8(c.name);
    }
    // Buttons: the areas' own reach the edit model, the page's go to the DTM.
    for (const int own : {10, 11, 100, 200, 300}) {
        EXPECT_FALSE(Press(own, L"x")) << own;
    }
    EXPECT_TRUE(dtm->responses.empty());
    EXPECT_TRUE(Press(20001, L"cancel"));
    EXPECT_EQ(Sent(L"//@clicked"), L"cancel");
}

TEST_F(MethodProxyTest, EventsOfOtherViewsAreTheEditModels)
{
    proxy.StartMethod(L"m");
    CTextDataSetEventImpl typed({1, 1, L"level"}, L"7", true, false);
    EXPECT_FALSE(proxy.OnUIEvent(typed)) << "no page shown yet";
    EXPECT_FALSE(Ok());
    EXPECT_TRUE(dtm->responses.empty());
}

TEST_F(MethodProxyTest, StartingTwiceOrRefusedStartsNothing)
{
    dtm->startAnswer = VARIANT_FALSE;
    proxy.StartMethod(L"m");
    EXPECT_FALSE(proxy.IsRunning());
    EXPECT_TRUE(IsWindowEnabled(Tree()));
    dtm->startAnswer = VARIANT_TRUE;
    proxy.StartMethod(L"m");
    proxy.StartMethod(L"other");
    EXPECT_EQ(std::count(dtm->calls.begin(), dtm->calls.end(), L"StartMethod QuillonOnline.UICtrl other"), 0);
    proxy.LockUserInterface();
    EXPECT_FALSE(proxy.IsEditAction()) << "a running method is no edit action";
}

TEST_F(MethodProxyTest, AMethodPageThatIsNoDocumentLeavesTheViewAsItWas)
{
    proxy.StartMethod(L"m");
    proxy.OnUpdateUI(5000, kPage);
    HWND shown = controller.GetView(kMethodView)->GetWindow();
    EXPECT_TRUE(proxy.OnUpdateUI(5000, L"<MethodPage"));
    EXPECT_EQ(controller.GetView(kMethodView)->GetWindow(), shown);
}

TEST_F(MethodProxyTest, CancelEndsTheMethodWithoutRestoring)
{
    proxy.StartMethod(L"m");
    proxy.RequestCancel();
    EXPECT_TRUE(proxy.IsRunning()) << "a requested cancel waits for the method's end";
    proxy.CancelMethod();
    EXPECT_FALSE(proxy.IsRunning());
    EXPECT_EQ(std::count(dtm->calls.begin(), dtm->calls.end(), L"CancelMethod"), 2);
    EXPECT_FALSE(IsWindowEnabled(Tree())) << "the control goes away: nothing is given back";
}

// The method view can stay the active one after its method has gone (a cancel that gives nothing
// back, a rebuild without a root entry): a button pressed then is no page answer.
TEST_F(MethodProxyTest, AfterTheMethodNoEventIsTakenForAPage)
{
    proxy.StartMethod(L"m");
    proxy.OnUpdateUI(5000, kPage);
    proxy.CancelMethod();
    ASSERT_EQ(controller.GetActiveViewId(), kMethodView);
    EXPECT_FALSE(Press(20001, L"start_other"));
    EXPECT_FALSE(Ok());
    EXPECT_TRUE(dtm->responses.empty());
}

TEST_F(MethodProxyTest, WithoutTheDtmsMethodsStartingAndCancellingRaise)
{
    CMethodProxy without;
    without.Init(&controller, nullptr, &model);
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { without.StartMethod(L"m"); }, [&] { without.CancelMethod(); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const _com_error& error) {
            EXPECT_EQ(error.Error(), E_POINTER);
        }
    }
}

TEST_F(MethodProxyTest, TheOkButtonFollowsTheState)
{
    proxy.StartMethod(L"m");
    proxy.OnUpdateUI(5000, kPage);
    std::vector<HWND> buttons;
    for (HWND child = GetWindow(controller.GetView(kMethodView)->GetWindow(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        std::wstring kind(name);
        std::transform(kind.begin(), kind.end(), kind.begin(), ::towlower);
        // The page's button control is the shared button base, a superclass of the platform's.
        if (kind == L"button" || kind == L"quillonatlbutton") buttons.push_back(child);
    }
    ASSERT_EQ(buttons.size(), 1u);
    for (const bool enabled : {false, true}) {
        proxy.EnableOkButton(enabled);
        EXPECT_EQ(IsWindowEnabled(buttons.front()) != FALSE, enabled);
    }
}

}  // namespace
}  // namespace methodproxytest
