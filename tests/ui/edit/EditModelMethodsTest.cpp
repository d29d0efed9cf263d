// The online edit model while a device method runs: a method button starts the method, the
// control refuses to close and says why, the Close button asks and closes only once the method
// has ended, and a control that goes away cancels the method.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/ui/edit/MethodsModelFixture.h"
#include "ui/edit/EditModel.h"
#include "ui/shell/ActionArea.h"
#include "ui/shell/ToolbarArea.h"
#include "ui/shell/UIEvents.h"

namespace editmodelmethodstest {
namespace {

using methodsmodeltest::EditModelMethodsTest;
using methodsmodeltest::kCloseText;

TEST_F(EditModelMethodsTest, AMethodButtonStartsItsMethodAndTheAreasOwnButtonsDoNot)
{
    struct Case {
        int actionId;
        const wchar_t* text;
        bool starts;
    };
    for (const Case c : {Case{10, L"", false}, Case{11, L"", false}, Case{20008, L"resetSensor", true}}) {
        const std::size_t before = fake->calls.size();
        EXPECT_TRUE(Press(c.actionId, c.text)) << c.actionId;
        const bool started = Count(std::wstring(L"StartMethod QuillonOnline.UICtrl ") + c.text) == 1;
        EXPECT_EQ(started, c.starts) << c.actionId;
        EXPECT_EQ(model.IsMethodRunning(), c.starts) << c.actionId;
        // The toolbar's own buttons stay in the control: no method, no refresh, nothing asked.
        if (!c.starts) {
            EXPECT_EQ(
                std::vector<std::wstring>(fake->calls.begin() + static_cast<std::ptrdiff_t>(before), fake->calls.end()),
                std::vector<std::wstring>{})
                << c.actionId;
        }
    }
    EXPECT_FALSE(CloseEnabled()) << "the action area is locked while the method runs";
    // A DTM that will not run it leaves the control as it was.
    model.OnUpdateUI(5001, L"");
    fake->startAnswer = VARIANT_FALSE;
    Press(20009, L"configProtectMode");
    EXPECT_FALSE(model.IsMethodRunning());
    EXPECT_TRUE(CloseEnabled());
}

// Closing while a method runs asks the user a Yes-No question with No as its default (a default
// the DTM's dialog takes: its default buttons end at No). Yes cancels the method and the close
// request follows its end (asked at once, the frame would be refused by the control's own close
// rule); No, or a question ended without a button, keeps the control open.
TEST_F(EditModelMethodsTest, CloseWhileAMethodRunsAsksAndClosesAfterItsEnd)
{
    struct Case {
        MessageAnswer answer;
        std::size_t cancels;
        std::size_t closeRequestsAtTheEnd;
    };
    for (const Case c :
         {Case{MessageAnswer::No, 0, 0}, Case{MessageAnswer::NoButton, 0, 0}, Case{MessageAnswer::Yes, 1, 1}}) {
        SCOPED_TRACE(DialogCode(c.answer));
        fake->calls.clear();
        fake->messages.clear();
        fake->questions.clear();
        fake->questionAnswer = c.answer;
        Press(20008, L"resetSensor");
        ASSERT_TRUE(model.IsMethodRunning());
        model.OnUpdateUI(5000, L"<MethodPage><Response/></MethodPage>");
        EXPECT_TRUE(Press(400));
        EXPECT_EQ(fake->messages, std::vector<std::wstring>{kCloseText});
        EXPECT_EQ(fake->questions, std::vector<std::wstring>{L"2 4 6"}) << "a question, Yes and No, No first";
        EXPECT_EQ(Count(L"CancelMethod"), c.cancels);
        EXPECT_EQ(Count(L"CloseRequest"), 0u) << "nothing closes while the method runs";
        EXPECT_FALSE(CloseEnabled());
        EXPECT_TRUE(model.IsMethodRunning()) << "the method ends by its own end notice";

        model.OnUpdateUI(5001, L"");
        EXPECT_FALSE(model.IsMethodRunning());
        EXPECT_EQ(Count(L"CloseRequest"), c.closeRequestsAtTheEnd);
        model.OnUpdateUI(5001, L"");
        EXPECT_EQ(Count(L"CloseRequest"), c.closeRequestsAtTheEnd) << "asked once";
        if (c.answer != MessageAnswer::Yes) {
            EXPECT_TRUE(CloseEnabled()) << "the user interface is given back";
            EXPECT_TRUE(model.CanClose()) << "the control stayed open and may close now";
        }
    }
}

// A rebuild the DTM asks for while a method runs waits for the method's end.
TEST_F(EditModelMethodsTest, ARebuildWhileAMethodRunsWaitsForItsEnd)
{
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        if (running) Press(20008, L"resetSensor");
        int layouts = fake->layouts;
        model.OnUpdateUI(130, L"");
        EXPECT_EQ(fake->layouts - layouts, running ? 0 : 1) << "rebuilt at once unless a method runs";
        layouts = fake->layouts;
        model.OnUpdateUI(5001, L"");
        EXPECT_EQ(fake->layouts - layouts, running ? 1 : 0) << "replayed at the method's end";
        EXPECT_TRUE(CloseEnabled());
    }
}

TEST_F(EditModelMethodsTest, TheFramesCloseIsRefusedWhileAMethodRuns)
{
    Press(20008, L"resetSensor");
    EXPECT_FALSE(model.CanClose());
    EXPECT_EQ(fake->messages, std::vector<std::wstring>{kCloseText});
    EXPECT_EQ(Count(L"ManageEditSession 2 14 "), 0u);
    model.OnUpdateUI(5001, L"");
    EXPECT_TRUE(model.CanClose());
    EXPECT_EQ(Count(L"ManageEditSession 2 14 "), 1u);
}

TEST_F(EditModelMethodsTest, AControlThatGoesAwayCancelsItsMethod)
{
    struct Case {
        bool running;
        std::size_t cancels;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        CEditModel other;
        other.SetContext(&controller, &texts, dtm.get(), L"online-2", L"QuillonOnline.UICtrl");
        fake->calls.clear();
        if (c.running) {
            CActionEventImpl press(20008);
            press.SetActionText(L"resetSensor");
            other.OnAction(press);
        }
        other.Detach();
        EXPECT_EQ(Count(L"CancelMethod"), c.cancels) << c.running;
        EXPECT_FALSE(other.IsMethodRunning());
    }
}

}  // namespace
}  // namespace editmodelmethodstest
