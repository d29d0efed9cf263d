// The layout description parser with the real control factory: navigation entries, views with
// their layout managers and controls, where the controls land (in dialog units of the fixed
// font), and the clear state a malformed layout leaves.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "tests/ui/shell/ViewsFixture.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/controls/CustomControlFactory.h"
#include "ui/controls/FdtTextControl.h"
#include "ui/shell/DialogMessageHook.h"
#include "ui/shell/GenericApplicationView.h"
#include "ui/shell/IHostedDialog.h"
#include "ui/shell/ILayoutManager.h"
#include "ui/shell/LayoutDescriptionParser.h"
#include "ui/shell/TabbedApplicationView.h"
#include "ui/shell/TooltipRelay.h"

namespace uiviewstest {
namespace {

// Entries and views meet by number: assignedApplicationViewId names a viewId. View 1 has no
// Location elements, view 2 orders its rows with newRow and column, and view 3 names no
// layoutManager, so its x and y decide the place. Several tests rest on the three entries and on
// the tags 10 to 30.
const std::wstring kLayout =
    LR"(<UILayoutDescription>
<NavigationArea progId='QuillonOnline.UICtrl' hide='0'>
  <Entry label='Device' assignedApplicationViewId='1' tag='RootItem'>
    <Entry label='Gas' assignedApplicationViewId='2'/>
    <Entry label='Relays' assignedApplicationViewId='3'/>
  </Entry>
</NavigationArea>
<ApplicationArea enableIconTooltip='1'>
  <GenericView viewId='1' label='Device' layoutManager='SingleColumnLayout'>
    <FdtTextControl controlId='1' tag='10' label='Tag' unit=''/>
    <FdtTextControl controlId='2' tag='11' label='Gas concentration' unit='%LEL'/>
    <FdtTextControl controlId='3' tag='12' label='Message' unit=''/>
  </GenericView>
  <GenericView viewId='2' label='Gas' layoutManager='DoubleColumnLayout' verticalDivider='1'>
    <FdtTextControl controlId='1' tag='20' label='Range'><Location newRow='1' column='0'/></FdtTextControl>
    <FdtTextControl controlId='2' tag='21' label='Alarm'><Location newRow='0' column='1'/></FdtTextControl>
    <FdtTextControl controlId='3' tag='22' label='Span'><Location newRow='1' column='0'/></FdtTextControl>
  </GenericView>
  <GenericView viewId='3' label='Relays'>
    <FdtTextControl controlId='1' tag='30' label='Relay 1'><Location x='40' y='100'/></FdtTextControl>
  </GenericView>
</ApplicationArea>
</UILayoutDescription>)";

// The defaulted comparison lets EXPECT_EQ check all four edges at once; a difference in any one of
// them fails.
struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

// A window's rectangle in its parent, in dialog units of the fixed dialog font (rounded).
Rect DialogUnits(HWND window)
{
    // GetWindowRect answers in screen coordinates. Mapping from nullptr to the parent turns both
    // corners, passed as two points, into the parent's client coordinates.
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    const LONG base = GetDialogBaseUnits();
    const int x = LOWORD(base), y = HIWORD(base);
    // Adding half the divisor before the integer division rounds to the nearest unit, for pixels
    // that are not negative. With a base width of 7 px, 22 px gives (22 * 4 * 2 + 7) / 14 = 183 /
    // 14 = 13.
    auto du = [](int pixels, int unit, int per) { return (pixels * per * 2 + unit) / (unit * 2); };
    return Rect{du(r.left, x, 4), du(r.top, y, 8), du(r.right, x, 4), du(r.bottom, y, 8)};
}

// GoogleTest prints a Rect through this operator when a comparison fails, so the message shows the
// edges and not raw bytes.
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

class LayoutParserTest : public ViewsFixture {
protected:
    // Null both when the controller has no view of that id and when the view is of another kind,
    // such as a tabbed one. Tests that call through the result rely on the layout having built it.
    CGenericApplicationView* View(int id) const
    {
        return dynamic_cast<CGenericApplicationView*>(controller.GetView(id));
    }
    CFdtTextControl* Control(int viewId, unsigned long controlId) const
    {
        CGenericApplicationView* view = View(viewId);
        // The lookup comes before at(), so that a control which was never built comes back as null
        // and the test can report it by an assertion.
        if (!view || !view->GetControls().contains(controlId)) return nullptr;
        // The view keeps ownership. The pointer is good only as long as the view lives, and it is
        // null for a control that is not a text control.
        return dynamic_cast<CFdtTextControl*>(view->GetControls().at(controlId).get());
    }
    static std::wstring Text(HWND window)
    {
        // The zeroed buffer makes a failed read come back as an empty string; a text longer than
        // 127 characters is cut.
        wchar_t text[128] = {};
        GetWindowTextW(window, text, 128);
        return text;
    }
    std::wstring ItemText(HTREEITEM item) const
    {
        wchar_t text[64] = {};
        TVITEMW record;
        // The mask tells the tree which members of the record count, so the ones not set here may
        // stay uninitialised. The tree writes the text into the buffer given, at most 63
        // characters and the terminator.
        record.mask = TVIF_HANDLE | TVIF_TEXT;
        record.hItem = item;
        record.pszText = text;
        record.cchTextMax = 64;
        SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
        return text;
    }
};

TEST_F(LayoutParserTest, EntriesAndViewsAreBuiltAndTheFirstEntryIsShown)
{
    controller.LoadLayout(kLayout);
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_TRUE(root);
    EXPECT_EQ(ItemText(root), L"Device");
    // The tree item's handle is the key to the entry behind it, which holds what the tree does not
    // show: the tag and the view id.
    EXPECT_EQ(navigation.GetEntry(root)->tag, L"RootItem");
    HTREEITEM gas =
        reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
    EXPECT_EQ(ItemText(gas), L"Gas");
    EXPECT_EQ(navigation.GetEntry(gas)->viewId, 2);
    // Nothing was selected before the load, so the selection on the root comes from the load
    // itself, and the root's assigned view 1 becomes the active one.
    EXPECT_EQ(Selected(), root);
    EXPECT_EQ(controller.GetActiveViewId(), 1);
    EXPECT_TRUE(IsWindowVisible(View(1)->m_hWnd));
    EXPECT_FALSE(controller.IsNavigationAreaHidden());

    // The lines below call through the pointer, so a missing control has to end the test here.
    ASSERT_TRUE(Control(1, 2));
    EXPECT_EQ(Text(Control(1, 2)->GetLabelWindow()), L"Gas concentration");
    EXPECT_EQ(Text(Control(1, 2)->GetUnitWindow()), L"%LEL");
    EXPECT_EQ(Control(2, 3)->GetTag(), L"22");
    // The list names the controls by tag in the order 20, 21, 22, though the second sits in the
    // other column. The layout says nothing about the icon, which gives 0.
    EXPECT_EQ(View(2)->GetListOfControls(),
              L"<ListOfControls id=\"2\"><Control tag=\"20\" showInstanceDatasetIcon=\"0\"/>"
              L"<Control tag=\"21\" showInstanceDatasetIcon=\"0\"/><Control tag=\"22\" "
              L"showInstanceDatasetIcon=\"0\"/></ListOfControls>");
}

// Where the controls of single, double and dummy views land: the label window's rectangle.
TEST_F(LayoutParserTest, SingleDoubleAndDummyLayoutsPlaceTheirControls)
{
    controller.LoadLayout(kLayout);
    // One row for each control in kLayout, named by view and controlId, because the control ids
    // start again at 1 in each view.
    struct Case {
        int view;
        unsigned long control;
        Rect label;
    };
    // Single column: x 22 px, rows 20, 20 + 32 + 8, ...; double: the right column at the
    // widest left item (386 px) + 110 px; dummy: where the location put it (40, 100 px).
    const Case cases[] = {
        {1, 1, {13, 12, 104, 32}},  {1, 2, {13, 37, 104, 57}}, {1, 3, {13, 62, 104, 81}}, {2, 1, {13, 12, 104, 32}},
        {2, 2, {283, 12, 375, 32}}, {2, 3, {13, 37, 104, 57}}, {3, 1, {23, 62, 114, 81}},
    };
    for (const Case& c : cases) {
        // Stops at the first control that is missing, with its view and id in the message, before
        // the rectangle is read through it.
        ASSERT_TRUE(Control(c.view, c.control)) << c.view << "/" << c.control;
        EXPECT_EQ(DialogUnits(Control(c.view, c.control)->GetLabelWindow()), c.label)
            << "view " << c.view << ", control " << c.control;
    }
}

TEST_F(LayoutParserTest, AMalformedViewLeavesNoHalfBuiltViewAndTheOthersStay)
{
    // The label width is shared by all views and changed while an auto-sizing view is built, so a
    // load that fails halfway could leave it wrong for every later view.
    const int widthBefore = CurrentLabelWidth;
    // The bad value 'yes' stands in the middle view on purpose of the checks below: view 5 is
    // finished before the error, view 6 is being built, and view 7 is not yet reached.
    const std::wstring layout =
        L"<UILayoutDescription><NavigationArea/><ApplicationArea>"
        L"<GenericView viewId='5' layoutManager='SingleColumnLayout'><FdtTextControl tag='1'/></GenericView>"
        L"<GenericView viewId='6' autoSizeLables='yes'><FdtTextControl tag='2'/></GenericView>"
        L"<GenericView viewId='7'/></ApplicationArea></UILayoutDescription>";
    // The exception is caught by hand because its text is checked too. FAIL returns from the test,
    // so a load that does not throw never reaches the checks after the block.
    try {
        controller.LoadLayout(layout);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Input format is not valid");
    }
    // The load is not undone as a whole: what was complete before the error stays with the
    // controller, while the broken view and those after it are absent.
    EXPECT_TRUE(controller.GetView(5));
    EXPECT_FALSE(controller.GetView(6));
    EXPECT_FALSE(controller.GetView(7));
    EXPECT_EQ(CurrentLabelWidth, widthBefore);
    // A control's malformed attribute drops its view whole, and the label width comes back.
    const std::wstring control =
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='8' autoSizeLables='1'>"
        L"<FdtTextControl tag='1'><OverwriteSize controlWidth='wide'/></FdtTextControl>"
        L"</GenericView></ApplicationArea></UILayoutDescription>";
    // Here the error comes from inside a control, deeper than the view's own attributes and after
    // auto-sizing was switched on. Only the fact that it throws is fixed, not the type or the
    // text.
    EXPECT_ANY_THROW(controller.LoadLayout(control));
    EXPECT_FALSE(controller.GetView(8));
    EXPECT_EQ(CurrentLabelWidth, widthBefore);
}

TEST_F(LayoutParserTest, AutoSizedLabelsTakeTheWidestLabelOfTheirViewOnly)
{
    // View 1 has one label to measure, view 2 asks for auto-sizing but has no label text, and view
    // 3 does not ask. Both '1' and 'true' switch it on, unlike the navigation area's hide, which
    // takes only '1'.
    const std::wstring layout =
        L"<UILayoutDescription><ApplicationArea>"
        L"<GenericView viewId='1' autoSizeLables='1'><FdtTextControl controlId='1' "
        L"label='Quillon'/></GenericView>"
        L"<GenericView viewId='2' autoSizeLables='true'><FdtTextControl controlId='1'/>"
        L"</GenericView>"
        L"<GenericView viewId='3'><FdtTextControl controlId='1'/></GenericView>"
        L"</ApplicationArea></UILayoutDescription>";
    controller.LoadLayout(layout);
    // A width is a difference of two screen coordinates, so no mapping into the parent is needed.
    auto width = [&](int view) {
        RECT r;
        GetWindowRect(Control(view, 1)->GetLabelWindow(), &r);
        return r.right - r.left;
    };
    EXPECT_EQ(width(1), MeasureTextWidth(View(1)->m_hWnd, L"Quillon"));
    // With no label to measure the width becomes zero and does not fall back to the default.
    EXPECT_EQ(width(2), 0);
    // The view built after two auto-sized ones has the shared default again, so neither the width
    // of view 1 nor the zero of view 2 leaked into it.
    EXPECT_EQ(width(3), CurrentLabelWidth);
}

TEST_F(LayoutParserTest, ReloadingKeepsTheSelectedViewAndAPageLeavesTheTreeAlone)
{
    controller.LoadLayout(kLayout);
    // View 3 is chosen because a fresh load would select the first entry and show view 1; only a
    // selection that was kept can give 3 after the reload.
    navigation.SelectView(3);
    controller.LoadLayout(kLayout);
    // The entry is looked up from the current selection, since item handles from before the reload
    // need not be valid after it.
    EXPECT_EQ(navigation.GetEntry(Selected())->viewId, 3);
    EXPECT_EQ(controller.GetActiveViewId(), 3);

    // The navigation area is there but has no entries. That must not empty the tree: the count
    // below stays at the three entries of kLayout, while the page's view is added.
    const std::wstring page =
        L"<UILayoutDescription><NavigationArea hide='true'/><ApplicationArea>"
        L"<GenericView viewId='999999' layoutManager='SingleColumnLayout'>"
        L"<FdtStaticTextControl label='Trim done'/></GenericView></ApplicationArea>"
        L"</UILayoutDescription>";
    controller.LoadLayout(page);
    EXPECT_EQ(SendMessageW(Tree(), TVM_GETCOUNT, 0, 0), 3);
    EXPECT_TRUE(controller.GetView(999999));
    EXPECT_FALSE(controller.IsNavigationAreaHidden()) << "only \"1\" hides";
    // This load has to come after the check above, because it is the one that really hides the
    // area.
    controller.LoadLayout(L"<UILayoutDescription><NavigationArea hide='1'/></UILayoutDescription>");
    EXPECT_TRUE(controller.IsNavigationAreaHidden());
    // Text that is not even XML is ignored without an exception, as one would fail the test here;
    // a malformed attribute, by contrast, throws.
    controller.LoadLayout(L"<not a layout");
    EXPECT_EQ(SendMessageW(Tree(), TVM_GETCOUNT, 0, 0), 3);
}

TEST_F(LayoutParserTest, ViewDataReachesControlsWhoseTagsHoldQuotes)
{
    // One tag holds an apostrophe and one a double quote, so a lookup that put the tag between
    // either kind of quote would miss one of the two.
    const std::wstring layout =
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='4' "
        L"layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='1' tag=\"it's\" label='a'/>"
        L"<FdtTextControl controlId='2' tag='say \"x\"' label='b'/>"
        L"<FdtTextControl controlId='3' tag='plain' label='c'/>"
        L"</GenericView></ApplicationArea></UILayoutDescription>";
    controller.LoadLayout(layout);
    // The data leaves out the third control, whose label must stay as the layout gave it. The
    // &quot; is read back as a plain quote before the tags are compared.
    View(4)->UpdateFromViewData(
        L"<ViewData><ControlData tag=\"it's\" label='Apostrophe' unit='ppm'/>"
        L"<ControlData tag='say &quot;x&quot;' label='Quote'/></ViewData>");
    EXPECT_EQ(Text(Control(4, 1)->GetLabelWindow()), L"Apostrophe");
    EXPECT_EQ(Text(Control(4, 1)->GetUnitWindow()), L"ppm");
    EXPECT_EQ(Text(Control(4, 2)->GetLabelWindow()), L"Quote");
    EXPECT_EQ(Text(Control(4, 3)->GetLabelWindow()), L"c");
}

TEST_F(LayoutParserTest, ScrollingMovesTheControlsAndAFocusedControlIsScrolledIntoSight)
{
    std::wstring layout =
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='1' "
        L"layoutManager='SingleColumnLayout'>";
    // Twenty rows make the view far higher than its first rows: 32 px controls with 8 px gaps put
    // the last one at 20 + 19 * 40 = 780 px.
    for (int i = 1; i <= 20; ++i) layout += L"<FdtTextControl controlId='" + std::to_wstring(i) + L"' label='L'/>";
    layout += L"</GenericView></ApplicationArea></UILayoutDescription>";
    controller.LoadLayout(layout);
    controller.ActivateView(1);
    CGenericApplicationView* view = View(1);
    HWND first = Control(1, 1)->GetLabelWindow();
    // Taken before any scrolling, this is the place the control must return to at the end.
    const Rect before = DialogUnits(first);
    view->SetScrollOffset(POINT{0, 100});
    POINT offset;
    // The offset is uninitialised until the call succeeds, so a false result must stop the test
    // before it is read.
    ASSERT_TRUE(view->GetScrollOffset(offset));
    EXPECT_EQ(offset.y, 100);
    RECT r;
    GetWindowRect(first, &r);
    MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // Scrolling moves the child windows themselves: the first row's top goes from 20 px to 20 -
    // 100 = -80 px in the view.
    EXPECT_EQ(r.top, 20 - 100);
    // The keyboard brings the last control to sight.
    HWND last = Control(1, 20)->GetValueWindow();
    // The message is sent straight to the view with the window that got the focus, so the
    // scrolling is tested without depending on the real focus.
    SendMessageW(view->m_hWnd, WM_FOCUS_MOVED, reinterpret_cast<WPARAM>(last), 0);
    GetWindowRect(last, &r);
    RECT client;
    GetClientRect(view->m_hWnd, &client);
    MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // Both edges are checked, since a field that is only partly in sight would pass with one of
    // them.
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, client.bottom);
    // A new scroll size puts the controls back.
    view->SetScrollSize(SIZE{300, 2000});
    EXPECT_EQ(DialogUnits(first), before);
}

}  // namespace
}  // namespace uiviewstest

