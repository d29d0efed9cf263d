// The bit control: the one lamp of its mask's entry, lit and coloured by the DTM's value and
// the entry's status, its state icon, its size and place, and that it sends nothing.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtBitControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// Members are destroyed in reverse order, so the model, declared first, outlives the controller
// that points to it, and the control goes before both.
class BitControl : public quillon::test::CountedControls {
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
    // The mask is set before Create, so the control knows its bit from the start. When called
    // again, the new control is built before the old one is released; the loop over several masks
    // therefore resets the control first.
    void Make(std::uint32_t mask)
    {
        control = std::make_unique<CFdtBitControl>(4, view.get(), &controller);
        control->SetBitMask(mask);
        control->Create();
    }
    void Update(const std::wstring& attributes, const std::wstring& entries)
    {
        control->Update(Element(L"<ControlData " + attributes + L">" + entries + L"</ControlData>"));
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtBitControl> control;
};

// The entries share one list, and the control picks the one whose value equals its mask. The value
// 0 is a real entry for the "nothing set" state, and 2147483648 is 0x80000000, which does not fit
// a signed 32-bit number.
constexpr wchar_t kEntries[] =
    L"<BitEnumerator value='0' label='No alarm' status='ok'/>"
    L"<BitEnumerator value='1' label='Alarm 1' status='failure'/>"
    L"<BitEnumerator value='2' label='Alarm 2' status='warning'/>"
    L"<BitEnumerator value='4' label='Check' status='function_check'/>"
    L"<BitEnumerator value='8' label='Service' status='OK'/>"
    L"<BitEnumerator value='2147483648' label='Top bit' status='maintenance_required'/>";

// With a mask other than zero, the lamp is lit when its bit is set in the value: mask 4 is lit for
// 6 (4 + 2) and dark for 2. Mask 0 has no bit to test, so it is lit for the value 0 and dark for
// 1. The colour belongs to the entry's status and stays the same when the lamp is dark.
TEST_F(BitControl, TheMasksLampLightsAndColoursByTheDtm)
{
    struct Case {
        std::uint32_t mask;
        const wchar_t* value;
        bool on;
        // A COLORREF is written 0x00BBGGRR, with red in the lowest byte: 0x0080FF is red 255,
        // green 128, blue 0, and 0xFF0000 is blue.
        COLORREF colour;
        const wchar_t* label;
    };
    const Case cases[] = {
        {4, L"6", true, 0x0080FF, L"Check"},  // function_check: orange
        {4, L"2", false, 0x0080FF, L"Check"},
        {0, L"0", true, 0x00FF00, L"No alarm"},  // both zero: lit
        {0, L"1", false, 0x00FF00, L"No alarm"},
        {1, L"3", true, 0x0000FF, L"Alarm 1"},                     // failure: red
        {2, L"2", true, 0x00FFFF, L"Alarm 2"},                     // warning: yellow
        {8, L"8", true, 0x00FF00, L"Service"},                     // "OK" is no "ok": green by the default rule
        {0x80000000u, L"2147483648", true, 0xFF0000, L"Top bit"},  // unsigned to the top bit; blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Make(c.mask);
        Update(std::wstring(L"value='") + c.value + L"'", kEntries);
        // Stops the test before an empty list would be indexed.
        ASSERT_EQ(control->GetLamps().size(), 1u);
        // A reference into the control, so it must not be used after the reset at the end of the
        // pass.
        const CLedItem& lamp = *control->GetLamps()[0];
        EXPECT_EQ(lamp.GetKey(), c.mask);
        EXPECT_EQ(lamp.IsOn(), c.on);
        EXPECT_EQ(lamp.GetColor(), c.colour);
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(lamp.GetLabelWindow()), c.label);
        control.reset();
    }
    EXPECT_TRUE(model.sent.empty()) << "a display raises no event";
}

