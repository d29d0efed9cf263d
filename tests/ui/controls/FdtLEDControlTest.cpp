// The LED controls: which lamps light, their colours by status (0x00BBGGRR), when the lamp set
// is rebuilt, their enabled state by the controller, and the caption line of the second kind.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtLEDControl.h"
#include "ui/controls/FdtLEDControl2.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// The first two tests check the plain rules, when a lamp is lit and which colour a status gives,
// without any window. The rest run whole LED controls: an update carries one value and a list of
// BitEnumerator entries, each entry becomes a lamp, and its key is compared with the value. Lamps
// are kept as long as the keys stay the same and are replaced otherwise, so window handles and
// tooltips have to be followed across updates. The edit model decides whether the lamps are
// enabled.
struct LampCase {
    std::uint32_t value;
    std::uint32_t key;
    bool on;
};

class LedLit : public ::testing::TestWithParam<LampCase> {};

TEST_P(LedLit, WhenTheBitsMeetOrBothAreZero)
{
    const LampCase& c = GetParam();
    EXPECT_EQ(LedIsOn(c.value, c.key), c.on) << c.value << " / " << c.key;
}

// One shared bit is enough: 2 and 3 share bit 1, so the lamp is on, while 4 and 3 share none. A
// key of 0 has no bits to share and lights only for the value 0. The last case makes sure the top
// bit counts like the others.
INSTANTIATE_TEST_SUITE_P(Lamps, LedLit,
                         ::testing::Values(LampCase{0, 0, true}, LampCase{1, 0, false}, LampCase{2, 3, true},
                                           LampCase{4, 3, false}, LampCase{0, 1, false},
                                           LampCase{0x80000000u, 0x80000000u, true}));

struct ColourCase {
    const wchar_t* status;
    COLORREF colour;
};

class LedColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(LedColour, FollowsTheStatusText)
{
    EXPECT_EQ(LedStatusColor(GetParam().status), GetParam().colour) << GetParam().status;
}

// The comparison is case-sensitive, and a text that is not recognised, the empty one included,
// falls back to green: "failure" is red but "Failure" is green.
INSTANTIATE_TEST_SUITE_P(Statuses, LedColour,
                         ::testing::Values(ColourCase{L"ok", RGB(0, 255, 0)}, ColourCase{L"warning", RGB(255, 255, 0)},
                                           ColourCase{L"error", RGB(255, 0, 0)}, ColourCase{L"normal", RGB(0, 255, 0)},
                                           ColourCase{L"maintenance_required", RGB(0, 0, 255)},
                                           ColourCase{L"out_of_specification", RGB(255, 255, 0)},
                                           ColourCase{L"function_check", RGB(255, 128, 0)},
                                           ColourCase{L"failure", RGB(255, 0, 0)},
                                           ColourCase{L"Failure", RGB(0, 255, 0)}, ColourCase{L"", RGB(0, 255, 0)}));

class LedControls : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
    }
    void TearDown() override
    {
        // Each test creates at most one of the two; resetting an empty pointer does nothing, so
        // both can be released here before the parent and the view go.
        led.reset();
        led2.reset();
        CountedControls::TearDown();
    }
    void MakeLed()
    {
        led = std::make_unique<CFdtLEDControl>(4, view.get(), &controller);
        led->Create();
    }
    // The value stays text, so a test can also pass one that is not a number.
    static std::wstring Data(const wchar_t* value, const wchar_t* entries)
    {
        return std::wstring(L"<ControlData value='") + value + L"'>" + entries + L"</ControlData>";
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtLEDControl> led;
    std::unique_ptr<CFdtLEDControl2> led2;
};

// Two entries stand for a bit each and the one with key 0 lights when no bit is set. It carries no
// status and so takes the default green.
constexpr wchar_t kThree[] =
    L"<BitEnumerator value='1' label='Alarm 1' status='failure'/>"
    L"<BitEnumerator value='2' label='Alarm 2' status='warning'/>"
    L"<BitEnumerator value='0' label='Normal'/>";

