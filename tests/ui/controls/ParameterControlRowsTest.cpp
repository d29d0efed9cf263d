// The rows that build the parameter controls from their layout elements: what each hands to its
// control from the element.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtBitEnumeratedControl.h"
#include "ui/controls/FdtComboBoxControl.h"
#include "ui/controls/FdtCustomComboBoxControl.h"
#include "ui/controls/FdtOptionControl.h"
#include "ui/controls/ParameterControlRows.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// The controls made here are locals of the tests and so are destroyed before the base's TearDown,
// while the view, the controller and the model are still alive.
class ParameterControlRows : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
    }
    template <class Build>
    std::unique_ptr<IFdtControl> Make(Build build, const std::wstring& xml, unsigned reads)
    {
        // The document is kept in the fixture so that the element outlives this call. A second
        // call replaces it, so a test should not hold on to nodes of an earlier one.
        document = CreateXmlDocument(xml);
        // The kind's name is passed empty, so the builders tested here get everything from the
        // element and the context.
        return build(L"", ReadElementLayout(document.documentElement(), reads), BuildContext{view.get(), &controller});
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    XmlDocument document;
};

TEST_F(ParameterControlRows, BitMasksOfTheLayoutStayUnsigned)
{
    // 2147483648 is bit 31 alone and 4294967295 is all 32 bits. Neither fits a signed 32-bit
    // number, so reading them as signed would lose the masks.
    auto control = Make(BuildBitEnumeratedControl,
                        L"<FdtBitEnumeratedControl tag='7' enabled='1'><BitEnumerator label='Top' value='2147483648'/>"
                        L"<BitEnumerator label='All' value='4294967295'/></FdtBitEnumeratedControl>",
                        ElementReads::Lines);
    auto* bits = dynamic_cast<CFdtBitEnumeratedControl*>(control.get());
    ASSERT_EQ(bits->GetCheckBoxes().size(), 2u);
    EXPECT_EQ(bits->GetCheckBoxes()[0]->GetMask(), 0x80000000u);
    EXPECT_EQ(bits->GetCheckBoxes()[1]->GetMask(), 0xFFFFFFFFu);
    EXPECT_EQ(bits->GetTag(), L"7");
}

TEST_F(ParameterControlRows, ALayoutThatDisablesKeepsTheControlDisabled)
{
    struct Case {
        const char* name;
        // A plain function pointer, so one loop can run both builders.
        std::unique_ptr<IFdtControl> (*build)(const wchar_t*, const ElementLayout&, const BuildContext&);
        const wchar_t* element;
    };
    const Case cases[] = {
        {"combo_box", BuildComboBoxControl, L"FdtComboBoxControl"},
        {"custom_combo_box", BuildCustomComboBoxControl, L"FdtCustomComboBoxControl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = Make(
            c.build,
            std::wstring(L"<") + c.element + L" tag='3' enabled='0'><Choice caption='a' tag='1'/></" + c.element + L">",
            ElementReads::Choices);
        // The layout said enabled='0' and the update says enabled='1'. The layout must win,
        // otherwise any refresh would open a control that the view has locked.
        control->Update(Element(L"<ControlData value='1' enabled='1'/>"));
        // Stays null if the builder returned some other kind, which the assertion after the casts
        // reports.
        HWND box = nullptr;
        if (auto* combo = dynamic_cast<CFdtComboBoxControl*>(control.get())) {
            box = combo->m_hWnd;
        } else if (auto* custom = dynamic_cast<CFdtCustomComboBoxControl*>(control.get())) {
            box = custom->m_hWnd;
            EXPECT_FALSE(custom->IsEnabled());
        }
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(IsWindowEnabled(box));
    }
}

TEST_F(ParameterControlRows, TheOptionArrangementComesFromTheLayout)
{
    auto control = Make(BuildOptionControl,
                        L"<FdtOptionControl tag='4' horizontal='true' itemsEachLine='0'><Choice caption='a' tag='1'/>"
                        L"<Choice caption='b' tag='2'/></FdtOptionControl>",
                        ElementReads::Choices | ElementReads::Arrangement);
    auto* option = dynamic_cast<CFdtOptionControl*>(control.get());
    ASSERT_EQ(option->GetButtons().size(), 2u);
    RECT first{};
    RECT second{};
    GetWindowRect(option->GetButtons()[0]->m_hWnd, &first);
    GetWindowRect(option->GetButtons()[1]->m_hWnd, &second);
    // Equal top edges mean that both buttons stand in one row.
    EXPECT_EQ(first.top, second.top) << "0 per line is no limit: one line";
    // No update has come yet, so the first choice is the selected one from the start.
    EXPECT_EQ(option->GetChoices().GetSelected().GetValue(), L"1");
}

TEST_F(ParameterControlRows, ACustomDialogTagMustBeAnUnsignedNumber)
{
    // The tag serves as the control's id here, which is why it has to be a number.
    EXPECT_EQ(Make(BuildCustomDialogControl, L"<FdtCustomDialogControl tag='7'/>", 0)->GetControlId(), 7);
    // Text that is no number and a missing tag both make the builder throw; it does not fall back
    // to some default id.
    for (const wchar_t* xml : {L"<FdtCustomDialogControl tag='x'/>", L"<FdtCustomDialogControl/>"})
        EXPECT_THROW(Make(BuildCustomDialogControl, xml, 0), std::exception) << WideToUtf8(xml);
}

}  // namespace
}  // namespace uicontrolstest
