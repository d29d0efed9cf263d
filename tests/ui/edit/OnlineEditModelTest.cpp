// The online edit model's road of a committed value and its refresh, against a DTM that records
// what it is asked and answers as told.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/NotificationIds.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Menus.h"
#include "tests/support/NullDtm.h"
#include "tests/ui/edit/OnlineRefreshFixture.h"
#include "ui/controls/Choice.h"
#include "ui/edit/EditModel.h"
#include "ui/shell/PopupHandler.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace onlineeditmodeltest {
namespace {

using onlinerefreshtest::OnlineRefresh;
using onlinerefreshtest::RecordingDtm;

// The control's queued reads cancelled, under its ProgID.
const std::wstring kCancel = L"cancel reads QuillonOnline.UICtrl";

struct Bound {
    ComPtr<RecordingDtm> dtm{new RecordingDtm()};
    CUIController controller;
    CEditModel model;
    Bound()
    {
        ComPtr<IDtm> asDtm;
        dtm.As(asDtm);
        model.SetContext(&controller, nullptr, asDtm.get(), L"invoke", L"QuillonOnline.UICtrl");
    }
    ~Bound() { model.Detach(); }
};

CTextDataSetEventImpl Text(const std::wstring& tag, const std::wstring& value, bool valid = true,
                           bool direct = false)
{
    return CTextDataSetEventImpl({1, 7, tag}, value, valid, direct);
}

struct TextCase {
    const wchar_t* name;
    std::wstring tag;
    bool valid;
    std::wstring setAnswer;
    VARIANT_BOOL writeAnswer;
    bool handled;
    std::vector<std::wstring> calls;
    std::wstring error;
};

TEST(OnlineEditModel, CommittedTextTravelsToTheDtm)
{
    const TextCase cases[] = {
        {L"accepted", L"42", true, L"", VARIANT_TRUE, true, {L"set 42 Tank 3", L"write 42", L"session 13 42"}, L""},
        {L"refused by the DTM", L"42", true, L"Too long", VARIANT_TRUE, true, {L"set 42 Tank 3"}, L"Too long"},
        {L"write not queued", L"42", true, L"", VARIANT_FALSE, true, {L"set 42 Tank 3", L"write 42"},
         L"The value was not written to the device: the DTM is busy."},
        {L"invalid input", L"42", false, L"", VARIANT_TRUE, false, {}, L""},
        {L"no parameter id", L"4x", true, L"", VARIANT_TRUE, false, {}, L""},
    };
    for (const TextCase& c : cases) {
        Bound bound;
        bound.dtm->setAnswer = c.setAnswer;
        bound.dtm->writeAnswer = c.writeAnswer;
        CTextDataSetEventImpl event = Text(c.tag, L"Tank 3", c.valid);
        EXPECT_EQ(bound.model.OnTextDataSet(event), c.handled) << c.name;
        EXPECT_EQ(bound.dtm->calls, c.calls) << c.name;
        EXPECT_EQ(event.IsRejected(), !c.error.empty()) << c.name;
        EXPECT_EQ(event.GetEditError(), c.error) << c.name;
    }
}

// A changed or read parameter is shown from its fresh data; only a change tells the edit session.
TEST(OnlineEditModel, ParameterNoticesShowTheFreshData)
{
    const std::pair<int, std::vector<std::wstring>> rows[] = {
        {100, {L"describe 42", L"session 16 42"}}, {110, {L"describe 42"}}, {5001, {}}};
    for (const auto& [notice, calls] : rows) {
        Bound bound;
        bound.model.OnUpdateUI(notice, L"42");
        EXPECT_EQ(bound.dtm->calls, calls) << notice;
    }
    Bound bound;
    bound.model.OnUpdateUI(100, L"not a number");
    EXPECT_TRUE(bound.dtm->calls.empty());
}

// A failing DTM call shows at the control instead of leaving the typed value as if taken.
TEST(OnlineEditModel, FailingSetShowsAtTheControl)
{
    Bound bound;
    bound.dtm->setResult = E_FAIL;
    CTextDataSetEventImpl event = Text(L"42", L"x");
    EXPECT_FALSE(bound.model.OnTextDataSet(event));
    EXPECT_TRUE(event.IsRejected());
    EXPECT_FALSE(event.GetEditError().empty());
}

// Characters that are markup in the document arrive as typed.
TEST(OnlineEditModel, DirectlyAppliedValueArrivesIntact)
{
    const std::wstring values[] = {L"it's", L"say \"hi\"", L"A&B", L"a<b>c", L"plain"};
    for (const std::wstring& value : values) {
        Bound bound;
        CTextDataSetEventImpl event = Text(L"42", value, true, true);
        EXPECT_TRUE(bound.model.OnTextDataSet(event));
        ASSERT_EQ(bound.dtm->calls.size(), 1u);
        const std::wstring prefix = L"session 15 ";
        ASSERT_EQ(bound.dtm->calls[0].rfind(prefix, 0), 0u);
        const XmlDocument document = CreateXmlDocument(bound.dtm->calls[0].substr(prefix.size()));
        ASSERT_TRUE(document) << bound.dtm->calls[0];
        EXPECT_EQ(GetXmlNodeValue(document, L"//ApplyData/@newValue", L"?"), value);
        EXPECT_EQ(GetXmlNodeValue(document, L"//ApplyData/@parameterId", L"?"), L"42");
    }
}

TEST(OnlineEditModel, ChoicesAndBitsTravelAsTheirValueText)
{
    Bound bound;
    CComboBoxSetEventImpl combo({1, 8, L"5"}, 1, CChoice(L"Methane", L"3"), false);
    EXPECT_TRUE(bound.model.OnComboBoxSet(combo));
    CComboBoxSetEventImpl empty({1, 8, L"5"}, -1, CChoice(true), false);
    EXPECT_FALSE(bound.model.OnComboBoxSet(empty));
    CBitEnumSetEventImpl bits({1, 9, L"6"}, 0x81, true, false);
    EXPECT_TRUE(bound.model.OnBitEnumSet(bits));
    CBitEnumSetEventImpl signedTag({1, 9, L"-6"}, 0x81, true, false);
    EXPECT_TRUE(bound.model.OnBitEnumSet(signedTag));
    const std::vector<std::wstring> expected{L"set 5 3",   L"write 5", L"session 13 5",
                                             L"set 6 129", L"write 6", L"session 13 6"};
    EXPECT_EQ(bound.dtm->calls, expected);
}

// The active view's data is fetched for its controls, marked stale until the device answers,
// and its refreshing parameters are read again on each tick of the cyclic timer. Each tick first
// cancels what the control has still queued, so that a round the device has not finished does
// not pile up behind the next; the view's reads the device has not served yet are asked for
// again, until their values arrive.
TEST_F(OnlineRefresh, ActiveViewIsReadAndRefreshingParametersTick)
{
    dtm->viewData =
        L"<ViewData><ControlData tag='42' parameterID='42' handling='ParameterHandlingRead' enabled='1'/>"
        L"<ControlData tag='43' parameterID='43' handling='ParameterHandlingWrite' refreshing='1'/></ViewData>";
    controller.LoadLayout(
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='1' tag='42' label='a'/><FdtTextControl controlId='2' tag='43' label='b'/>"
        L"</GenericView></ApplicationArea></UILayoutDescription>");
    dtm->calls.clear();
    controller.ActivateView(1);
    quillon::test::PumpPending();
    const std::vector<std::wstring> opened{kCancel, L"view data", L"session 12 " + dtm->lastList, L"read 42",
                                           L"read 43"};
    EXPECT_EQ(dtm->calls, opened);
    EXPECT_EQ(online.GetRefreshingParameters(), std::vector<unsigned long>{43});
    ASSERT_NE(online.GetTimerView(), nullptr);
    EXPECT_TRUE(online.GetTimerView()->IsCyclicTimerRunning());

    const auto tick = [&] {
        dtm->calls.clear();
        SendMessageW(online.GetTimerView()->m_hWnd, WM_TIMER, CEditModel::kCyclicTimer, 0);
        return dtm->calls;
    };
    EXPECT_EQ(tick(), (std::vector<std::wstring>{kCancel, L"read 42", L"read 43"})) << "42 not served yet";
    EXPECT_EQ(tick(), (std::vector<std::wstring>{kCancel, L"read 42", L"read 43"})) << "nor by the first tick";
    dtm->descriptions[42] = L"<ControlData parameterID='42' value='5' available='1' handling='ParameterHandlingRead'/>";
    online.OnUpdateUI(NotificationId::ParameterNotice, L"42");
    EXPECT_EQ(tick(), (std::vector<std::wstring>{kCancel, L"read 43"}));
    EXPECT_EQ(tick(), (std::vector<std::wstring>{kCancel, L"read 43"})) << "every tick";
}

// An edit action the DTM runs before a view shows (request 12) or after a value was set (13)
// locks the control; its pages show in the method view with the page's rights, and its end gives
// the view and the user's own rights back.
TEST_F(OnlineRefresh, AnEditActionLocksTheControlAndGivesTheUserLevelBack)
{
    controller.LoadLayout(
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='1' tag='42' label='a'/></GenericView></ApplicationArea></UILayoutDescription>");
    const std::wstring page =
        L"<MethodPage><UILayoutDescription><ApplicationArea><GenericView viewId='1' "
        L"layoutManager='SingleColumnLayout'><FdtStaticControl controlId='1' tag='s' label='Running'/>"
        L"</GenericView></ApplicationArea></UILayoutDescription><Response/></MethodPage>";
    struct Case {
        LONG request;
        const wchar_t* level;
    };
    for (const Case c : {Case{12, L"observer"}, Case{12, L"maintenance"}, Case{13, L"observer"}}) {
        SCOPED_TRACE(testing::Message() << c.request << " " << WideToUtf8(c.level));
        controller.ActivateView(1);
        controller.SetUserLevel(c.level);
        dtm->sessionAnswers = {{c.request, VARIANT_TRUE}};
        if (c.request == 12) {
            online.RefreshView();
        } else {
            CTextDataSetEventImpl event = Text(L"42", L"5");
            EXPECT_TRUE(online.OnTextDataSet(event));
        }
        dtm->sessionAnswers.clear();
        ASSERT_TRUE(online.IsMethodRunning());
        EXPECT_TRUE(online.GetMethodProxy().IsEditAction());
        EXPECT_FALSE(IsWindowEnabled(Tree()));

        online.OnUpdateUI(1600, page);
        EXPECT_EQ(controller.GetActiveViewId(), CMethodProxy::kMethodViewId);
        EXPECT_EQ(controller.GetUserLevel(), L"PlanningEngineer");
        online.OnUpdateUI(5001, L"");
        EXPECT_TRUE(online.IsMethodRunning()) << "a method's end does not end an edit action";

        // The view shown again does not start its pre-edit action once more.
        dtm->sessionAnswers = {{c.request, VARIANT_TRUE}};
        online.OnUpdateUI(1601, L"");
        dtm->sessionAnswers.clear();
        EXPECT_FALSE(online.IsMethodRunning());
        EXPECT_EQ(controller.GetActiveViewId(), 1);
        EXPECT_EQ(controller.GetUserLevel(), c.level);
        EXPECT_TRUE(IsWindowEnabled(Tree()));
    }
}

// While the DTM checks the device or reads its data set, the cyclic tick asks for no reads.
TEST_F(OnlineRefresh, NoCyclicReadsWhileTheUploadRuns)
{
    dtm->viewData = L"<ViewData><ControlData tag='43' parameterID='43' refreshing='1'/></ViewData>";
    controller.LoadLayout(
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='2' tag='43' label='b'/></GenericView></ApplicationArea></UILayoutDescription>");
    controller.ActivateView(1);
    quillon::test::PumpPending();
    const std::pair<int, std::vector<std::wstring>> rows[] = {
        {141, {}}, {140, {}}, {142, {kCancel, L"read 43"}}, {150, {}}, {151, {kCancel, L"read 43"}}};
    for (const auto& [notice, calls] : rows) {
        online.OnUpdateUI(notice, notice == 140 ? L"50" : L"success");
        dtm->calls.clear();
        SendMessageW(online.GetTimerView()->m_hWnd, WM_TIMER, CEditModel::kCyclicTimer, 0);
        EXPECT_EQ(dtm->calls, calls) << notice;
    }
}

// The DTM's notice that a view's layout (120) or the whole user interface (130) changed builds the
// active view anew and shows it again; while the DTM reads its data set the notice waits for the end.
TEST_F(OnlineRefresh, ChangedLayoutBuildsTheActiveViewAgain)
{
    dtm->layout =
        L"<UILayoutDescription><NavigationArea><Entry label='a' assignedApplicationViewId='1' tag='RootItem'/>"
        L"</NavigationArea><ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='1' tag='42' label='a'/></GenericView></ApplicationArea></UILayoutDescription>";
    struct Row {
        int notice;
        bool duringUpload;
        const wchar_t* call;
    };
    const Row rows[] = {
        {120, false, L"view layout 1"}, {130, false, L"layout"}, {120, true, L"view layout 1"}, {130, true, L"layout"}};
    for (const Row& row : rows) {
        controller.LoadLayout(dtm->layout);
        controller.ActivateView(1);
        quillon::test::PumpPending();
        ASSERT_NE(controller.GetView(1), nullptr);
        const HWND before = controller.GetView(1)->GetWindow();
        if (row.duringUpload) online.OnUpdateUI(141, L"");
        dtm->calls.clear();
        online.OnUpdateUI(row.notice, L"");
        if (row.duringUpload) {
            EXPECT_EQ(controller.GetView(1)->GetWindow(), before) << row.notice << " waits for the upload's end";
            online.OnUpdateUI(142, L"success");
        }
        quillon::test::PumpPending();
        EXPECT_NE(std::find(dtm->calls.begin(), dtm->calls.end(), row.call), dtm->calls.end()) << row.notice;
        EXPECT_EQ(controller.GetActiveViewId(), 1) << row.notice;
        ASSERT_NE(controller.GetView(1), nullptr) << row.notice;
        EXPECT_NE(controller.GetView(1)->GetWindow(), before) << row.notice;
    }
}

struct PopupCase {
    const char* name;
    UINT choice;  // 0: the menu dismissed
    bool expanded;
};

// A right click on the tree offers to collapse or expand the whole tree, and does what it says; a
// dismissed menu leaves the tree as it was.
TEST_F(OnlineRefresh, TheTreesMenuCollapsesOrExpandsTheWholeTree)
{
    TreeItemInfo* root = navigation.AddEntry(1, L"Device", TVI_ROOT, TVI_LAST);
    TreeItemInfo* child = navigation.AddEntry(2, L"Settings", root->item, TVI_LAST);
    navigation.AddEntry(3, L"Alarms", child->item, TVI_LAST);
    navigation.CollapseAll();
    std::vector<std::wstring> offered;
    UINT choice = 0;
    quillon::ui::SetPopupMenuChooser([&](HMENU menu, POINT) {
        offered.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            offered.push_back(std::to_wstring(GetMenuItemID(menu, i)) + L" " + text);
        }
        return choice;
    });
    const auto expanded = [&](HTREEITEM item) {
        return (SendMessageW(Tree(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) &
                TVIS_EXPANDED) != 0;
    };
    const PopupCase cases[] = {
        {"expand", CDefaultPopupHandler::kExpand, true},
        {"dismissed while expanded", 0, true},
        {"collapse", CDefaultPopupHandler::kCollapse, false},
        {"dismissed while collapsed", 0, false},
    };
    RECT client{};
    GetClientRect(Tree(), &client);
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        choice = c.choice;
        offered.clear();
        // Below the items: the click selects nothing.
        ASSERT_TRUE(quillon::ui::SimulateClick(Tree(), POINT{5, client.bottom - 5}, true));
        quillon::test::PumpPending();
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"100 Collapse", L"101 Expand"}));
        EXPECT_EQ(expanded(root->item), c.expanded);
        EXPECT_EQ(expanded(child->item), c.expanded);
    }
}