TEST_F(LedControls, LampsLightAndColourByTheirEntries)
{
    MakeLed();
    // Lamps come from the entries of an update, so there are none after creation.
    EXPECT_TRUE(led->GetLeds().empty());
    struct Step {
        const wchar_t* value;
        bool on[3];
    };
    // The value 3 holds both bits, so both alarms light and the lamp with key 0 goes out; the
    // value 0 does the opposite.
    for (const Step& step :
         {Step{L"0", {false, false, true}}, Step{L"3", {true, true, false}}, Step{L"2", {false, true, false}}}) {
        led->Update(Element(Data(step.value, kThree)));
        // The size is asserted because the loop below indexes three lamps.
        ASSERT_EQ(led->GetLeds().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(led->GetLeds()[i]->IsOn(), step.on[i]) << step.value << i;
    }
    EXPECT_EQ(led->GetLeds()[0]->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(led->GetLeds()[1]->GetColor(), RGB(255, 255, 0));
    EXPECT_EQ(led->GetLeds()[2]->GetColor(), RGB(0, 255, 0));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(led->GetLeds()[1]->GetLabelWindow()), L"Alarm 2");
    int width = 0;
    int height = 0;
    led->GetSize(width, height);
    EXPECT_EQ(height, 75);
}

TEST_F(LedControls, SameKeysKeepTheLampsOtherKeysRebuildThem)
{
    MakeLed();
    led->Update(Element(Data(L"0", kThree)));
    const CLedItem* first = led->GetLeds()[0].get();
    // The window handle is kept for the later checks, since the lamp object itself is gone after a
    // rebuild and must not be read then.
    const HWND firstLamp = first->GetLampWindow();
    led->Update(Element(Data(L"1", kThree)));
    EXPECT_EQ(led->GetLeds()[0]->GetLampWindow(), firstLamp) << "kept, only switched";
    led->Update(Element(Data(L"1", L"<BitEnumerator value='1'/><BitEnumerator value='2'/>")));
    ASSERT_EQ(led->GetLeds().size(), 2u);
    EXPECT_FALSE(IsWindow(firstLamp)) << "a different number of entries rebuilds";
}

TEST_F(LedControls, RebuiltLampsLeaveNoTooltipsBehind)
{
    MakeLed();
    led->Update(Element(Data(L"0", L"<BitEnumerator value='1' tooltip='First alarm'/>")));
    const HWND lamp = led->GetLeds()[0]->GetLampWindow();
    EXPECT_EQ(view->tooltips[lamp], L"First alarm");
    // The number of entries stays at one here, so it is the changed key, 1 to 4, that replaces the
    // lamp and must take its tooltip along.
    led->Update(Element(Data(L"0", L"<BitEnumerator value='4'/>")));
    // Asks with count because the index operator would insert an empty entry, and the final check
    // needs an empty map.
    EXPECT_EQ(view->tooltips.count(lamp), 0u);
    led.reset();
    EXPECT_TRUE(view->tooltips.empty());
}

TEST_F(LedControls, LampsFollowTheEditingPermissionNotTheViewData)
{
    MakeLed();
    for (bool allowed : {true, false}) {
        model.editAllowed = allowed;
        // The data says enabled='0' in both rounds, yet the lamp follows the model; the second
        // round also shows that the permission is read again on an update that keeps the lamp.
        led->Update(Element(L"<ControlData value='1' enabled='0'><BitEnumerator value='1'/></ControlData>"));
        EXPECT_EQ(IsWindowEnabled(led->GetLeds()[0]->GetLampWindow()) != FALSE, allowed);
    }
}

TEST_F(LedControls, AValueThatDoesNotConvertEndsTheUpdateQuietly)
{
    MakeLed();
    led->Update(Element(Data(L"1", kThree)));
    EXPECT_NO_THROW(led->Update(Element(Data(L"x", kThree))));
    // The failed update leaves the lamps as the value 1 had set them, so the first alarm is still
    // lit.
    EXPECT_TRUE(led->GetLeds()[0]->IsOn());
    EXPECT_NO_THROW(led->Update(XmlNode()));
}

TEST_F(LedControls, InconsistentFlagShowsTheSemanticError)
{
    MakeLed();
    led->Update(
        Element(L"<ControlData value='0' inconsistentFlag='Mismatch'><BitEnumerator value='1'/></ControlData>"));
    EXPECT_EQ(led->GetStateKind(), FdtControlState::SemanticError);
    // An update without the flag clears the error, so the state follows the latest data and does
    // not stick.
    led->Update(Element(L"<ControlData value='0'><BitEnumerator value='1'/></ControlData>"));
    EXPECT_EQ(led->GetStateKind(), FdtControlState::None);
}

TEST_F(LedControls, TheCaptionLineReachesTheAvailableWidth)
{
    led2 = std::make_unique<CFdtLEDControl2>(5, view.get(), &controller);
    led2->Create();
    led2->SetLabelText(L"Relays");
    // The width is set before any update, so the caption line has to reach it without lamps being
    // present.
    led2->SetAvailableWidth(500);
    EXPECT_EQ(led2->GetControlWidth(), 500);
    RECT line{};
    GetWindowRect(led2->GetSeparatorWindow(), &line);
    RECT caption{};
    GetWindowRect(led2->GetWindow(), &caption);
    // Both rectangles are in screen coordinates, so only their difference is compared and the
    // position of the parent does not matter.
    EXPECT_EQ(line.right - caption.left, 500);
    EXPECT_GT(line.left, caption.left);
    led2->Update(Element(Data(L"1", L"<BitEnumerator value='1'/>")));
    RECT lamp{};
    GetWindowRect(led2->GetLeds()[0]->GetLampWindow(), &lamp);
    EXPECT_EQ(lamp.top - caption.top, 20) << "the lamps begin under the caption";
    EXPECT_EQ(led2->GetTypeName(), L"FdtLEDControl2");
}

}  // namespace
}  // namespace uicontrolstest
