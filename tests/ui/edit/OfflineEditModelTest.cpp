// The offline edit model against a DTM that records what it is asked and answers as told, and
// areas that record what they are told: button states, the close questions of each state, the
// buttons' work on the working copy, transfers, entered values, printing and view pruning.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "platform/base/Utf8.h"
#include "platform/com/ComError.h"
#include "tests/support/NullDtm.h"
#include "tests/ui/edit/OfflineModelDoubles.h"
#include "ui/controls/Choice.h"
#include "ui/edit/OfflineEditModel.h"
#include "ui/shell/IActionArea.h"
#include "ui/shell/INavigationArea.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IToolbarArea.h"
#include "ui/shell/PopupHandler.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"

namespace offlineeditmodeltest {
namespace {

using namespace offlinemodeltest;

TEST(OfflineEditModel, InitMakesTheButtonsWithOkAndApplyOffAndTheStateIcons)
{
    Bound<DialogDtm> bound;
    EXPECT_EQ(bound.model.GetDataSetId(), 1);
    EXPECT_EQ(bound.controller.actions.added, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(bound.controller.toolbar.buttons, std::vector<std::wstring>{L"11 2 TOOLBAR_PRINT_UI"});
    EXPECT_EQ(bound.controller.navigation.iconMode, 1);
    EXPECT_EQ(bound.controller.navigation.stateIcons, (std::vector<std::pair<int, int>>{{7, 30}}));
    EXPECT_EQ(bound.Enabled(100), 0);
    EXPECT_EQ(bound.Enabled(300), 0);
    EXPECT_EQ(bound.Enabled(200), 1);
}

// The status area names the data set as the target, locked when another user holds it; the
// offline control never works in direct mode.
TEST(OfflineEditModel, TheDataTargetSaysWhetherThisControlHoldsTheDataSet)
{
    for (const bool locked : {true, false}) {
        Bound<DialogDtm> bound(L"maintenance", locked);
        EXPECT_EQ(bound.controller.status.dataTargets, std::vector<int>{locked ? 0 : 1}) << locked;
        EXPECT_FALSE(bound.controller.status.directMode);
    }
}

TEST(OfflineEditModel, InitOnADtmWithoutParameterAccessMakesOnlyThePrintButton)
{
    class BareDtm : public quillon::test::NullDtm<BareDtm> {};
    ComPtr<IDtm> bare{new BareDtm()};
    AreasController controller;
    COfflineEditModel model;
    model.SetContext(&controller, nullptr, bare.get(), L"offline-7", L"QuillonOffline.UICtrl");
    controller.SetEditModel(&model);
    model.Init();
    EXPECT_TRUE(controller.actions.added.empty());
    EXPECT_EQ(controller.toolbar.buttons.size(), 1u);
    EXPECT_EQ(controller.navigation.iconMode, 0);
    EXPECT_TRUE(model.CanClose()) << "nothing to commit or discard";
    controller.SetEditModel(nullptr);
}

TEST(OfflineEditModel, OkAndApplyFollowTheDataSetStateTheUserLevelAndTransfers)
{
    struct Case {
        int state;
        const wchar_t* userLevel;
        int transferNotice;  // 0: none
        int okAndApply;
        int cancel;
        bool print;
    };
    const Case cases[] = {
        {0, L"maintenance", 0, 0, 1, true},    {3, L"maintenance", 0, 1, 1, true},
        {7, L"maintenance", 0, 0, 1, true},    {4, L"maintenance", 0, 0, 1, true},
        {3, L"observer", 0, 0, 1, true},       {3, L"maintenance", 500, 0, 0, false},
        {3, L"maintenance", 501, 0, 0, false}, {0, L"observer", 501, 0, 0, false},
    };
    for (const Case& c : cases) {
        Bound<DialogDtm> bound(c.userLevel);
        bound.controller.navigation.overallState = c.state;
        if (c.transferNotice) bound.model.OnUpdateUI(c.transferNotice, L"");
        bound.model.OnViewStateChanged(0);
        const std::wstring name =
            std::to_wstring(c.state) + L" " + c.userLevel + L" " + std::to_wstring(c.transferNotice);
        EXPECT_EQ(bound.Enabled(100), c.okAndApply) << name;
        EXPECT_EQ(bound.Enabled(300), c.okAndApply) << name;
        EXPECT_EQ(bound.Enabled(200), c.cancel) << name;
        EXPECT_EQ(bound.controller.toolbar.enabled[11], c.print) << name;
    }
}

TEST(OfflineEditModel, AnObserverSetLaterTurnsOkAndApplyOff)
{
    Bound<DialogDtm> bound;
    bound.controller.navigation.overallState = 3;
    bound.model.OnViewStateChanged(0);
    ASSERT_EQ(bound.Enabled(100), 1);
    bound.model.SetUserLevel(L"observer");
    EXPECT_EQ(bound.Enabled(100), 0);
    EXPECT_EQ(bound.Enabled(300), 0);
}

TEST(OfflineEditModel, TransferNoticesHoldEveryButtonUntilTheEnd)
{
    for (const int start : {500, 501}) {
        for (const int end : {502, 503}) {
            Bound<DialogDtm> bound;
            bound.controller.navigation.overallState = 3;
            // Each rebuild names the data target anew.
            const std::vector<int>& rebuilds = bound.controller.status.dataTargets;
            std::size_t before = rebuilds.size();
            bound.model.OnUpdateUI(130, L"");
            EXPECT_EQ(rebuilds.size(), before + 1) << "outside a transfer 130 rebuilds";
            bound.model.OnUpdateUI(start, L"");
            EXPECT_TRUE(bound.model.IsTransferRunning());
            bound.model.OnUpdateUI(131, L"<ApplicationViews/>");
            before = rebuilds.size();
            bound.model.OnUpdateUI(130, L"");
            EXPECT_EQ(rebuilds.size(), before) << start << ": 130 is dropped, the end rebuilds anyway";
            EXPECT_EQ(bound.Enabled(200), 0) << start;
            EXPECT_FALSE(bound.controller.toolbar.enabled[11]) << start;
            try {
                bound.model.OnUpdateUI(end, L"");
            } catch (const _com_error&) {
                // This DTM has no view layouts: the view is not shown again after a download,
                // and the notification intake takes the error.
            }
            EXPECT_FALSE(bound.model.IsTransferRunning());
            EXPECT_EQ(bound.Enabled(200), 1) << end;
            EXPECT_EQ(bound.Enabled(100), 1) << end;
            EXPECT_TRUE(bound.controller.toolbar.enabled[11]) << end;
        }
    }
}

// The close questions of every data-set state, with and without the DTM's dialog, and each
// answer: what the user is asked, whether the control closes, and how the working copy ends.
struct CloseCase {
    int state;
    bool dialog;
    MessageAnswer answer;
    bool closes;
    std::vector<std::wstring> calls;
    std::wstring question;
};

const std::wstring kValidQuestion = L"2 OFFLINEUI_MSGBOX_TITLE OFFLINE_UI_CLOSE_WITH_VALID_MODIFICATIONS 5 6";
const std::wstring kInvalidQuestion =
    L"2 OFFLINEUI_MSGBOX_TITLE OFFLINE_UI_CLOSE_WITH_INVALID_AND_VALID_MODIFICATIONS 2 4";

void CheckClose(const CloseCase& c)
{
    const std::wstring name =
        std::to_wstring(c.state) + (c.dialog ? L" dialog " : L" silent ") + std::to_wstring(DialogCode(c.answer));
    const auto check = [&](auto& bound) {
        bound.record.answer = c.answer;
        bound.controller.navigation.overallState = c.state;
        bound.controller.actions.enabled[200] = 0;
        EXPECT_EQ(bound.model.CanClose(), c.closes) << name;
        EXPECT_EQ(bound.record.calls, c.calls) << name;
        EXPECT_EQ(bound.record.questions,
                  c.question.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.question})
            << name;
        EXPECT_EQ(bound.Enabled(200), c.closes ? 0 : 1) << name << ": a refused close offers Cancel again";
    };
    if (c.dialog) {
        Bound<DialogDtm> bound;
        check(bound);
    } else {
        Bound<SilentDtm> bound;
        check(bound);
    }
}

TEST(OfflineEditModel, CloseQuestionsOfEachState)
{
    const CloseCase cases[] = {
        {0, true, MessageAnswer::NoButton, true, {L"session 1 3"}, L""},
        {4, true, MessageAnswer::NoButton, true, {L"session 1 3"}, L""},
        {3, true, MessageAnswer::Yes, true, {L"session 1 2"}, kValidQuestion},
        {3, true, MessageAnswer::No, true, {L"session 1 3"}, kValidQuestion},
        {3, true, MessageAnswer::Ok, false, {}, kValidQuestion},
        {3, true, MessageAnswer::Cancel, false, {}, kValidQuestion},
        {3, true, MessageAnswer::NoButton, false, {}, kValidQuestion},
        {3, false, MessageAnswer::NoButton, true, {L"session 1 3"}, L""},
        {7, true, MessageAnswer::Ok, true, {L"session 1 3"}, kInvalidQuestion},
        {7, true, MessageAnswer::Cancel, false, {}, kInvalidQuestion},
    };
    for (const CloseCase& c : cases) CheckClose(c);
}

// Invalid and valid modifications with nobody to ask: the control closes and discards them, as
// it does valid ones, so that no working copy with invalid values stays behind in the DTM.
TEST(OfflineEditModel, WithoutADialogInvalidModificationsAreDiscardedOnClose)
{
    CheckClose({7, false, MessageAnswer::NoButton, true, {L"session 1 3"}, L""});
}

// The buttons' work on the working copy: OK commits and asks to close, Apply commits, Cancel
// discards and asks to close; a running method keeps OK and Apply from committing.
TEST(OfflineEditModel, ButtonsCommitOrDiscardTheWorkingCopy)
{
    struct Case {
        const wchar_t* name;
        bool methodRunning;
        int action;
        std::vector<std::wstring> calls;
        std::vector<std::wstring> messages;
        bool closeConfirmed;
    };
    const Case cases[] = {
        {L"OK", false, 100, {L"session 1 2", L"close offline-7"}, {}, false},
        {L"Apply", false, 300, {L"session 1 2"}, {}, false},
        {L"Cancel", false, 200, {L"session 1 3", L"close offline-7"}, {}, true},
        {L"OK during a method", true, 100, {}, {L"1 OFFLINEUI_CANNOT_APPLY_CLOSE_UI"}, false},
        {L"Apply during a method", true, 300, {}, {L"1 OFFLINEUI_CANNOT_APPLY_DATA"}, false},
        {L"Cancel during a method", true, 200, {L"session 1 3", L"close offline-7"}, {}, true},
    };
    for (const Case& c : cases) {
        Bound<DialogDtm> bound;
        if (c.methodRunning) {
            EXPECT_TRUE(bound.Action(42, L"zero_trim"));
            EXPECT_TRUE(bound.model.IsMethodRunning());
            bound.record.calls.clear();
        }
        EXPECT_TRUE(bound.Action(c.action)) << c.name;
        EXPECT_EQ(bound.record.calls, c.calls) << c.name;
        EXPECT_EQ(bound.record.messages, c.messages) << c.name;
        EXPECT_EQ(bound.model.IsCloseConfirmed(), c.closeConfirmed) << c.name;
    }
}

TEST(OfflineEditModel, AfterCancelTheCloseAsksNothingAndEndsTheWorkingCopy)
{
    for (const int state : {0, 3, 7}) {
        Bound<DialogDtm> bound;
        bound.controller.navigation.overallState = state;
        bound.Action(200);
        bound.record.calls.clear();
        EXPECT_TRUE(bound.model.CanClose()) << state;
        EXPECT_TRUE(bound.record.questions.empty()) << state;
        EXPECT_EQ(bound.record.calls, std::vector<std::wstring>{L"session 1 3"}) << state;
    }
}

TEST(OfflineEditModel, ClosingDuringAMethodIsRefusedWithAMessage)
{
    Bound<DialogDtm> bound;
    bound.Action(42, L"zero_trim");
    bound.record.calls.clear();
    EXPECT_FALSE(bound.model.CanClose());
    EXPECT_EQ(bound.record.messages, std::vector<std::wstring>{L"1 OFFLINEUI_CANNOT_CLOSE_UI"});
    EXPECT_TRUE(bound.record.calls.empty());
    bound.model.OnUpdateUI(5001, L"");
    EXPECT_TRUE(bound.model.CanClose());
}

// A language change re-makes the three buttons with the new language's texts; other notices of
// the DTM's information leave them.
TEST(OfflineEditModel, ALanguageChangeRemakesTheButtons)
{
    const std::pair<std::wstring, std::size_t> rows[] = {
        {L"<DTMInfo languageChanged='1'/>", 6},
        {L"<DTMInfo languageChanged='0'/>", 3},
        {L"<DTMInfo state='Online'/>", 3},
        {L"not a document", 3},
    };
    for (const auto& [notice, added] : rows) {
        Bound<DialogDtm> bound;
        bound.model.OnUpdateUI(1, notice);
        EXPECT_EQ(bound.controller.actions.added.size(), added) << WideToUtf8(notice);
        EXPECT_EQ(bound.Enabled(100), 0) << WideToUtf8(notice);
    }
}

// A close refused for a running method forgets an earlier Cancel: the next close asks again.
TEST(OfflineEditModel, ARefusedCloseForgetsTheCancel)
{
    Bound<DialogDtm> bound;
    bound.Action(42, L"zero_trim");
    bound.Action(200);
    EXPECT_TRUE(bound.model.IsCloseConfirmed());
    EXPECT_FALSE(bound.model.CanClose());
    EXPECT_FALSE(bound.model.IsCloseConfirmed());
    bound.model.OnUpdateUI(5001, L"");
    bound.controller.navigation.overallState = 3;
    bound.record.answer = MessageAnswer::Yes;
    EXPECT_TRUE(bound.model.CanClose());
    EXPECT_EQ(bound.record.questions.size(), 1u);
}

TEST(OfflineEditModel, PrintSetsThePrintRequestItemToTheOfflinePrint)
{
    Bound<DialogDtm> bound;
    CActionEventImpl event(11);
    event.SetButtonState(0);
    EXPECT_TRUE(bound.model.OnUIEvent(event));
    EXPECT_EQ(bound.record.calls, std::vector<std::wstring>{L"item PrintRequest"});
    EXPECT_EQ(bound.record.printItem.vt, VT_INT);
    EXPECT_EQ(bound.record.printItem.intVal, 2);
    EXPECT_EQ(event.GetButtonState(), 2);
}

// Every kind of entered value goes into the offline data set by its tag; a tag that is no
// unsigned decimal number, an invalid entry or an empty choice sets nothing.
TEST(OfflineEditModel, EnteredValuesGoIntoTheWorkingCopy)
{
    struct Case {
        const wchar_t* name;
        std::function<bool(COfflineEditModel&)> raise;
        std::vector<std::wstring> calls;
    };
    const auto text = [](std::wstring tag, std::wstring value, bool valid) {
        return [=](COfflineEditModel& m) {
            CTextDataSetEventImpl e({1, 7, tag}, value, valid, true);
            return m.OnTextDataSet(e);
        };
    };
    const auto bits = [](std::wstring tag, unsigned long value) {
        return [=](COfflineEditModel& m) {
            CBitEnumSetEventImpl e({1, 7, tag}, value, true, false);
            return m.OnBitEnumSet(e);
        };
    };
    const auto combo = [](std::wstring tag, CChoice choice) {
        return [=](COfflineEditModel& m) {
            CComboBoxSetEventImpl e({1, 7, tag}, 0, choice, false);
            return m.OnComboBoxSet(e);
        };
    };
    const auto option = [](std::wstring tag, CChoice choice) {
        return [=](COfflineEditModel& m) {
            COptionSetEventImpl e({1, 7, tag}, choice, false);
            return m.OnOptionSet(e);
        };
    };
    const auto generic = [](std::wstring tag, std::wstring value, bool valid) {
        return [=](COfflineEditModel& m) {
            CGenericSetEventImpl e({1, 7, tag}, value, valid, false);
            return m.OnGenericSet(e);
        };
    };
    const Case cases[] = {
        {L"text", text(L"42", L"Tank 3", true), {L"set 1 42 Tank 3"}},
        {L"invalid text", text(L"42", L"Tank 3", false), {}},
        {L"signed tag", text(L"-42", L"Tank 3", true), {}},
        {L"tag with a letter", text(L"4x", L"Tank 3", true), {}},
        {L"generic", generic(L"9", L"1.5", true), {L"set 1 9 1.5"}},
        {L"invalid generic", generic(L"9", L"1.5", false), {}},
        {L"bits", bits(L"4", 5), {L"set 1 4 5"}},
        {L"highest bit", bits(L"4", 0x80000000UL), {L"set 1 4 2147483648"}},
        {L"all bits", bits(L"4", 0xFFFFFFFFUL), {L"set 1 4 4294967295"}},
        {L"combo", combo(L"12", CChoice(L"Methane", L"3")), {L"set 1 12 3"}},
        {L"empty combo", combo(L"12", CChoice(true)), {}},
        {L"option", option(L"13", CChoice(L"On", L"1")), {L"set 1 13 1"}},
        {L"empty option", option(L"13", CChoice(true)), {}},
    };
    for (const Case& c : cases) {
        Bound<DialogDtm> bound;
        EXPECT_TRUE(c.raise(bound.model)) << c.name;
        EXPECT_EQ(bound.record.calls, c.calls) << c.name;
    }
}

TEST(OfflineEditModel, ARefusedValueShowsTheDtmsMessage)
{
    Bound<DialogDtm> bound;
    bound.record.setAnswer = L"Out of range";
    CTextDataSetEventImpl event({1, 7, L"42"}, L"999", true, false);
    EXPECT_TRUE(bound.model.OnUIEvent(event));
    EXPECT_EQ(event.GetEditError(), L"Out of range");
}

TEST(OfflineEditModel, TheSeventhViewLeavesTheFiveMostRecent)
{
    Bound<DialogDtm> bound;
    for (int view = 1; view <= 6; ++view) {
        CViewActivatedEventImpl event(view);
        bound.model.OnUIEvent(event);
    }
    EXPECT_TRUE(bound.controller.removedViews.empty());
    CViewActivatedEventImpl again(3);  // a view shown before counts once
    bound.model.OnUIEvent(again);
    EXPECT_TRUE(bound.controller.removedViews.empty());
    CViewActivatedEventImpl seventh(7);
    bound.model.OnUIEvent(seventh);
    EXPECT_EQ(bound.controller.removedViews, (std::vector<int>{1, 2}));
    EXPECT_EQ(bound.model.GetRecentViews(), (std::deque<int>{7, 3, 6, 5, 4}));
    EXPECT_EQ(bound.model.GetPreviousViewId(), 3);
    EXPECT_EQ(bound.model.GetCurrentViewId(), 7);
}

TEST(OfflineEditModel, DetachCancelsARunningMethodAndTheSession)
{
    Bound<DialogDtm> bound;
    bound.Action(42, L"zero_trim");
    bound.record.calls.clear();
    bound.model.Detach();
    EXPECT_EQ(bound.record.calls, (std::vector<std::wstring>{L"cancel method", L"session 1 1"}));
}
// A typed text the field's check refused, or the DTM refused, is said as the control is asked to
// close, once, with the value and why; a text taken later for the same parameter leaves nothing to
// say. The close's own rules follow as before.
TEST(OfflineEditModel, ATypedValueNotTakenIsSaidAtTheClose)
{
    struct Case {
        const wchar_t* name;
        std::vector<std::pair<std::wstring, bool>> typed;  // each text and whether its field took it
        std::wstring refusal;                              // the DTM's answer to a value it is given
        std::vector<std::wstring> messages;
    };
    const std::wstring notApplied = L"0 The value \"1e\" entered for \"42\" was not applied.\n";
    const Case cases[] = {
        {L"refused by the field", {{L"1e", false}}, L"", {notApplied + L"It is not valid."}},
        {L"refused by the DTM", {{L"1e", true}}, L"Too high", {notApplied + L"Too high"}},
        {L"taken later", {{L"1e", false}, {L"12", true}}, L"", {}},
        {L"taken", {{L"12", true}}, L"", {}},
    };
    for (const Case& c : cases) {
        Bound<DialogDtm> bound;
        bound.record.setAnswer = c.refusal;
        for (const auto& [text, valid] : c.typed) {
            CTextDataSetEventImpl event({1, 7, L"42"}, text, valid, false);
            bound.model.OnUIEvent(event);
        }
        bound.record.calls.clear();
        EXPECT_TRUE(bound.model.CanClose()) << WideToUtf8(c.name);
        EXPECT_EQ(bound.record.messages, c.messages) << WideToUtf8(c.name);
        EXPECT_EQ(bound.record.calls, std::vector<std::wstring>{L"session 1 3"}) << WideToUtf8(c.name);
        bound.record.messages.clear();
        bound.model.CanClose();
        EXPECT_TRUE(bound.record.messages.empty()) << WideToUtf8(c.name) << ": said once";
    }
}
}  // namespace
}  // namespace offlineeditmodeltest