// The twentieth view shown removes every view but the five shown last.
// A single write's end (notice 552): a value the DTM no longer holds as current (it could not write
// it) is read again, so that the view shows the device's; a value it holds is left as it is.
TEST_F(OnlineRefresh, AValueNotWrittenIsReadAgainAtTheWritesEnd)
{
    for (const auto& [available, read] : {std::pair{L"0", true}, std::pair{L"1", false}}) {
        SCOPED_TRACE(WideToUtf8(available));
        dtm->descriptions[138] = std::wstring(L"<ControlData parameterID='138' value='80.000' available='") +
                                 available + L"' handling='ParameterHandlingBoth'/>";
        dtm->calls.clear();
        online.OnUpdateUI(552, L"<WriteEnded parameterId='138' commandNumber='35'/>");
        EXPECT_EQ(std::count(dtm->calls.begin(), dtm->calls.end(), L"read 138"), read ? 1 : 0);
    }
}

// While a write of this control is under way, a value the DTM marks not current without a refusal
// is its write's mark, not a read that ended unread: the read is not asked for again. The entry of
// the write ends only by its own end (the key it was asked for under) or with the DTM's connection,
// which drops what it still had queued; another control's write of the parameter leaves it.
struct WriteEntryCase {
    const char* name;
    // Notices after the write was asked for; id -1: a second write of the value asked for.
    std::vector<std::pair<int, std::wstring>> between;
    bool under;  // the write is still under way then
};

