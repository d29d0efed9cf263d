// The option control: its buttons' arrangement, the choice it sends, updates from the DTM (also
// while a button has the focus), and a refusal shown as a semantic error.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtOptionControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

class OptionControl : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
    }
    void TearDown() override
    {
        control.reset();
        CountedControls::TearDown();
    }
    CFdtOptionControl& Make(int choices, bool horizontal = false, unsigned int perLine = CFdtOptionControl::kNoLimit)
    {
        control = std::make_unique<CFdtOptionControl>(9, view.get(), &controller, true, false);
        CChoiceCollection collection;
        for (int i = 0; i < choices; ++i) collection.Add(CChoice(L"Choice " + std::to_wstring(i), std::to_wstring(i)));
        control->SetArrangement(horizontal, perLine);
        control->SetChoices(collection);
        control->Create();
        control->SetTag(L"Mode");
        control->SetViewId(3);
        return *control;
    }
    // A button's top-left corner in the parent.
    POINT Place(int index) const
    {
        RECT rect{};
        GetWindowRect(control->GetButtons()[static_cast<std::size_t>(index)]->m_hWnd, &rect);
        POINT corner{rect.left, rect.top};
        ScreenToClient(parent, &corner);
        return corner;
    }
    // A click as the user makes it; the owner view reflects the notification back to the button.
    void Click(int index)
    {
        const HWND button = control->GetButtons()[static_cast<std::size_t>(index)]->m_hWnd;
        SendMessage(button, BM_CLICK, 0, 0);
        SendMessage(button, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
    std::vector<bool> Checks() const
    {
        std::vector<bool> checks;
        for (const auto& button : control->GetButtons()) checks.push_back(button->IsChecked());
        return checks;
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtOptionControl> control;
};

// Buttons start right of the label (160), the gap after the state icon (10) and a box width
// circle's 16: x0 = 186; a column step is 110, a line step 26.
TEST_F(OptionControl, ButtonsFillColumnsOrLinesOfTheGivenLength)
{
    struct Case {
        const char* name;
        int choices;
        bool horizontal;
        unsigned int perLine;
        std::vector<POINT> places;
    };
    const Case cases[] = {
        {"no_limit_one_column", 3, false, CFdtOptionControl::kNoLimit, {{186, 0}, {186, 26}, {186, 52}}},
        {"three_per_column", 7, false, 3, {{186, 0}, {186, 26}, {186, 52}, {296, 0}, {296, 26}, {296, 52}, {406, 0}}},
        {"one_per_column", 3, false, 1, {{186, 0}, {296, 0}, {406, 0}}},
        {"zero_is_no_limit", 3, false, 0, {{186, 0}, {186, 26}, {186, 52}}},
        {"two_per_line", 3, true, 2, {{186, 0}, {296, 0}, {186, 26}}},
        {"one_per_line", 2, true, 1, {{186, 0}, {186, 26}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.choices, c.horizontal, c.perLine);
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            EXPECT_EQ(Place(static_cast<int>(i)).x, c.places[i].x) << i;
            EXPECT_EQ(Place(static_cast<int>(i)).y, c.places[i].y) << i;
        }
        control.reset();
    }
    // Seven in columns of three: from the label to the bottom of the first column and the right
    // of the last one.
    Make(7, false, 3);
    int width = 0;
    int height = 0;
    control->GetSize(width, height);
    EXPECT_EQ(width, 406 + 100);
    EXPECT_EQ(height, 52 + 16 > 32 ? 52 + 16 : 32);
    control->Move(5, 40);
    EXPECT_EQ(Place(3).x, 301);
    EXPECT_EQ(Place(3).y, 40);
}

TEST_F(OptionControl, OnlyTheFirstButtonStartsTheGroupAndTakesTab)
{
    Make(3);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto style = static_cast<DWORD>(GetWindowLongW(control->GetButtons()[i]->m_hWnd, GWL_STYLE));
        EXPECT_EQ((style & WS_GROUP) != 0, i == 0) << i;
        EXPECT_EQ((style & WS_TABSTOP) != 0, i == 0) << i;
    }
    EXPECT_EQ(GetWindow(control->GetButtons()[0]->m_hWnd, GW_HWNDNEXT), control->GetButtons()[1]->m_hWnd);
}

TEST_F(OptionControl, AChoiceGoesToTheDtmAndARefusalShowsItsMessage)
{
    Make(3);
    control->Update(Element(L"<ControlData label='Mode' value='1'/>"));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
    Click(1);  // the selected one: nothing
    EXPECT_TRUE(model.sent.empty());

    Click(2);
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].type, UIEventType::OptionSet);
    EXPECT_EQ(model.sent[0].tag, L"Mode");
    EXPECT_EQ(model.sent[0].text, L"2");
    EXPECT_EQ(model.sent[0].controlId, 9);

    model.refusal = L"Value out of range";
    Click(0);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Value out of range");
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false}));  // the user's choice stays shown

    // The DTM's next update clears it.
    control->Update(Element(L"<ControlData value='1' modified='1'/>"));
    EXPECT_EQ(control->GetStateKind(), FdtControlState::Modified);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
}

TEST_F(OptionControl, AnUpdateWhileAButtonHasTheFocusSendsNothing)
{
    Make(3);
    SetFocus(control->GetButtons()[0]->m_hWnd);
    const std::size_t before = model.sent.size();
    control->Update(Element(L"<ControlData value='2'/>"));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
    control->Update(Element(L"<ControlData value='9'/>"));  // no such choice: none checked
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    control->Update(Element(L"<ControlData/>"));  // no value: the first
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(model.sent.size(), before);
    EXPECT_THROW(control->Update(XmlNode()), _com_error);
}

TEST_F(OptionControl, DisabledButtonsShowTheirLabelsBesideEmptyBoxes)
{
    Make(2);
    const auto& first = *control->GetButtons()[0];
    SetFocus(first.m_hWnd);
    control->Update(Element(L"<ControlData value='0' enabled='0'/>"));
    EXPECT_FALSE(IsWindowEnabled(first.m_hWnd));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(first.m_hWnd), L"");
    EXPECT_TRUE(GetWindowLongW(first.GetPlaceholder(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(first.GetPlaceholder()), L"Choice 0");
    EXPECT_NE(GetFocus(), first.m_hWnd);

    control->Update(Element(L"<ControlData value='0'/>"));
    EXPECT_TRUE(IsWindowEnabled(first.m_hWnd));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(first.m_hWnd), L"Choice 0");

    model.editAllowed = false;  // a locked data set disables as well
    control->ApplyEnabled();
    EXPECT_FALSE(IsWindowEnabled(first.m_hWnd));
}

}  // namespace
}  // namespace uicontrolstest
