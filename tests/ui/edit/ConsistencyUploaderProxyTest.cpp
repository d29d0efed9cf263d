// The online consistency-upload proxy against recording areas and a recording edit model: what
// each of the DTM's notices shows, which rebuilds it keeps for the end, and which view the end
// selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TreeView.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "tests/ui/shell/ShellTestDoubles.h"
#include "ui/edit/ConsistencyUploaderProxy.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/INavigationArea.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/UIController.h"

namespace consistencyproxytest {
namespace {

using Log = std::vector<std::wstring>;

// Writes the calls the tests care about as short lines into a log it doesn't own. The navigation,
// model and controller doubles write to the same log, so one sequence shows the order of calls
// across all of them. The setters with empty bodies leave no line, so a call to one of them can't
// make a log comparison fail.
class RecordingStatus : public IStatusArea {
public:
    explicit RecordingStatus(Log& log) : log_(log) {}
    void SetFreeText(const std::wstring& text) override { log_.push_back(L"text " + text); }
    void ShowProgress(bool show) override { log_.push_back(show ? L"bar shown" : L"bar hidden"); }
    void SetProgressRange(int minimum, int maximum) override
    {
        log_.push_back(L"range " + std::to_wstring(minimum) + L"-" + std::to_wstring(maximum));
    }
    // The returned 0 is fixed, not the previous position, so only the logged line tells where the
    // bar was put.
    int SetProgressPos(int position) override
    {
        log_.push_back(L"at " + std::to_wstring(position));
        return 0;
    }
    void SetConnectionState(int) override {}
    void SetDataSetState(int) override {}
    void SetDataTarget(int) override {}
    void SetDiagnosticStatus(int) override {}
    void EnableDiagnosticClick(bool) override {}
    void SetCommunicating(bool) override {}
    void Ignore(int) override {}
    void SetDirectMode(bool) override {}
    void SetValueState(int) override {}
    void SetUserLevel(int) override {}
    void HideDataSetState() override {}
    int OffsetProgressPos(int) override { return 0; }
    int SetProgressStep(int) override { return 0; }

private:
    Log& log_;
};

// A navigation area over a real tree window whose first item shows view 7.
class RecordingNavigation : public INavigationArea {
public:
    explicit RecordingNavigation(Log& log) : log_(log)
    {
        // A real tree window is needed because the items are real handles kept by the control. It
        // is a popup without WS_VISIBLE, so nothing appears on screen during the tests.
        tree_ = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        // Zero initialisation leaves hParent null, which makes the item a top-level one, and so
        // the tree's first.
        TVINSERTSTRUCTW insert{};
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        // pszText is a pointer to non-const text, so the label lives in a local array instead of a
        // literal. The tree copies the text during the insert, so the array may go out of scope
        // afterwards.
        wchar_t label[] = L"Root";
        insert.item.pszText = label;
        // The handle the tree returns is kept as the key by which GetEntry recognises the item.
        root_.item =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        root_.viewId = 7;
    }
    // The window belongs to this object and must be destroyed on the thread that created it, so
    // each double has to be created and dropped on the same thread.
    ~RecordingNavigation() override { DestroyWindow(tree_); }
    void Enable(bool enable) override { log_.push_back(enable ? L"tree on" : L"tree off"); }
    // Succeeds for whatever id it is given and leaves the tree's selection alone. The log line is
    // the only trace of the request.
    bool SelectView(int viewId) override
    {
        log_.push_back(L"select " + std::to_wstring(viewId));
        return true;
    }
    HWND GetWindow() const override { return tree_; }
    // Pairs with GetWindow: a caller can take the first item from the real tree and turn it into
    // view id 7 here. The pointer refers to a member, so it is valid only as long as this object
    // lives.
    TreeItemInfo* GetEntry(HTREEITEM item) override { return item == root_.item ? &root_ : nullptr; }
    void ExpandAll() override {}
    void CollapseAll() override {}
    void SetIconMode(int) override {}
    void RefreshItemState(int) override {}
    void Clear() override {}
    bool DeleteItem(HTREEITEM) override { return false; }
    TreeItemInfo* AddEntry(int, const std::wstring&, HTREEITEM, HTREEITEM) override { return nullptr; }
    void DeleteChildren(HTREEITEM) override {}
    TreeItemInfo* FindEntryByTag(const std::wstring&) override { return nullptr; }
    HTREEITEM FindItem(int) override { return nullptr; }
    int GetOverallState() override { return 0; }
    void UpdateViewStates(const std::wstring&) override {}
    void LoadDefaultIcons() override {}
    void AddStateIcon(int, int) override {}
    void SetPopupHandler(std::unique_ptr<CPopupHandler>) override {}

private:
    Log& log_;
    HWND tree_ = nullptr;
    TreeItemInfo root_;
};

// Stands in for the edit model the proxy reports back to. Its log lines show when the end of the
// work reaches the model and whether a rebuild or a reload follows.
class RecordingModel : public CEditModelBase2 {
public:
    explicit RecordingModel(Log& log) : log_(log) {}
    void Init() override {}
    void EnableToolbarActions(bool enabled) override { log_.push_back(enabled ? L"actions on" : L"actions off"); }
    void OnConsistencyUploadFinished() override { log_.push_back(L"finished"); }
    void RebuildUserInterface() override { log_.push_back(L"rebuild"); }
    void ReloadLayout() override { log_.push_back(L"reload"); }
    bool IsMethodRunning() const override { return methodRunning; }
    // Public so that a test can claim a running method before it sends a notice; it starts as
    // false.
    bool methodRunning = false;

private:
    Log& log_;
};

// Hands the proxy the recording areas and the views a test has registered, in place of a real
// shell.
class Controller : public CUIController {
public:
    Controller(IStatusArea& status, INavigationArea& navigation, Log& log)
        : status_(status), navigation_(navigation), log_(log)
    {
    }
    IStatusArea* GetStatusArea() const override { return &status_; }
    INavigationArea* GetNavigationArea() const override { return &navigation_; }
    // Null for an id that isn't in the map, which is how a test makes a remembered view disappear.
    // The map keeps ownership of the views it returns.
    IApplicationView* GetView(int viewId) const override
    {
        const auto it = views.find(viewId);
        return it == views.end() ? nullptr : it->second.get();
    }
    void HideToolbarArea(bool hide) override { log_.push_back(hide ? L"toolbar hidden" : L"toolbar shown"); }
    std::map<int, std::unique_ptr<uishelltest::CountingView>> views;

private:
    IStatusArea& status_;
    INavigationArea& navigation_;
    Log& log_;
};

// Returns the key itself as the text, so the expected logs and messages name the text that was
// requested and don't depend on any language.
class KeyTexts : public ITextResource {
public:
    std::wstring GetTextByName(const std::wstring& key) override { return key; }
    std::wstring GetTextById(unsigned long id) override { return L"UI_TEXT_" + std::to_wstring(id); }
};

// One complete set of doubles around a proxy, built anew for each case. The member order matters:
// the log comes first because the doubles hold references to it, and the proxy comes last, so it
// is destroyed while the model, controller, texts and DTM still exist.
struct Proxy {
    Log log;
    RecordingStatus status{log};
    RecordingNavigation navigation{log};
    RecordingModel model{log};
    Controller controller{status, navigation, log};
    KeyTexts texts;
    ComPtr<uishelltest::FakeControlDtm> dtm = uishelltest::MakeFakeDtm();
    CConsistencyUploaderProxy proxy{model};
    Proxy()
    {
        // This interface pointer is released when the constructor ends; the member dtm keeps the
        // fake alive for the proxy.
        ComPtr<IDtm> asDtm;
        dtm.As(asDtm);
        proxy.Init(&controller, asDtm.get(), &texts, L"QuillonOnline.UICtrl");
        // View 3 both exists and is the one to return to, so a restore logs "select 3" unless a
        // test changes either of them.
        controller.views[3] = std::make_unique<uishelltest::CountingView>(3);
        proxy.SetReturnViewId(3);
    }
};

// One notice as handed to OnUpdateUI: its id and its accompanying text.
struct Step {
    int id;
    std::wstring text;
};

// The steps run in order on one proxy. The log covers all of them, while taken is the result of
// the last step alone and state is read after it.
struct Case {
    const char* name;
    std::vector<Step> steps;
    Log log;
    bool taken;
    int state;
};

TEST(ConsistencyUploaderProxy, NoticesShowTheWorkAndRestoreTheUserInterface)
{
    // The tail shared by the cases that finish: the model is told first, then the remembered view
    // is selected.
    const Log restored{L"finished", L"select 3"};
    // Joins two logs. The first is taken by value, so appending to it leaves shared pieces such as
    // restored unchanged.
    auto with = [](Log first, const Log& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    // The position of "tree on" is part of what is checked. Notice 142 gives the tree back before
    // the restore, notice 151 after it. With 999 "upload" beforehand, 151 "1" logs no "tree on" at
    // all, while 151 "2" still does. Notices 120 and 130 are refused when idle, but after 999 they
    // are held until 142: 130 followed by 120 ends in a single "rebuild" and no "reload".
    const Case cases[] = {
        {"start signal", {{999, L""}}, {L"text ONLINE_CONSISTENCY_LOADING"}, true, 1},
        {"second start signal changes nothing",
         {{999, L""}, {140, L"5"}, {999, L""}},
         {L"text ONLINE_CONSISTENCY_LOADING", L"at 5", L"text ONLINE_CONSISTENCY_INPROGRESS"},
         true,
         2},
        {"upload started",
         {{141, L""}},
         {L"actions off", L"tree off", L"bar shown", L"range 0-100", L"at 0", L"text ONLINE_CONSISTENCY_START"},
         true,
         1},
        {"progress", {{140, L"42"}}, {L"at 42", L"text ONLINE_CONSISTENCY_INPROGRESS"}, true, 2},
        {"upload succeeded",
         {{142, L"success"}},
         with({L"actions on", L"text ONLINE_CONSISTENCY_SUCCESS", L"bar hidden", L"tree on"}, restored),
         true,
         0},
        {"upload ended otherwise",
         {{142, L"canceled"}},
         with({L"actions on", L"bar hidden", L"tree on"}, restored),
         true,
         0},
        {"identity check started",
         {{150, L""}},
         {L"actions off", L"tree off", L"bar shown", L"at 0", L"text ONLINE_CHECKING_IDENTITY_START"},
         true,
         2},
        {"identity check ended",
         {{151, L"1"}},
         with(with({L"actions on", L"toolbar shown", L"at 100", L"text ONLINE_CHECKING_IDENTITY_END", L"bar hidden"},
                   restored),
              {L"tree on"}),
         true,
         0},
        // A start that reads the values after its identity check keeps the tree greyed between the
        // two; a failed check reads nothing and gives the tree back at once.
        {"identity confirmed, the upload follows",
         {{999, L"upload"}, {151, L"1"}},
         with({L"text ONLINE_CONSISTENCY_LOADING", L"actions on", L"toolbar shown", L"at 100",
               L"text ONLINE_CHECKING_IDENTITY_END", L"bar hidden"},
              restored),
         true,
         0},
        {"identity not confirmed, no upload follows",
         {{999, L"upload"}, {151, L"2"}},
         with(with({L"text ONLINE_CONSISTENCY_LOADING", L"actions on", L"toolbar shown", L"at 100",
                    L"text ONLINE_CHECKING_IDENTITY_END", L"bar hidden"},
                   restored),
              {L"tree on"}),
         true,
         0},
        {"layout change while idle", {{120, L""}}, {}, false, 0},
        {"rebuild while idle", {{130, L""}}, {}, false, 0},
        {"other notice", {{100, L"5"}}, {}, false, 0},
        {"rebuild wins over a layout change",
         {{999, L""}, {130, L""}, {120, L""}, {142, L"x"}},
         with(with({L"text ONLINE_CONSISTENCY_LOADING", L"actions on", L"bar hidden", L"tree on"}, restored),
              {L"rebuild"}),
         true,
         0},
        {"layout change kept for the end",
         {{999, L""}, {120, L""}, {142, L"x"}},
         with(with({L"text ONLINE_CONSISTENCY_LOADING", L"actions on", L"bar hidden", L"tree on"}, restored),
              {L"reload"}),
         true,
         0},
    };
    for (const Case& c : cases) {
        // A new proxy and log for each case, so no state or pending rebuild carries over from the
        // row before.
        Proxy p;
        bool taken = false;
        for (const Step& step : c.steps) taken = p.proxy.OnUpdateUI(step.id, step.text);
        EXPECT_EQ(taken, c.taken) << c.name;
        // Compares the whole sequence, so a missing, extra or reordered call fails the case.
        EXPECT_EQ(p.log, c.log) << c.name;
        EXPECT_EQ(p.proxy.GetState(), c.state) << c.name;
        // None of these endings, "canceled" included, may put a message before the user.
        EXPECT_TRUE(p.dtm->messages.empty()) << c.name;
    }
}

// The status line says at the read's end whether the read was only partly done.
TEST(ConsistencyUploaderProxy, APartlyRefusedReadIsSaidInTheStatusLine)
{
    struct Row {
        const char* name;
        const wchar_t* end;
        const wchar_t* shown;  // the status line's last text
    };
    const Row rows[] = {
        {"all read", L"success", L"text ONLINE_CONSISTENCY_SUCCESS"},
        {"partly read", L"partial", L"text ONLINE_CONSISTENCY_PARTIAL"},
    };
    for (const Row& row : rows) {
        Proxy p;
        EXPECT_TRUE(p.proxy.OnUpdateUI(142, row.end)) << row.name;
        std::wstring last;
        // Keeps the last line that begins with "text ". Searching backwards from position 0 can
        // match only at the start, so later lines such as "bar hidden" or "select 3" are passed
        // over.
        for (const std::wstring& entry : p.log)
            if (entry.rfind(L"text ", 0) == 0) last = entry;
        EXPECT_EQ(last, row.shown) << row.name;
        EXPECT_TRUE(p.dtm->messages.empty()) << row.name;
    }
}

// A failed upload is told to the user and reported to the DTM; the user interface comes back.
TEST(ConsistencyUploaderProxy, FailedUploadIsToldAndReported)
{
    Proxy p;
    EXPECT_TRUE(p.proxy.OnUpdateUI(142, L"error"));
    // The same ending as a successful upload apart from the status text: a failure must not leave
    // the tree or the actions locked.
    const Log expected{L"actions on", L"text ONLINE_CONSISTENCY_FAILURE", L"bar hidden", L"tree on", L"finished",
                       L"select 3"};
    EXPECT_EQ(p.log, expected);
    EXPECT_EQ(p.dtm->messages, Log{L"ERROR_CREATING_ONLINE_CONSISTENCY"});
    EXPECT_EQ(p.dtm->calls, Log{L"ManageEditSession 2 11 ERROR_CREATING_ONLINE_CONSISTENCY"});
}

// A progress text that is no number raises (the edit model drops it); the bar stays put.
TEST(ConsistencyUploaderProxy, ProgressThatIsNoNumberRaises)
{
    Proxy p;
    EXPECT_ANY_THROW(p.proxy.OnUpdateUI(140, L"half"));
    // The state has already moved on when the exception leaves the call, although the empty log
    // shows that neither the bar nor the status text was touched.
    EXPECT_EQ(p.proxy.GetState(), CConsistencyUploaderProxy::InProgress);
    EXPECT_TRUE(p.log.empty());
}

// While a method shows its pages the end neither selects a view nor unlocks the tree: the
// method's end does.
TEST(ConsistencyUploaderProxy, EndSelectsNoViewWhileAMethodRuns)
{
    Proxy p;
    // Has to be set before the notice, since the proxy handles the end within the OnUpdateUI call.
    p.model.methodRunning = true;
    EXPECT_TRUE(p.proxy.OnUpdateUI(151, L"1"));
    // The model still hears of the end exactly once; only the selection and the unlocking are left
    // out.
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), L"finished"), 1);
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), L"tree on"), 0) << "the method keeps the tree locked";
    // Matches by prefix, so selecting any view counts, whether the remembered 3 or the root's 7.
    EXPECT_EQ(
        std::count_if(p.log.begin(), p.log.end(), [](const std::wstring& line) { return line.starts_with(L"select"); }),
        0);
}

// Without the remembered view the tree's first entry is selected.
TEST(ConsistencyUploaderProxy, EndSelectsTheRootEntryWhenTheViewIsGone)
{
    // Pairs of remembered view and expected selection. Only view 3 is registered, so 3 selects
    // itself, while 0 and 9 find no view and fall back to the root entry's view 7.
    const std::pair<int, int> rows[] = {{0, 7}, {3, 3}, {9, 7}};
    for (const auto& [returnView, selected] : rows) {
        Proxy p;
        p.proxy.SetReturnViewId(returnView);
        // Called directly, without a notice, so the log holds just the two restore lines and no
        // change to the tree, bar or actions.
        p.proxy.Restore();
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        EXPECT_EQ(p.log, (Log{L"finished", L"select " + std::to_wstring(selected)})) << returnView;
    }
}

}  // namespace
}  // namespace consistencyproxytest