inline void PrintTo(const WriteEntryCase& c, std::ostream* out) { *out << c.name; }

class WriteEntry : public OnlineRefresh, public testing::WithParamInterface<WriteEntryCase> {};

TEST_P(WriteEntry, EndsOnlyWithItsOwnWrite)
{
    const WriteEntryCase& c = GetParam();
    dtm->viewData = L"<ViewData><ControlData tag='42' parameterID='42' handling='ParameterHandlingBoth'/></ViewData>";
    controller.LoadLayout(
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='1' tag='42' label='a'/></GenericView></ApplicationArea></UILayoutDescription>");
    online.OnUpdateUI(NotificationId::StatusNotice, L"<DTMInfo state='Online'/>");
    controller.ActivateView(1);
    quillon::test::PumpPending();
    dtm->descriptions[42] = L"<ControlData parameterID='42' value='5' available='1' handling='ParameterHandlingBoth'/>";
    CTextDataSetEventImpl event = Text(L"42", L"5");
    ASSERT_TRUE(online.OnTextDataSet(event));
    for (const auto& [id, text] : c.between) {
        if (id < 0) {
            CTextDataSetEventImpl again = Text(L"42", L"6");
            ASSERT_TRUE(online.OnTextDataSet(again));
            continue;
        }
        online.OnUpdateUI(id, text);
    }
    // The view's read, asked for anew, ends with a mark.
    online.RefreshView();
    dtm->descriptions[42] = L"<ControlData parameterID='42' value='5' available='0' handling='ParameterHandlingBoth'/>";
    dtm->calls.clear();
    online.OnUpdateUI(NotificationId::ParameterNotice, L"42");
    EXPECT_EQ(std::count(dtm->calls.begin(), dtm->calls.end(), L"read 42"), c.under ? 0 : 1);
}

const std::wstring kOwnEnd = L"<WriteEnded parameterId='42' commandNumber='35' controlKey='QuillonOnline.UICtrl'/>";

INSTANTIATE_TEST_SUITE_P(
    OnlineRefresh, WriteEntry,
    testing::Values(WriteEntryCase{"AnotherControlsWrite",
                                   {{NotificationId::WriteEnded,
                                     L"<WriteEnded parameterId='42' commandNumber='35' controlKey='frame'/>"}},
                                   true},
                    WriteEntryCase{"NotEnded", {}, true},
                    WriteEntryCase{"ItsOwnEnd", {{NotificationId::WriteEnded, kOwnEnd}}, false},
                    // Two writes of the value: the first one's end leaves the second under way.
                    WriteEntryCase{"OneOfTwo", {{-1, L""}, {NotificationId::WriteEnded, kOwnEnd}}, true},
                    WriteEntryCase{"TheConnectionLetGo",
                                   {{NotificationId::StatusNotice, L"<DTMInfo state='Configured'/>"},
                                    {NotificationId::StatusNotice, L"<DTMInfo state='Online'/>"}},
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineRefresh, ManyViewsShownKeepTheFiveMostRecent)
{
    std::wstring layout = L"<UILayoutDescription><ApplicationArea>";
    for (int id = 1; id <= 20; ++id)
        layout += L"<GenericView viewId='" + std::to_wstring(id) +
                  L"' layoutManager='SingleColumnLayout'><FdtTextControl controlId='1' tag='42' label='a'/>"
                  L"</GenericView>";
    layout += L"</ApplicationArea></UILayoutDescription>";
    controller.LoadLayout(layout);
    for (int id = 1; id <= 19; ++id) controller.ActivateView(id);
    EXPECT_NE(controller.GetView(1), nullptr);
    controller.ActivateView(20);
    quillon::test::PumpPending();
    for (int id = 1; id <= 20; ++id) EXPECT_EQ(controller.GetView(id) != nullptr, id > 15) << id;
}

class IntervalDtm : public uishelltest::FakeControlDtm {
public:
    explicit IntervalDtm(std::wstring answer) : m_answer(std::move(answer)) {}
    HRESULT GetItem(BSTR name, VARIANT* value) override
    {
        if (m_answer.empty() || _bstr_t(name).str() != L"CyclicTimeInterval") return E_NOTIMPL;
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(m_answer.c_str());
        return S_OK;
    }

private:
    std::wstring m_answer;
};

TEST(OnlineEditModelInterval, TheDtmsCyclicIntervalOrFiveSeconds)
{
    const std::pair<std::wstring, unsigned int> rows[] = {{L"250", 250u}, {L"", 5000u}, {L"soon", 5000u}};
    for (const auto& [answer, interval] : rows) {
        ComPtr<IntervalDtm> fake(new IntervalDtm(answer));
        ComPtr<IDtm> dtm;
        fake.As(dtm);
        CUIController controller;
        CEditModel model;
        model.SetContext(&controller, nullptr, dtm.get(), L"invoke", L"QuillonOnline.UICtrl");
        model.Init();
        EXPECT_EQ(model.GetCyclicInterval(), interval) << WideToUtf8(answer);
        model.Detach();
    }
}

TEST(OnlineEditModelStale, ViewDataIsMarkedBeforeTheDeviceAnswers)
{
    const std::wstring list =
        L"<ListOfControls><Control tag='1' showInstanceDatasetIcon='0'/>"
        L"<Control tag='2' showInstanceDatasetIcon='1'/></ListOfControls>";
    const std::wstring data =
        L"<ViewData><ControlData parameterID='1' handling='ParameterHandlingRead' enabled='1'/>"
        L"<ControlData parameterID='2' handling='ParameterHandlingRead' enabled='1'/>"
        L"<ControlData parameterID='3' handling='ParameterHandlingWrite'/></ViewData>";
    const std::wstring marked = CEditModel::MarkedViewData(data, list);
    const XmlDocument document = CreateXmlDocument(marked);
    ASSERT_TRUE(document);
    struct Row {
        const wchar_t* id;
        const wchar_t* enabled;
        const wchar_t* available;
    };
    const Row rows[] = {{L"1", L"0", L"?"}, {L"2", L"1", L"?"}, {L"3", L"1", L"0"}};
    for (const Row& row : rows) {
        const std::wstring at = std::wstring(L"//ControlData[@parameterID='") + row.id + L"']";
        EXPECT_EQ(GetXmlNodeValue(document, at + L"/@enabled", L"?"), row.enabled) << row.id;
        EXPECT_EQ(GetXmlNodeValue(document, at + L"/@available", L"?"), row.available) << row.id;
    }
}

}  // namespace
}  // namespace onlineeditmodeltest