// Bad input leaves the lamp as it was, and the lamp's window stays the same through all updates.
TEST_F(BitControl, AnUpdateSwitchesTheSameLampAndKeepsItOnBadInput)
{
    Make(2);
    Update(L"value='2'", kEntries);
    // Taken after the first update, since the lamp needs an entry to exist; comparing the handle
    // later shows whether the window was replaced.
    const HWND lamp = control->GetLamps()[0]->GetLampWindow();
    struct Step {
        const wchar_t* value;
        const wchar_t* entries;
        bool on;
    };
    // The steps build on each other, and on is the state expected after each. In the fourth, the
    // value 0 would switch the lamp off and the second entry matches the mask, but the key 'two'
    // ends the update first, so the lamp stays lit. The fifth sends the same value with a good
    // entry and does switch it off.
    const Step steps[] = {
        {L"0", kEntries, false},
        {L"7", kEntries, true},
        {L"x", kEntries, true},                                                   // a value that does not convert
        {L"0", L"<BitEnumerator value='two'/><BitEnumerator value='2'/>", true},  // nor a key: the update ends
        {L"0", L"<BitEnumerator value='2' label='Alarm 2'/>", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        Update(std::wstring(L"value='") + step.value + L"'", step.entries);
        ASSERT_EQ(control->GetLamps().size(), 1u);
        EXPECT_EQ(control->GetLamps()[0]->GetLampWindow(), lamp) << "never rebuilt";
        EXPECT_EQ(control->GetLamps()[0]->IsOn(), step.on);
    }
    control->Update(XmlNode());  // swallowed
    EXPECT_EQ(control->GetLamps().size(), 1u);
}

TEST_F(BitControl, TheStateIconFollowsTheDtm)
{
    Make(1);
    struct Case {
        const wchar_t* attributes;
        int kind;
        const wchar_t* tooltip;
    };
    // The cases run on one control, and each drops the attribute of the one before, so they also
    // show that an earlier state and its tooltip do not linger.
    const Case cases[] = {
        {L"value='1'", FdtControlState::None, L""},
        {L"value='1' available='0'", FdtControlState::NotAvailable, L""},
        // The inconsistency flag decides the error state of a display.
        {L"value='1' semanticError='Too high'", FdtControlState::None, L""},
        {L"value='1' inconsistentFlag='Differs from the device'", FdtControlState::SemanticError,
         L"Differs from the device"},
        {L"value='1' refreshing='1'", FdtControlState::Refreshing, L""},
        {L"value='1' modified='1'", FdtControlState::None, L""},  // no modified state
        {L"value='1' enabled='0'", FdtControlState::None, L""},   // a display is never greyed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.attributes));
        Update(c.attributes, kEntries);
        EXPECT_EQ(control->GetStateKind(), c.kind);
        // Looked up with find, so that a window without a tooltip adds no entry; a missing one
        // counts as the empty text.
        const auto tip = view->tooltips.find(control->GetWindow());
        EXPECT_EQ(tip == view->tooltips.end() ? L"" : tip->second, std::wstring(c.tooltip));
        EXPECT_TRUE(IsWindowEnabled(control->GetLamps()[0]->GetLampWindow()));
    }
    // The update carries no enabled attribute, so the disabled lamp and label can come only from
    // the edit model's answer, which reaches the control through the controller.
    model.editAllowed = false;
    Update(L"value='1'", kEntries);
    EXPECT_FALSE(IsWindowEnabled(control->GetLamps()[0]->GetLampWindow())) << "the controller allows no editing";
    EXPECT_FALSE(IsWindowEnabled(control->GetLamps()[0]->GetLabelWindow()));
}

TEST_F(BitControl, SizeAndPlaceFollowTheLamp)
{
    // The shared entries contain no value 16, so the control has a mask but no lamp for it.
    Make(16);
    Update(L"value='16'", kEntries);
    EXPECT_TRUE(control->GetLamps().empty()) << "no entry with the mask";
    int width = -1;
    int height = -1;
    control->GetSize(width, height);
    // Without a lamp, just the fixed left part of 26 pixels remains, and the height is 0.
    EXPECT_EQ(width, 10 + 16);
    EXPECT_EQ(height, 0) << "never negative";
    Update(L"value='16'", L"<BitEnumerator value='16' label='Sensor' status='error'/>");
    ASSERT_EQ(control->GetLamps().size(), 1u);
    const CLedItem& lamp = *control->GetLamps()[0];
    control->GetSize(width, height);
    // With a lamp, the label's width and 25 more pixels are added: a label of 40 gives 26 + 40 +
    // 25 = 91.
    EXPECT_EQ(width, 10 + 16 + lamp.GetLabelWidth() + 25);
    EXPECT_EQ(height, 20);
    control->Move(40, 30);
    int x = 0;
    int y = 0;
    control->GetPosition(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    RECT rect{};
    GetWindowRect(lamp.GetLampWindow(), &rect);
    POINT corner{rect.left, rect.top};
    // GetWindowRect gives screen coordinates while Move works in those of the parent, so the
    // corner is converted before it is compared.
    ScreenToClient(parent, &corner);
    // The lamp stands behind the fixed left part: moved to x 40 it begins at 40 + 26 = 66,
    // although GetPosition answers 40 for the control.
    EXPECT_EQ(corner.x, 40 + 10 + 16);
    EXPECT_EQ(corner.y, 30);
    EXPECT_EQ(control->GetTypeName(), L"FdtBitControl");
}

}  // namespace
}  // namespace uicontrolstest
