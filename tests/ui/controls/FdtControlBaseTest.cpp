/*
 * Drives a real combo box control with small XML update elements and checks the rules its base
 * class gives to labelled controls, from the state kind and tooltips to enabling, label height and
 * moving. Make has to run before Update, because Update goes through the control that Make builds
 * and creates under the test's parent window. Results are read back from the getters, from the
 * real child windows and from what the recording view noted. The last test needs none of this and
 * checks a scope guard on a plain flag.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/com/ComError.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/BlockEvents.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/controls/FdtComboBoxControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

class ControlBase : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
    }
    void TearDown() override
    {
        // The control holds a raw pointer to the view and owns child windows, so it goes while the
        // view still lives and before the base's teardown runs.
        control.reset();
        CountedControls::TearDown();
    }
    // The base's rules on a real control of the label, state icon, value and unit row.
    CFdtComboBoxControl& Make(bool iconTooltips = false)
    {
        // On a second call in the same test the new control is built before the assignment frees
        // the old one. The id 42 is what the view records for each recomputation.
        control = std::make_unique<CFdtComboBoxControl>(42, view.get(), &controller, iconTooltips, false);
        control->Create();
        return *control;
    }
    HWND ValueWindow() const { return control->m_hWnd; }
    // The attributes are pasted into the element unescaped, so callers write them as ready XML
    // with single quotes.
    void Update(const std::wstring& attributes) { control->Update(Element(L"<ControlData " + attributes + L"/>")); }

    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtComboBoxControl> control;
};

struct StateCase {
    const char* name;
    const wchar_t* attributes;
    // Holds one of the FdtControlState values, compared with what GetStateKind returns.
    int kind;
};

// The state kind an update leaves: only the exact texts count, and the more important state wins.
const StateCase kStateCases[] = {
    {"nothing", L"", FdtControlState::None},
    {"available_false_stays_available", L"available='false'", FdtControlState::None},
    {"available_zero", L"available='0'", FdtControlState::NotAvailable},
    {"modified_true_is_not_modified", L"modified='true'", FdtControlState::None},
    {"modified_one", L"modified='1'", FdtControlState::Modified},
    {"refreshing_one", L"refreshing='1'", FdtControlState::Refreshing},
    {"semantic_error_empty", L"semanticError=''", FdtControlState::SemanticError},
    {"not_available_wins", L"available='0' semanticError='bad' modified='1'", FdtControlState::NotAvailable},
    {"semantic_error_beats_modified", L"semanticError='bad' modified='1' refreshing='1'",
     FdtControlState::SemanticError},
    {"modified_beats_refreshing", L"modified='1' refreshing='1'", FdtControlState::Modified},
};

class StateTable : public ControlBase, public testing::WithParamInterface<StateCase> {};

TEST_P(StateTable, UpdateChoosesTheStateKind)
{
    Make();
    Update(GetParam().attributes);
    EXPECT_EQ(control->GetStateKind(), GetParam().kind);
}

// The generator's text becomes the end of the test name, as in
// ControlBase/StateTable.UpdateChoosesTheStateKind/modified_one. Google Test wants these names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ControlBase, StateTable, testing::ValuesIn(kStateCases),
                         [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(ControlBase, IconTooltipsFollowTheLayoutButTheSemanticErrorAlwaysShows)
{
    Make(false);
    Update(L"modified='1'");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::Modified);
    // Asks with count because the index operator would insert an empty entry for the window and so
    // spoil later checks for absence.
    EXPECT_EQ(view->tooltips.count(control->GetStateIconWindow()), 0u);
    Update(L"semanticError='Too high'");
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Too high");
    Update(L"semanticError=''");
    EXPECT_EQ(view->tooltips.count(control->GetStateIconWindow()), 0u);  // an empty text shows no tooltip

    // A fresh control with the flag on: now the fixed texts for modified and not available appear
    // as well, and an update back to no state takes the tooltip away.
    Make(true);
    Update(L"modified='1'");
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"This value is modified!");
    Update(L"available='0'");
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Value is not available!");
    Update(L"");
    EXPECT_EQ(view->tooltips.count(control->GetStateIconWindow()), 0u);
}

TEST_F(ControlBase, TheViewRecomputesItsStateOnlyWhenTheKindChanges)
{
    Make();
    Update(L"modified='1'");
    Update(L"modified='1' tooltip='x'");
    Update(L"");
    // Three updates give two entries: none to modified counts, modified to modified with a new
    // tooltip does not, and modified back to none counts again.
    EXPECT_EQ(view->recomputed, (std::vector<unsigned long>{42, 42}));
}

TEST_F(ControlBase, AnAbsentTooltipKeepsTheOldOneAndAnEmptyOneRemovesIt)
{
    Make();
    const HWND label = control->GetLabelWindow();
    Update(L"tooltip='Gas concentration'");
    EXPECT_EQ(view->tooltips[label], L"Gas concentration");
    Update(L"");
    EXPECT_EQ(view->tooltips[label], L"Gas concentration");
    Update(L"tooltip=''");
    EXPECT_EQ(view->tooltips.count(label), 0u);
}

TEST_F(ControlBase, LabelUnitAndVisibilityFollowTheUpdate)
{
    Make();
    Update(L"label='Alarm 1' unit='%LEL'");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Alarm 1");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetUnitWindow()), L"%LEL");
    Update(L"visible='0'");
    // IsWindowVisible also looks at the parents, so the later check for true holds only while the
    // parent window is visible too.
    EXPECT_FALSE(IsWindowVisible(ValueWindow()));
    Update(L"visible='true'");
    EXPECT_TRUE(IsWindowVisible(ValueWindow()));
    // The visible flag is parsed strictly: 'true' and '0' are accepted and 'yes' throws, whereas
    // an inexact text such as modified='true' is simply not counted.
    EXPECT_THROW(Update(L"visible='yes'"), std::runtime_error);
}

TEST_F(ControlBase, EnabledIsTheRuntimeFlagAndTheControllersPermission)
{
    Make();
    EXPECT_TRUE(control->IsEnabled());
    Update(L"enabled='0'");
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_FALSE(IsWindowEnabled(ValueWindow()));
    Update(L"");  // absent counts as true
    EXPECT_TRUE(control->IsEnabled());
    EXPECT_TRUE(IsWindowEnabled(ValueWindow()));
    // The window is already disabled when the layout flag is set, so the last check shows that
    // enabled='1' alone cannot bring it back.
    Update(L"enabled='0'");
    control->SetDisabledByLayout(true);
    Update(L"enabled='1'");  // a control the layout disabled stays so
    EXPECT_FALSE(IsWindowEnabled(ValueWindow()));
}

TEST_F(ControlBase, HelpContextIdKeepsItsValueOnMinusOneAndRefusesLetters)
{
    Make();
    control->ReadHelpContextId(Element(L"<ControlData helpContextID='815'/>"));
    control->ReadHelpContextId(Element(L"<ControlData helpContextID='-1'/>"));
    control->ReadHelpContextId(Element(L"<ControlData/>"));
    EXPECT_EQ(control->GetHelpContextId(), 815u);
    // Caught by hand because the message matters as well as the type. FAIL returns from the test
    // when nothing is thrown.
    try {
        control->ReadHelpContextId(Element(L"<ControlData helpContextID='abc'/>"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Input format is not valid");
    }
}

TEST_F(ControlBase, ReadersRaiseThePointerErrorForANullNode)
{
    Make();
    // _com_error does not derive from std::exception, so a handler for the parse errors would not
    // catch this one.
    EXPECT_THROW(control->ReadModified(XmlNode()), _com_error);
    EXPECT_THROW(control->Update(XmlNode()), _com_error);
}

TEST_F(ControlBase, LabelLinesOfTwoOrMoreSetTheLabelHeightInLines)
{
    // The line height is measured from the parent, not written as a number, so the expectation
    // follows the font in use.
    const int line = MeasureTextHeight(parent, L"(");
    ASSERT_GT(line, 0);
    Make();
    control->SetLabelLines(1);
    int width = 0;
    int height = 0;
    control->GetSize(width, height);
    EXPECT_EQ(height, 32);  // the control's own label height
    control->SetLabelLines(3);
    // The line count changes while windows exist, so they are made again before the size is read.
    // Three lines then give three times the measured height in place of 32.
    control->DestroyWindows();
    control->Create();
    control->GetSize(width, height);
    EXPECT_EQ(height, 3 * line);
}

TEST_F(ControlBase, MoveCarriesTheRowAndKeepsItsShape)
{
    const int saved = CurrentLabelWidth;
    // A global that must hold 100 while Make builds the row. It is put back at once, before any
    // check, so that later tests see the old width.
    CurrentLabelWidth = 100;
    Make();
    CurrentLabelWidth = saved;
    int width = 0;
    int height = 0;
    control->GetSize(width, height);
    // The sum is 356, and the same width is expected again after the move.
    EXPECT_EQ(width, 100 + 16 + 10 + 150 + 10 + 70);  // label, icon, gap, value, gap, unit
    control->Move(5, 40);
    int x = 0;
    int y = 0;
    control->GetPosition(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 40);
    RECT value{};
    GetWindowRect(ValueWindow(), &value);
    // GetWindowRect answers in screen coordinates, so the corner is converted to the parent's
    // client area before it is compared with 131.
    POINT corner{value.left, value.top};
    ScreenToClient(parent, &corner);
    EXPECT_EQ(corner.x, 5 + 100 + 16 + 10);
    int movedWidth = 0;
    control->GetSize(movedWidth, height);
    EXPECT_EQ(movedWidth, width);
}

TEST(BlockEvents, TheFlagIsClearedHoweverTheScopeEnds)
{
    unsigned char blocked = 0;
    try {
        CBlockEvents block(&blocked);
        EXPECT_EQ(blocked, 1);
        // Leaving by exception runs the guard's destructor during unwinding, which is what clears
        // the flag before the check below.
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(blocked, 0);
}

}  // namespace
}  // namespace uicontrolstest
