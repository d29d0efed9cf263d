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

std::wstring Str(BSTR text) { return text ? std::wstring(text) : std::wstring(L"(null)"); }

// What the DTM was asked, in order, and what it answers.
struct DtmRecord {
    std::vector<std::wstring> calls;
    std::vector<std::wstring> questions;
    std::vector<std::wstring> messages;
    LONG answer = 0;
    std::wstring setAnswer;
    VARIANT_BOOL methodStarts = VARIANT_TRUE;
    VARIANT printItem{};
};

template <class Derived, class... More>
class OfflineDtmBase : public quillon::test::NullDtm<Derived, IDTMBaseServices, IParameterAccess, More...> {
public:
    DtmRecord record;

    // IDTMBaseServices
    HRESULT CloseRequest(BSTR invokeId) override
    {
        record.calls.push_back(L"close " + Str(invokeId));
        return S_OK;
    }
    HRESULT GetText(BSTR key, BSTR* text) override
    {
        *text = SysAllocString((L"#" + Str(key)).c_str());
        return S_OK;
    }
    HRESULT LockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UnlockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetVersionInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDTMInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetItem(BSTR, VARIANT*) override { return E_FAIL; }
    HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result) override
    {
        record.calls.push_back(L"item " + Str(name));
        record.printItem = value;
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT RegisterActiveXControl(BSTR, BSTR, IDtmActiveXControl*, VARIANT_BOOL, VARIANT_BOOL*) override
    {
        return E_NOTIMPL;
    }
    HRESULT UnregisterActiveXControl(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // IParameterAccess
    HRESULT GetLayoutDescription(BSTR, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetViewDataEx(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetViewData(LONG, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetParameterDescription(LONG, LONG, LONG*, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetEngineeringValue(LONG dataSet, LONG id, BSTR value, BSTR* message) override
    {
        record.calls.push_back(L"set " + std::to_wstring(dataSet) + L" " + std::to_wstring(id) + L" " + Str(value));
        *message = SysAllocString(record.setAnswer.c_str());
        return S_OK;
    }
    HRESULT RequestParameterRead(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT RequestParameterWrite(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CancelParameterReads(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CancelParameterWrites(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ManageEditSession(LONG dataSet, LONG code, BSTR, VARIANT_BOOL* answer) override
    {
        record.calls.push_back(L"session " + std::to_wstring(dataSet) + L" " + std::to_wstring(code));
        *answer = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT GetFunctionIdOfCall(BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT GetControlLayoutDescription(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
};

// A DTM with the user dialog and device methods.
class DialogDtm : public OfflineDtmBase<DialogDtm, IUserInteraction, IMethodInteraction> {
public:
    HRESULT ShowUserMessage(LONG type, BSTR, BSTR text) override
    {
        record.messages.push_back(std::to_wstring(type) + L" " + Str(text));
        return S_OK;
    }
    HRESULT ShowUserQuestion(LONG type, BSTR title, BSTR text, LONG buttons, LONG defaultAnswer, LONG* answer) override
    {
        record.questions.push_back(std::to_wstring(type) + L" " + Str(title) + L" " + Str(text) + L" " +
                                   std::to_wstring(buttons) + L" " + std::to_wstring(defaultAnswer));
        *answer = record.answer;
        return S_OK;
    }
    HRESULT StartMethod(BSTR, BSTR name, VARIANT_BOOL* started) override
    {
        record.calls.push_back(L"method " + Str(name));
        *started = record.methodStarts;
        return S_OK;
    }
    HRESULT CancelMethod(BSTR, VARIANT_BOOL* done) override
    {
        record.calls.push_back(L"cancel method");
        *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT SendMethodResponse(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// A DTM that has nobody to ask.
class SilentDtm : public OfflineDtmBase<SilentDtm> {};

class RecordingActions : public IActionArea {
public:
    std::map<int, int> enabled;
    std::vector<int> added;
    void EnableAction(int id, int enable) override { enabled[id] = enable; }
    void EnableAllActions(int enable) override
    {
        for (auto& [id, state] : enabled) state = enable;
    }
    bool AddAction(int, const std::wstring&, int, const RECT&) override { return false; }
    bool AddActionAutoSize(int id, const std::wstring&, int, bool) override
    {
        if (enabled.contains(id)) return false;
        added.push_back(id);
        enabled[id] = 1;
        return true;
    }
    bool RemoveAction(int id) override { return enabled.erase(id) > 0; }
    bool SetBitmapFile(const std::wstring&) override { return false; }
    bool SetTitleText(const std::wstring&, const LOGFONTW&, COLORREF) override { return false; }
    void RemoveAllActions() override { enabled.clear(); }
    bool SetActionText(int, const std::wstring&) override { return false; }
    void ShowHelpButton(bool) override {}
};

class RecordingToolbar : public IToolbarArea {
public:
    std::map<int, bool> enabled;
    std::vector<std::wstring> buttons;
    bool AddIconButton(int id, HICON, int kind, const std::wstring& text) override
    {
        buttons.push_back(std::to_wstring(id) + L" " + std::to_wstring(kind) + L" " + text);
        enabled[id] = true;
        return true;
    }
    bool AddResourceButton(int, int, int, const std::wstring&) override { return false; }
    bool AddFileButton(int, const std::wstring&, int, const std::wstring&) override { return false; }
    void RemoveButton(int id) override { enabled.erase(id); }
    void EnableButton(int id, bool enable) override { enabled[id] = enable; }
    void AddSeparator() override {}
    bool GetTooltipText(int, NMTTDISPINFOW*) override { return false; }
};

class RecordingNavigation : public INavigationArea {
public:
    int overallState = 0;
    int iconMode = 0;
    std::vector<std::pair<int, int>> stateIcons;
    void ExpandAll() override {}
    void CollapseAll() override {}
    void SetIconMode(int mode) override { iconMode = mode; }
    void RefreshItemState(int) override {}
    void Clear() override {}
    bool DeleteItem(HTREEITEM) override { return false; }
    TreeItemInfo* AddEntry(int, const std::wstring&, HTREEITEM, HTREEITEM) override { return nullptr; }
    void DeleteChildren(HTREEITEM) override {}
    TreeItemInfo* FindEntryByTag(const std::wstring&) override { return nullptr; }
    HTREEITEM FindItem(int) override { return nullptr; }
    TreeItemInfo* GetEntry(HTREEITEM) override { return nullptr; }
    bool SelectView(int) override { return false; }
    int GetOverallState() override { return overallState; }
    void UpdateViewStates(const std::wstring&) override {}
    void LoadDefaultIcons() override {}
    void AddStateIcon(int state, int icon) override { stateIcons.emplace_back(state, icon); }
    void SetPopupHandler(std::unique_ptr<CPopupHandler>) override {}
    void Enable(bool) override {}
    HWND GetWindow() const override { return nullptr; }
};

class RecordingStatus : public IStatusArea {
public:
    std::vector<int> dataTargets;
    bool directMode = false;
    void SetFreeText(const std::wstring&) override {}
    void SetConnectionState(int) override {}
    void SetDataSetState(int) override {}
    void SetDataTarget(int code) override { dataTargets.push_back(code); }
    void SetDiagnosticStatus(int) override {}
    void EnableDiagnosticClick(bool) override {}
    void SetCommunicating(bool) override {}
    void Ignore(int) override {}
    void SetDirectMode(bool on) override { directMode = on; }
    void SetValueState(int) override {}
    void SetUserLevel(int) override {}
    void ShowProgress(bool) override {}
    void HideDataSetState() override {}
    void SetProgressRange(int, int) override {}
    int SetProgressPos(int) override { return 0; }
    int OffsetProgressPos(int) override { return 0; }
    int SetProgressStep(int) override { return 0; }
};

// The controller with recording areas in place of the windows.
class AreasController : public CUIController {
public:
    RecordingActions actions;
    RecordingToolbar toolbar;
    RecordingNavigation navigation;
    RecordingStatus status;
    std::vector<int> removedViews;
    IActionArea* GetActionArea() const override { return const_cast<RecordingActions*>(&actions); }
    IToolbarArea* GetToolbarArea() const override { return const_cast<RecordingToolbar*>(&toolbar); }
    INavigationArea* GetNavigationArea() const override { return const_cast<RecordingNavigation*>(&navigation); }
    IStatusArea* GetStatusArea() const override { return const_cast<RecordingStatus*>(&status); }
    IIdentificationArea* GetIdentificationArea() const override { return nullptr; }
    void RemoveView(int viewId) override { removedViews.push_back(viewId); }
};

template <class Dtm>
struct Bound {
    ComPtr<Dtm> dtm{new Dtm()};
    AreasController controller;
    COfflineEditModel model;
    DtmRecord& record = dtm->record;
    explicit Bound(const std::wstring& userLevel = L"maintenance", bool locked = true)
    {
        controller.SetDataSetLocked(locked);
        ComPtr<IDtm> asDtm;
        dtm.As(asDtm);
        model.SetUserLevel(userLevel);
        model.SetContext(&controller, nullptr, asDtm.get(), L"offline-7", L"QuillonOffline.UICtrl");
        controller.SetEditModel(&model);
        model.Init();
        record.calls.clear();
    }
    ~Bound() { controller.SetEditModel(nullptr); }
    bool Action(int id, const std::wstring& text = L"")
    {
        CActionEventImpl event(id);
        event.SetActionText(text);
        return model.OnUIEvent(event);
    }
    int Enabled(int id) { return controller.actions.enabled[id]; }
};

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
            bound.model.OnUpdateUI(start, L"");
            EXPECT_TRUE(bound.model.IsTransferRunning());
            bound.model.OnUpdateUI(131, L"<ApplicationViews/>");
            bound.model.OnUpdateUI(130, L"");  // dropped: the end rebuilds anyway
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
TEST(OfflineEditModel, CloseQuestionsOfEachState)
{
    const std::wstring valid = L"2 OFFLINEUI_MSGBOX_TITLE OFFLINE_UI_CLOSE_WITH_VALID_MODIFICATIONS 5 6";
    const std::wstring invalid = L"2 OFFLINEUI_MSGBOX_TITLE OFFLINE_UI_CLOSE_WITH_INVALID_AND_VALID_MODIFICATIONS 2 4";
    struct Case {
        int state;
        bool dialog;
        LONG answer;
        bool closes;
        std::vector<std::wstring> calls;
        std::wstring question;
    };
    const Case cases[] = {
        {0, true, 0, true, {L"session 1 3"}, L""},
        {4, true, 0, true, {L"session 1 3"}, L""},
        {3, true, 6, true, {L"session 1 2"}, valid},
        {3, true, 7, true, {L"session 1 3"}, valid},
        {3, true, 4, false, {}, valid},
        {3, true, 5, false, {}, valid},
        {3, true, 0, false, {}, valid},
        {3, false, 0, true, {L"session 1 3"}, L""},
        {7, true, 4, true, {L"session 1 3"}, invalid},
        {7, true, 5, false, {}, invalid},
        {7, true, 0, false, {}, invalid},
        {7, false, 0, true, {L"session 1 3"}, L""},
    };
    for (const Case& c : cases) {
        const std::wstring name =
            std::to_wstring(c.state) + (c.dialog ? L" dialog " : L" silent ") + std::to_wstring(c.answer);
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
    bound.record.answer = 6;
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
}  // namespace
}  // namespace offlineeditmodeltest
