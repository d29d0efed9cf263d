// The bit enumeration's validator after a value it refused: the error icon stays only as long
// as the value shown is one the validator refuses.
#include <gtest/gtest.h>

#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtBitEnumeratedControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// With the fixture's masks 0x1 and 0x6, Low alone gives 1 and passes, while Pair alone gives 6 and
// both together give 7, which are refused.
constexpr wchar_t kUpToThree[] = L"<Validator type='numericRange' min='0' max='3'/>";

struct AfterRefusalCase {
    const char* name;
    const wchar_t* attributes;  // of the DTM's next ControlData
    bool withValidator;         // it carries the validator again
    int kind;                   // the state it leaves
};

// Each case starts from the same refused click and differs only in the update that follows it.
class BitEnumeratedValidation : public quillon::test::CountedControls,
                                public testing::WithParamInterface<AfterRefusalCase> {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
        CBitEnumeratorList entries;
        entries.Add(CBitEnumerator(L"Low", L"", 0x1));
        entries.Add(CBitEnumerator(L"Pair", L"", 0x6));
        control = std::make_unique<CFdtBitEnumeratedControl>(4, view.get(), &controller, false, false);
        // The entries are set before Create, and Click later picks a check box by its entry's
        // position: 0 for Low, 1 for Pair.
        control->SetBitEnumerators(entries);
        control->Create();
    }
    void TearDown() override
    {
        // The control is released before the base class tears down, and before the view and
        // controller it was given, which are destroyed with the fixture.
        control.reset();
        CountedControls::TearDown();
    }
    void Update(const std::wstring& attributes, bool withValidator)
    {
        // For value='1' with the validator this builds a ControlData element with that attribute
        // and the numericRange element as its child. Without the validator the element has no
        // child.
        control->Update(
            Element(L"<ControlData " + attributes + L">" + (withValidator ? kUpToThree : L"") + L"</ControlData>"));
    }
    void Click(std::size_t index)
    {
        const HWND box = control->GetCheckBoxes()[index]->m_hWnd;
        // BM_CLICK presses the box as a mouse would, and the second message hands it the reflected
        // notification. Together they must count as one change, since the test expects exactly one
        // value sent.
        SendMessage(box, BM_CLICK, 0, 0);
        SendMessage(box, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    }

    // The state icon's tooltip; empty when it has none.
    std::wstring Tooltip() const
    {
        // A lookup with find leaves the map alone, where the index operator would add an empty
        // entry and could not be used in a const method.
        const auto found = view->tooltips.find(control->GetStateIconWindow());
        return found == view->tooltips.end() ? L"" : found->second;
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtBitEnumeratedControl> control;
};

TEST_P(BitEnumeratedValidation, AfterARefusedClickTheIconFollowsTheValueShown)
{
    Update(L"value='0'", true);
    // From 0, checking the 0x6 entry gives 6, above the maximum of 3. The value still reaches the
    // model, but marked as not valid.
    Click(1);  // 6: above the validator's maximum
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_FALSE(model.sent[0].valid);
    ASSERT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    // The text is kept before the next update, so the cases that stay refused can be checked for
    // the same tooltip and the others for none.
    const std::wstring refusal = Tooltip();

    Update(GetParam().attributes, GetParam().withValidator);
    EXPECT_EQ(control->GetStateKind(), GetParam().kind);
    EXPECT_EQ(Tooltip(), GetParam().kind == FdtControlState::SemanticError ? refusal : L"");
}

// 7 is 0x1 and 0x6 together, so a new value from the DTM is refused as well. Without a value
// attribute the refused 6 stays shown and keeps its error, but available='0' takes precedence over
// that error.
const AfterRefusalCase kAfterRefusal[] = {
    {"a_valid_value", L"value='1'", true, FdtControlState::None},
    {"a_valid_modified_value", L"value='2' modified='1'", true, FdtControlState::Modified},
    {"no_validator_any_more", L"value='6'", false, FdtControlState::None},
    {"the_dtm_keeps_a_refused_value", L"value='7'", true, FdtControlState::SemanticError},
    {"no_value_keeps_the_refused_one", L"", true, FdtControlState::SemanticError},
    {"not_available", L"available='0'", true, FdtControlState::NotAvailable},
};

INSTANTIATE_TEST_SUITE_P(BitEnumeratedControl, BitEnumeratedValidation, testing::ValuesIn(kAfterRefusal),
                         [](const testing::TestParamInfo<AfterRefusalCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters, digits and underscores only.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace uicontrolstest