namespace uiviewstest {
namespace {

// The text the view's tooltip shows once the mouse rested on the window, or empty.
std::wstring TipShownOver(HWND tip, HWND window)
{
    // The move has to be worked off by the message loop before the timer message is sent,
    // otherwise the tooltip would not yet know which window the mouse is over.
    quillon::ui::SimulateMouseMove(window, POINT{4, 4});
    quillon::test::PumpPending();
    SendMessageW(tip, WM_TIMER, 1, 0);  // the tooltip's delay before it shows
    // Visibility is asked first because a hidden tooltip may still hold the text it showed last.
    if (!IsWindowVisible(tip)) return L"";
    wchar_t shown[64] = {};
    GetWindowTextW(tip, shown, 64);
    return shown;
}

// The relay is taken after the base fixture is set up and given back before that is torn down, so
// it is held for the whole test body, including the tests' own DetachAll.
class TooltipViewTest : public LayoutParserTest {
protected:
    // As the control window takes the relay when it is made and gives it back when it goes.
    void SetUp() override
    {
        LayoutParserTest::SetUp();
        AcquireTooltipRelay();
    }
    void TearDown() override
    {
        ReleaseTooltipRelay();
        LayoutParserTest::TearDown();
    }
};

TEST_F(TooltipViewTest, TheMouseOverAControlOfTheActiveViewShowsItsTooltip)
{
    controller.LoadLayout(kLayout);
    CGenericApplicationView* view = View(1);
    ASSERT_TRUE(view && view->GetTooltipWindow());
    // Tag 11 belongs to control 2 of view 1; only that one gets a tooltip, which leaves control 1
    // as the window without any.
    view->UpdateFromViewData(L"<ViewData><ControlData tag='11' value='4.2' tooltip='Gas concentration'/></ViewData>");
    const HWND tip = view->GetTooltipWindow();
    const HWND gas = Control(1, 2)->GetLabelWindow();
    const HWND other = Control(1, 1)->GetLabelWindow();
    controller.ActivateView(1);
    quillon::test::PumpPending();
    EXPECT_EQ(TipShownOver(tip, gas), L"Gas concentration");
    EXPECT_TRUE(quillon::ui::SaveWindowImage(tip, QUILLON_UI_PICTURE_DIR "/view-tooltip.png"));
    EXPECT_EQ(TipShownOver(tip, other), L"") << "a window without a tooltip hides it";
    // Another view shown, the first one's tooltip hears the mouse no more.
    controller.ActivateView(2);
    EXPECT_FALSE(view->IsActive());
    // The call answers false when the tooltip is not registered, which serves as the probe: a true
    // here would mean that deactivating had left it in the relay.
    EXPECT_FALSE(UnregisterTooltipRelay(tip)) << "the deactivated view took its tooltip out";
    EXPECT_EQ(TipShownOver(tip, gas), L"");
    controller.ActivateView(1);
    // Activating again must register the tooltip anew, with the text from the earlier view data
    // still known.
    EXPECT_EQ(TipShownOver(tip, gas), L"Gas concentration");
    // Once the views are gone, the relay holds none of their tooltips.
    controller.DetachAll();
    // After DetachAll the handle serves only as a key to ask the relay with; the window behind it
    // is no longer used.
    EXPECT_FALSE(UnregisterTooltipRelay(tip));
}

// A dialog the controller keeps for a custom dialog control: what it was told, in order.
class ToldDialog : public IHostedDialog {
public:
    // The window is a child without WS_VISIBLE, so it stays unseen. The list is held by reference
    // and must outlive every Show and Hide.
    ToldDialog(HWND parent, std::vector<std::wstring>& told)
        : window_(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 40, 20, parent, nullptr, nullptr, nullptr)),
          told_(told)
    {
    }
    // Only the window is destroyed here; the list is not touched, so the dialog may go after the
    // list has.
    ~ToldDialog() override { DestroyWindow(window_); }
    HWND GetWindow() const override { return window_; }
    void Show() override { told_.push_back(L"Show"); }
    void Hide() override { told_.push_back(L"Hide"); }
    void AttachToView(IApplicationView*) override {}
    void SetParentWindow(HWND) override {}
    bool IsActive() const override { return false; }
    void Deactivate() override {}
    void OnUpdateUI(int, const std::wstring&) override {}

private:
    HWND window_;
    std::vector<std::wstring>& told_;
};

TEST_F(LayoutParserTest, ACustomDialogShowsWithItsViewAndHidesWithIt)
{
    std::vector<std::wstring> told;
    std::unique_ptr<IHostedDialog> dialog = std::make_unique<ToldDialog>(parent, told);
    // The number 7 ties the dialog to the control: the layout's FdtCustomDialogControl names it by
    // its tag.
    ASSERT_TRUE(controller.AddDialog(7, dialog));
    CCustomControlFactory custom;  // as the edit model gives it to the controller
    controller.SetCustomControlFactory(&custom);
    controller.LoadLayout(
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout'>"
        L"<FdtCustomDialogControl tag='7'/></GenericView><GenericView viewId='2'/></ApplicationArea>"
        L"</UILayoutDescription>");
    told.clear();  // what its creation told
    controller.ActivateView(1);
    EXPECT_EQ(told, (std::vector<std::wstring>{L"Show"}));
    View(1)->Activate();
    EXPECT_EQ(told, (std::vector<std::wstring>{L"Show"})) << "an active view is not activated again";
    controller.ActivateView(2);
    EXPECT_EQ(told, (std::vector<std::wstring>{L"Show", L"Hide"}));
    View(1)->Deactivate();
    EXPECT_EQ(told, (std::vector<std::wstring>{L"Show", L"Hide"})) << "nor an inactive one deactivated";
    // The views go first, while the list and the factory on this stack are still alive. Then the
    // controller lets go of the factory before it leaves scope.
    controller.DetachAll();
    controller.SetCustomControlFactory(nullptr);
}

// A layout manager that counts the living ones.
class CountedManager : public ILayoutManager {
public:
    // The count lives in the test, not in the manager, so it can still be read after the managers
    // are deleted.
    explicit CountedManager(int& alive) : alive_(alive) { ++alive_; }
    ~CountedManager() override { --alive_; }
    void AddItem(ILayoutItem*) override {}
    void Arrange(POINT) override {}
    void SetView(IApplicationViewLayout*) override {}

private:
    int& alive_;
};

TEST_F(LayoutParserTest, ANewLayoutManagerLeavesTheOneHeldAlive)
{
    controller.LoadLayout(kLayout);
    CGenericApplicationView* view = View(1);
    ASSERT_TRUE(view);
    int alive = 0;
    auto* first = new CountedManager(alive);
    // The view takes a raw pointer and becomes its owner, so the test must not delete it. The
    // manager made by the layout is not counted.
    view->SetLayoutManager(first);
    view->SetLayoutManager(new CountedManager(alive));
    EXPECT_EQ(alive, 2) << "the call does not delete the manager held before";
    // Giving back a manager the view already owns must not enter it twice for deletion; the count
    // would then end below zero instead of at 0.
    view->SetLayoutManager(first);  // given back, it is the view's one manager again
    EXPECT_EQ(view->GetLayoutManager(), first);
    controller.DetachAll();
    EXPECT_EQ(alive, 0) << "the view deletes every manager it was given when it goes";
}

TEST_F(LayoutParserTest, TabAndShiftTabMoveThroughTheViewsControlsAndWrap)
{
    CDialogMessageHook hook;
    controller.SetDialogMessageHook(&hook);
    controller.LoadLayout(kLayout);
    CGenericApplicationView* view = View(1);
    // The text controls' edit fields are the tab stops.
    std::vector<HWND> stops;
    // The windows are gathered in control order, which is the tab order expected: index 0 to 2 for
    // controls 1 to 3.
    for (unsigned long id : {1ul, 2ul, 3ul}) stops.push_back(Control(1, id)->GetValueWindow());
    ASSERT_NE(view, nullptr);
    SetFocus(stops[0]);
    // Everything below starts from the first field, so a focus that was not taken has to end the
    // test here.
    ASSERT_EQ(GetFocus(), stops[0]);
    auto tab = [](bool shift) {
        // The key goes to whichever window has the focus at that moment, so each step starts where
        // the last one ended.
        quillon::ui::SimulateKey(GetFocus(), VK_TAB, L'\t', shift);
        quillon::test::PumpPending();
    };
    // From 0 the focus goes to 1 and 2, wraps to 0 and ends on 1. The backward run starts there:
    // 0, then the wrap to 2, then 1.
    for (std::size_t step : {1u, 2u, 0u, 1u}) {
        tab(false);
        EXPECT_EQ(GetFocus(), stops[step]) << "tab to " << step;
    }
    for (std::size_t step : {0u, 2u, 1u}) {
        tab(true);
        EXPECT_EQ(GetFocus(), stops[step]) << "shift-tab to " << step;
    }
    controller.DetachAll();
}

// A layout read again while the person types in a field of the view shown (the DTM relabels the
// tree when it takes the device's tag: the tree comes again, its views on request) shows that
// view again and leaves the keyboard in the field: the next key typed goes on there, not into the
// tree.
TEST_F(LayoutParserTest, ALayoutReadAgainLeavesTheKeyboardInTheFieldOfTheViewShown)
{
    // Cutting kLayout before its application area and closing the root leaves a valid layout that
    // holds the navigation entries and no views.
    const std::wstring tree = kLayout.substr(0, kLayout.find(L"<ApplicationArea")) + L"</UILayoutDescription>";
    CDialogMessageHook hook;
    controller.SetDialogMessageHook(&hook);
    controller.LoadLayout(kLayout);
    ASSERT_EQ(controller.GetActiveViewId(), 1);
    // The edit model lets the fields be edited, as the online control's does with the data set locked.
    controller.SetDataSetLocked(true);
    model.SetContext(&controller, nullptr, nullptr, L"", L"QuillonOnline.UICtrl");
    // The empty value gives the field a known start, so the text checked later consists of the
    // typed keys alone.
    View(1)->UpdateFromViewData(L"<ViewData><ControlData tag='10' value=''/></ViewData>");
    const HWND field = Control(1, 1)->GetValueWindow();
    SetFocus(field);
    auto type = [this](wchar_t key) {
        // The key is given to the parent and not to the field, so where it lands depends on where
        // the focus is.
        quillon::ui::SimulateWindowSystemKey(parent, key, key);
        quillon::test::PumpPending();
    };
    type(L'A');
    controller.LoadLayout(tree);
    EXPECT_EQ(controller.GetActiveViewId(), 1);
    EXPECT_TRUE(IsWindowVisible(View(1)->GetWindow()));
    type(L'B');
    // Both letters in order mean that the field kept its text and its caret as well as the focus
    // through the reload.
    EXPECT_EQ(Text(field), L"AB");
    // From the tree, the layout read again leaves the keyboard on the tree.
    SetFocus(Tree());
    controller.LoadLayout(tree);
    type(L'C');
    // The reverse case: a reload must not pull the focus into the view's field, so the third
    // letter does not show up there.
    EXPECT_EQ(Text(field), L"AB");
    controller.DetachAll();
}

// A picture of each view kind for a person to look at: single column, double column and a
// device method's page.
TEST_F(LayoutParserTest, PicturesOfTheViewKinds)
{
    controller.LoadLayout(kLayout);
    const std::wstring page =
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='999999' "
        L"layoutManager='SingleColumnLayout'><FdtStaticTextControl label='Apply gas now'/>"
        L"<FdtButtonControl label='OK' actionId='1'/></GenericView></ApplicationArea>"
        L"</UILayoutDescription>";
    controller.LoadLayout(page);
    // The first three views come from kLayout and the last from the page loaded after it, so the
    // loop needs both loads.
    const std::pair<int, const char*> kinds[] = {{1, "single"}, {2, "double"}, {3, "dummy"}, {999999, "method"}};
    for (const auto& [id, name] : kinds) {
        controller.ActivateView(id);
        // Pending messages, painting among them, are handled before the window is saved, or the
        // picture could show the view before.
        quillon::test::PumpPending();
        EXPECT_TRUE(
            quillon::ui::SaveWindowImage(host.m_hWnd, std::string(QUILLON_UI_PICTURE_DIR "/view-") + name + ".png"));
    }
}

}  // namespace
}  // namespace uiviewstest

