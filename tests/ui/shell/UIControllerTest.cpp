/*
 * Drives CUIController directly, with recording doubles in place of the edit model and the views
 * and no control object around it. Events go in through DispatchEvent and come out at the model,
 * whose callback lets a test look at the busy state from inside the dispatch. Notices take the
 * other way, through OnUpdateUI to the controller's own state, the model and the active view. The
 * splitter, where one is needed, is handed over without having been created as a window. A last
 * test checks the table that turns connection state names into codes.
 */
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "tests/ui/shell/ShellTestDoubles.h"
#include "ui/shell/FdtSplitterWindow.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/UIController.h"

namespace uishelltest {
namespace {

TEST(UIController, DispatchWithoutEditModelAnswersFalseAndIsNotBusyAfter)
{
    CUIController controller;
    CActionEventImpl action(10);
    EXPECT_FALSE(controller.DispatchEvent(action));
    EXPECT_FALSE(controller.IsBusy());
}

TEST(UIController, BusyExactlyWhileTheEditModelHasTheEvent)
{
    CUIController controller;
    RecordingEditModel model;
    controller.SetEditModel(&model);
    bool busyInside = false;
    // The model is called synchronously within DispatchEvent, so this callback is the place to see
    // the controller busy. Once the call has returned, the state is already cleared.
    model.duringAction = [&](CActionEvent&) { busyInside = controller.IsBusy(); };
    CActionEventImpl action(100);
    EXPECT_TRUE(controller.DispatchEvent(action));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(controller.IsBusy());
    // The COM error passes through DispatchEvent to the caller, yet the busy state has to be
    // dropped on that path too. A controller left busy would make the control go on parking its
    // notices.
    model.duringAction = [](CActionEvent&) { _com_issue_error(E_FAIL); };
    EXPECT_THROW(controller.DispatchEvent(action), _com_error);
    EXPECT_FALSE(controller.IsBusy());
}

TEST(UIController, DispatchInsideADispatchKeepsTheControllerBusy)
{
    CUIController controller;
    RecordingEditModel model;
    controller.SetEditModel(&model);
    int ended = 0;
    controller.SetDispatchEndedHandler([&] { ++ended; });
    bool busyAfterInner = false;
    model.duringAction = [&](CActionEvent& event) {
        // The inner event reaches this same callback. Without the test for id 1 it would dispatch
        // again and again without end.
        if (event.GetActionId() != 1) return;
        CActionEventImpl inner(2);
        controller.DispatchEvent(inner);
        // Read after the inner dispatch has returned but while the outer one still runs. A simple
        // flag cleared by the inner dispatch would already read false here.
        busyAfterInner = controller.IsBusy();
    };
    CActionEventImpl outer(1);
    controller.DispatchEvent(outer);
    EXPECT_TRUE(busyAfterInner);
    EXPECT_FALSE(controller.IsBusy());
    EXPECT_EQ(ended, 1);  // the parked notices are replayed once, when the outer dispatch ends
}

TEST(UIController, ViewsAreKeptByIdAndTheFirstStays)
{
    CUIController controller;
    std::unique_ptr<IApplicationView> first = std::make_unique<CountingView>(4);
    std::unique_ptr<IApplicationView> second = std::make_unique<CountingView>(4);
    // The raw pointer is taken before AddView, because an accepted view is moved out of the
    // caller's unique_ptr. On refusal the unique_ptr is left as it was.
    IApplicationView* kept = first.get();
    EXPECT_TRUE(controller.AddView(4, first));
    EXPECT_FALSE(controller.AddView(4, second));
    EXPECT_NE(second, nullptr);  // the caller still owns the refused view
    EXPECT_EQ(controller.GetView(4), kept);
    EXPECT_EQ(controller.GetView(5), nullptr);
    controller.RemoveView(4);
    EXPECT_EQ(controller.GetView(4), nullptr);
}

TEST(UIController, SameUserLevelTwiceRefreshesOnce)
{
    CUIController controller;
    std::unique_ptr<IApplicationView> view = std::make_unique<CountingView>(1);
    // Fetched while the test still owns the view; after AddView the controller owns it and this
    // pointer only observes.
    auto* counting = static_cast<CountingView*>(view.get());
    controller.AddView(1, view);
    controller.SetUserLevel(L"operator");
    controller.SetUserLevel(L"operator");
    EXPECT_EQ(counting->refreshes, 1);
}

TEST(UIController, UnknownViewIsRequestedOnceAndNothingElseChanges)
{
    CUIController controller;
    CFdtSplitterWindow splitter;
    RecordingEditModel model;
    controller.SetSplitter(&splitter);
    controller.SetEditModel(&model);
    // No view 12 has been added, so the controller asks the edit model for it and stops there. The
    // active id stays -1, its value while no view is active.
    controller.ActivateView(12);
    EXPECT_EQ(model.requests, std::vector<int>{12});
    EXPECT_EQ(controller.GetActiveViewId(), -1);
    EXPECT_FALSE(controller.IsBusy());
}

TEST(UIController, HidingTheNavigationNeedsAnEditModel)
{
    CUIController controller;
    CFdtSplitterWindow splitter;
    controller.SetSplitter(&splitter);
    // Without an edit model the call has no effect and the flag stays false. It is not remembered
    // either, which is why the same call is made again once a model is set.
    controller.HideNavigationArea(true);
    EXPECT_FALSE(controller.IsNavigationAreaHidden());
    RecordingEditModel model;
    controller.SetEditModel(&model);
    controller.HideNavigationArea(true);
    EXPECT_TRUE(controller.IsNavigationAreaHidden());
    controller.HideNavigationArea(false);
    EXPECT_FALSE(controller.IsNavigationAreaHidden());
}

TEST(UIController, StatusNoticeSetsOnlyWhatItCarries)
{
    CUIController controller;
    controller.SetUserLevel(L"maintenance");
    controller.SetPrivateDialogEnabled(true);
    // An empty userLevel counts as not given and keeps the old level, whereas the flag value 0 is
    // a real value and switches the private dialog off.
    controller.OnUpdateUI(1, L"<DTMInfo userLevel='' isPrivateDialogEnabled='0' state='GoingOnline'/>");
    EXPECT_EQ(controller.GetUserLevel(), L"maintenance");
    EXPECT_FALSE(controller.IsPrivateDialogEnabled());
    EXPECT_EQ(controller.GetCommunicationState(), 2);
    controller.OnUpdateUI(1, L"<DTMInfo state='Aborted'/>");
    EXPECT_EQ(controller.GetCommunicationState(), 5);
    // A state name without a code of its own falls to 1, so an unknown state does replace the
    // earlier 5.
    controller.OnUpdateUI(1, L"<DTMInfo state='Configured'/>");
    EXPECT_EQ(controller.GetCommunicationState(), 1);
    controller.OnUpdateUI(1, L"<DTMInfo userLevel='observer'/>");
    EXPECT_EQ(controller.GetUserLevel(), L"observer");
}

TEST(UIController, MalformedStatusNoticeReachesNobody)
{
    CUIController controller;
    RecordingEditModel model;
    controller.SetEditModel(&model);
    // The tag is never closed, so parsing notice 1 fails before the notice is passed on. Notice
    // 503 carries plain text and gets through, so its data is not parsed as XML by the controller.
    // The single entry 503 in the model shows both.
    EXPECT_THROW(controller.OnUpdateUI(1, L"<DTMInfo state='Online'"), _com_error);
    controller.OnUpdateUI(503, L"Success");
    EXPECT_EQ(model.notices, std::vector<int>{503});
}

TEST(UIController, NotificationsReachTheEditModelAndTheActiveViewOnly)
{
    CUIController controller;
    CFdtSplitterWindow splitter;
    RecordingEditModel model;
    controller.SetSplitter(&splitter);
    controller.SetEditModel(&model);
    // The view to be activated gets a real window, while the other view has none and is never
    // activated.
    HWND window = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<IApplicationView> shown = std::make_unique<CountingView>(1, 0, window);
    std::unique_ptr<IApplicationView> other = std::make_unique<CountingView>(2);
    auto* shownView = static_cast<CountingView*>(shown.get());
    auto* otherView = static_cast<CountingView*>(other.get());
    controller.AddView(1, shown);
    controller.AddView(2, other);
    controller.ActivateView(1);
    EXPECT_EQ(controller.GetActiveViewId(), 1);
    controller.OnUpdateUI(130, L"");
    EXPECT_EQ(model.notices, std::vector<int>{130});
    EXPECT_EQ(shownView->notices, std::vector<int>{130});
    EXPECT_TRUE(otherView->notices.empty());
    // DetachAll also ends the life of the active view's window, so the test has no window left to
    // destroy itself.
    controller.DetachAll();
    EXPECT_FALSE(IsWindow(window));
}

TEST(StatusArea, ConnectionStateOfEveryName)
{
    // Running and the empty name both give 1, the fallback value. Online is 0, so a zero code must
    // not be read as unknown.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"Online", 0},           {L"GoingOnline", 2}, {L"Aborted", 5}, {L"GoingOffline", 3},
        {L"CommunicationSet", 4}, {L"Running", 1},     {L"", 1}};
    for (const auto& [name, code] : cases) EXPECT_EQ(CStatusArea::ConnectionStateFromText(name), code) << name;
}

}  // namespace
}  // namespace uishelltest
