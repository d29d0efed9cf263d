/*
 * Checks the event objects that carry changes from the user interface to a callback. Accept must
 * lead to exactly one call, that of the operation for the event's kind, and GetType must give the
 * kind's numeric code. The callback here records operation names instead of acting, so a test can
 * compare a list. The other tests look at what is stored on the event itself, which is how a
 * handler's answer gets back to whoever sent it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/shell/UIEvents.h"

namespace uishelltest {
namespace {

// Records which operation each event calls.
class RecordingCallback : public IUIEventCallback {
public:
    std::vector<std::string> calls;
    bool OnAction(CActionEvent&) override { return Record("action"); }
    bool OnViewActivated(CViewActivatedEvent&) override { return Record("activated"); }
    bool OnViewRequest(CViewRequestEvent&) override { return Record("request"); }
    bool OnBitEnumSet(CBitEnumSetEvent&) override { return Record("bitenum"); }
    bool OnComboBoxSet(CComboBoxSetEvent&) override { return Record("combo"); }
    bool OnTextDataSet(CTextDataSetEvent&) override { return Record("text"); }
    bool OnGenericSet(CGenericSetEvent&) override { return Record("generic"); }
    bool OnOptionSet(COptionSetEvent&) override { return Record("option"); }
    bool OnStatusAreaEvent(CStatusAreaEvent&) override { return Record("status"); }
    bool OnViewChanging(CViewChangingEvent&) override { return Record("changing"); }

private:
    // Every operation answers true, and the table test expects true from Accept as well.
    bool Record(const char* name)
    {
        calls.push_back(name);
        return true;
    }
};

struct EventCase {
    std::shared_ptr<CUIEventBase> event;
    int type;
    const char* operation;
};

TEST(UIEvents, EachKindHasItsCodeAndCallsItsOperation)
{
    // Shared by the events that come from a control; the action, status and view events are built
    // without a source.
    const ControlEventSource source{3, 20001, L"130"};
    const EventCase cases[] = {
        {std::make_shared<CTextDataSetEventImpl>(source, L"x", true, false), 2, "text"},
        {std::make_shared<CActionEventImpl>(400), 3, "action"},
        {std::make_shared<CStatusAreaEventImpl>(6), 4, "status"},
        {std::make_shared<CViewRequestEventImpl>(12), 5, "request"},
        {std::make_shared<CComboBoxSetEventImpl>(source, 1, CChoice(L"On", L"1"), false), 7, "combo"},
        {std::make_shared<CBitEnumSetEventImpl>(source, 5, true, false), 9, "bitenum"},
        {std::make_shared<CViewActivatedEventImpl>(12), 10, "activated"},
        {std::make_shared<CGenericSetEventImpl>(source, L"2024-01-31", true, true), 11, "generic"},
        {std::make_shared<COptionSetEventImpl>(source, CChoice(L"On", L"1"), false), 13, "option"},
        {std::make_shared<CViewChangingEventImpl>(-1, 12), 14, "changing"},
    };
    for (const EventCase& c : cases) {
        // A new callback for each case keeps earlier calls out, so the list comparison below also
        // proves that no second operation was called.
        RecordingCallback callback;
        EXPECT_EQ(c.event->GetType(), c.type);
        EXPECT_TRUE(c.event->Accept(callback));
        EXPECT_EQ(callback.calls, std::vector<std::string>{c.operation});
        EXPECT_FALSE(c.event->IsRejected());
    }
}

TEST(UIEvents, RejectionTravelsBackOnTheEvent)
{
    CTextDataSetEventImpl event({1, 20000, L"130"}, L"abc", true, false);
    // Storing an error text is what turns the event into a rejected one; the events in the table
    // above, which never get one, read as not rejected.
    event.SetEditError(L"Input is not a valid whole number");
    EXPECT_TRUE(event.IsRejected());
    EXPECT_EQ(event.GetEditError(), L"Input is not a valid whole number");
    EXPECT_EQ(event.GetTag(), L"130");
}

TEST(UIEvents, DefaultsOfActionAndViewChanging)
{
    CActionEventImpl action(10);
    EXPECT_EQ(action.GetButtonState(), 2);
    EXPECT_EQ(action.GetActionText(), L"");
    action.SetActionText(L"cancel");
    EXPECT_EQ(action.GetActionText(), L"cancel");
    // The old view id -1 comes back unchanged, and the change counts as allowed as long as nobody
    // has refused it.
    CViewChangingEventImpl changing(-1, 4);
    EXPECT_TRUE(changing.IsAllowed());
    EXPECT_EQ(changing.GetOldViewId(), -1);
    EXPECT_EQ(changing.GetNewViewId(), 4);
}

}  // namespace
}  // namespace uishelltest