namespace uiviewstest {
namespace {

// Notes the view ids in the order the activations are announced, so a test can check the order as
// well as the number.
class ActivationModel : public ViewsEditModel {
public:
    bool OnViewActivated(CViewActivatedEvent& event) override
    {
        activated.push_back(event.GetViewId());
        return true;
    }
    std::vector<int> activated;
};

TEST_F(LayoutParserTest, ATabbedContainerShowsOnePageAtATime)
{
    ActivationModel activations;
    controller.SetEditModel(&activations);
    // Two pages and a stray control directly in the container, which is no page and must be
    // skipped: the tab count below stays 2. The second page has no label and still gets its tab.
    const std::wstring layout =
        L"<UILayoutDescription><ApplicationArea><TabbedContainer viewId='40'>"
        L"<GenericView viewId='41' label='Sensor' layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='1' tag='1' label='Gas' unit='%LEL'/></GenericView>"
        L"<GenericView viewId='42' layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='1' tag='2' label='Span'/></GenericView>"
        L"<FdtTextControl tag='ignored'/></TabbedContainer></ApplicationArea></UILayoutDescription>";
    controller.LoadLayout(layout);
    auto* tabbed = dynamic_cast<CGenericTabbedApplicationView*>(controller.GetView(40));
    ASSERT_TRUE(tabbed);
    EXPECT_FALSE(controller.GetView(41)) << "pages belong to their tabbed view";
    CTabbedControl& tabs = tabbed->GetTabControl();
    ASSERT_EQ(tabs.GetPages().size(), 2u);
    EXPECT_EQ(SendMessageW(tabs.m_hWnd, TCM_GETITEMCOUNT, 0, 0), 2);
    // The first page is the current one right after the load, before the container is activated.
    EXPECT_EQ(tabs.GetCurrentPage()->GetViewId(), 41u);

    controller.ActivateView(40);
    quillon::test::PumpPending();
    // The page is announced before the container that holds it, and the second page not at all.
    EXPECT_EQ(activations.activated, (std::vector<int>{41, 40}));
    EXPECT_TRUE(tabs.GetCurrentPage()->IsActive());
    HWND first = tabs.GetPages()[0]->GetWindow();
    HWND second = tabs.GetPages()[1]->GetWindow();
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_TRUE(quillon::ui::SaveWindowImage(host.m_hWnd, QUILLON_UI_PICTURE_DIR "/view-tabbed-page.png"));

    // The user picks the second tab: the first page goes, the second comes and is announced.
    activations.activated.clear();
    // TCM_SETCURSEL changes the tab without sending TCN_SELCHANGE, so the notification a click
    // would cause is sent by hand. The selection must be set first.
    SendMessageW(tabs.m_hWnd, TCM_SETCURSEL, 1, 0);
    NMHDR change{tabs.m_hWnd, 0, TCN_SELCHANGE};
    SendMessageW(tabbed->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    // Only the new page is announced; the container was active all along.
    EXPECT_EQ(activations.activated, (std::vector<int>{42}));
    EXPECT_FALSE(tabs.GetPages()[0]->IsActive());
    EXPECT_TRUE(tabs.GetPages()[1]->IsActive());
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_TRUE(IsWindowVisible(second));
    // The container answers with the list of its current page, so the id is 42 and not its own 40.
    EXPECT_NE(tabbed->GetListOfControls().find(L"id=\"42\""), std::wstring::npos);
    controller.DetachAll();
}

}  // namespace
}  // namespace uiviewstest
