// The bit-enumerated control: the boxes a value checks, the value a click sends (unsigned, bit
// 31 included), updates from the DTM, and a refusal shown as a semantic error.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtBitEnumeratedControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// A view that runs a step of the test while the control registers a tooltip with it, that is in
// the middle of the control's update.
class HookedView : public RecordingView {
public:
    using RecordingView::RecordingView;
    void SetTooltip(HWND window, const std::wstring& text) override
    {
        RecordingView::SetTooltip(window, text);
        if (duringTooltip) std::exchange(duringTooltip, nullptr)();
    }
    std::function<void()> duringTooltip;
};

class BitEnumeratedControl : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<HookedView>(parent);
        controller.SetEditModel(&model);
        CBitEnumeratorList entries;
        entries.Add(CBitEnumerator(L"Low", L"", 0x1));
        entries.Add(CBitEnumerator(L"Pair", L"two bits", 0x6));
        entries.Add(CBitEnumerator(L"Always", L"", 0x0));
        entries.Add(CBitEnumerator(L"Top", L"", 0x80000000u));
        control = std::make_unique<CFdtBitEnumeratedControl>(4, view.get(), &controller, true, false);
        control->SetBitEnumerators(entries);
        control->Create();
        control->SetTag(L"Status");
    }
    void TearDown() override
    {
        control.reset();
        CountedControls::TearDown();
    }
    void Update(const std::wstring& attributes) { control->Update(Element(L"<ControlData " + attributes + L"/>")); }
    // A click as the user makes it; the owner view reflects the notification back to the box.
    void Click(std::size_t index)
    {
        const HWND box = control->GetCheckBoxes()[index]->m_hWnd;
        SendMessage(box, BM_CLICK, 0, 0);
        SendMessage(box, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    }
    std::vector<bool> Checks() const
    {
        std::vector<bool> checks;
        for (const auto& box : control->GetCheckBoxes()) checks.push_back(box->IsChecked());
        return checks;
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<HookedView> view;
    std::unique_ptr<CFdtBitEnumeratedControl> control;
};

TEST_F(BitEnumeratedControl, AValueChecksTheEntriesWhoseBitsAreAllSet)
{
    struct Case {
        const wchar_t* attributes;
        std::uint32_t value;
        std::vector<bool> checks;
    };
    const Case cases[] = {
        {L"value='0'", 0, {false, false, true, false}},
        {L"value='3'", 3, {true, false, true, false}},  // one bit of the pair is not enough
        {L"value='7'", 7, {true, true, true, false}},
        {L"value='2147483649'", 0x80000001u, {true, false, true, true}},
        {L"value='4294967295'", 0xFFFFFFFFu, {true, true, true, true}},
        {L"", 0xFFFFFFFFu, {true, true, true, true}},                  // no value: as it was
        {L"value='bad'", 0xFFFFFFFFu, {true, true, true, true}},       // not a number: as it was
        {L"available='0' value='7'", 0, {false, false, true, false}},  // not available: cleared
        {L"value='6'", 6, {false, true, true, false}},
    };
    for (const Case& c : cases) {
        Update(c.attributes);
        EXPECT_EQ(control->GetValue(), c.value) << WideToUtf8(c.attributes);
        EXPECT_EQ(Checks(), c.checks) << WideToUtf8(c.attributes);
    }
    EXPECT_TRUE(model.sent.empty());  // updates never travel back
    EXPECT_THROW(control->Update(XmlNode()), _com_error);
}

TEST_F(BitEnumeratedControl, AClickSendsTheWholePatternUnsigned)
{
    Update(L"value='8'");  // a bit no entry covers survives
    Click(3);
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].type, UIEventType::BitEnumSet);
    EXPECT_EQ(model.sent[0].tag, L"Status");
    EXPECT_EQ(model.sent[0].text, L"2147483656");
    Click(1);
    EXPECT_EQ(model.sent.back().text, L"2147483662");
    Click(1);  // clearing the pair clears both bits
    EXPECT_EQ(model.sent.back().text, L"2147483656");
    const std::size_t before = model.sent.size();
    Click(2);  // mask 0: nothing changes, nothing is sent
    EXPECT_EQ(model.sent.size(), before);
}

TEST_F(BitEnumeratedControl, ARefusalShowsTheDtmsMessageUntilTheNextUpdate)
{
    Update(L"value='0'");
    model.refusal = L"Bit not allowed";
    Click(0);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Bit not allowed");
    EXPECT_TRUE(control->GetCheckBoxes()[0]->IsChecked());  // the user's choice stays shown
    Update(L"value='1' modified='1'");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::Modified);
    Update(L"value='1' inconsistentFlag='Inconsistent'");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Inconsistent");
}

// The user's click lands while the DTM's update runs: the value takes it, but nothing travels.
TEST_F(BitEnumeratedControl, AClickDuringAnUpdateChangesTheValueButSendsNothing)
{
    Update(L"value='8'");
    view->duringTooltip = [&] { Click(0); };
    Update(L"tooltip='Status bits'");  // no value: the click's value stays
    EXPECT_FALSE(view->duringTooltip) << "the click happened";
    EXPECT_EQ(control->GetValue(), 9u);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(model.sent.empty());
    Click(1);  // after the update a click travels again
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].text, L"15");
}

TEST_F(BitEnumeratedControl, DisablingTheFocusedBoxMovesTheFocusAndKeepsItsLabelReadable)
{
    SetFocus(control->GetCheckBoxes()[0]->m_hWnd);
    Update(L"value='1'");
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, true, false}));
    Update(L"value='1' enabled='0'");
    EXPECT_FALSE(IsWindowEnabled(control->GetCheckBoxes()[0]->m_hWnd));
    EXPECT_NE(GetFocus(), control->GetCheckBoxes()[0]->m_hWnd);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetCheckBoxes()[0]->GetPlaceholder()), L"Low");
    EXPECT_TRUE(model.sent.empty());
}

TEST_F(BitEnumeratedControl, BoxesStandInOneColumnWithTheirTooltips)
{
    RECT first{};
    RECT last{};
    GetWindowRect(control->GetCheckBoxes()[0]->m_hWnd, &first);
    GetWindowRect(control->GetCheckBoxes()[3]->m_hWnd, &last);
    EXPECT_EQ(first.left, last.left);
    EXPECT_EQ(last.top - first.top, 3 * 26);
    EXPECT_EQ(view->tooltips[control->GetCheckBoxes()[1]->m_hWnd], L"two bits");
    int width = 0;
    int height = 0;
    control->GetSize(width, height);
    EXPECT_EQ(height, 3 * 26 + 16);
}

}  // namespace
}  // namespace uicontrolstest
