#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/CustomControlFactory.h"
#include "ui/controls/FdtControlFactory.h"
#include "ui/controls/FdtPlaceholderControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

class CustomFactory : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
    }
    void TearDown() override
    {
        controls.clear();
        CountedControls::TearDown();
    }
    // Through the standard factory, as the view builder calls it.
    CFdtPlaceholderControl* Create(const std::wstring& xml)
    {
        auto control = CFdtControlFactory::Instance().CreateControl(Element(xml), view.get(), &controller, &custom);
        auto* placeholder = dynamic_cast<CFdtPlaceholderControl*>(control.get());
        if (control) controls.push_back(std::move(control));
        return placeholder;
    }

    CUIController controller;
    CCustomControlFactory custom;
    std::unique_ptr<RecordingView> view;
    std::vector<std::unique_ptr<IFdtControl>> controls;
};

class CustomKindTable : public CustomFactory, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(CustomKindTable, EveryCustomKindStandsAsAPlaceholder)
{
    const std::wstring name = GetParam();
    CFdtPlaceholderControl* control = Create(L"<" + name + L" label='Concentration' tag='P_7' controlId='5'/>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetTypeName(), name);
    EXPECT_EQ(control->GetControlId(), 5);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Concentration");
}

INSTANTIATE_TEST_SUITE_P(CustomFactory, CustomKindTable,
                         testing::Values(L"FdtBitControl",
                                         L"FdtDatePickerControl",
                                         L"FdtNumericControl", L"FdtCustomComboBoxControl",
                                         L"FdtEnumTextControl"));

TEST_F(CustomFactory, TheStaticControlIsKeyedByItsLabel)
{
    auto heading = CFdtControlFactory::Instance().CreateControl(
        Element(L"<FdtStaticControl label='Serial' tag='P_9'/>"), view.get(), &controller, &custom);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetTypeName(), L"FdtStaticControl");
    EXPECT_EQ(heading->GetTag(), L"Serial");
    EXPECT_EQ(Create(L"<FdtNumericControl label='Serial' tag='P_9'/>")->GetTag(), L"P_9");
}

TEST_F(CustomFactory, TheEnumerationTextReadsNoLocation)
{
    CFdtPlaceholderControl* control =
        Create(L"<FdtEnumTextControl><Location x='40' y='40' newRow='0' column='1'/></FdtEnumTextControl>");
    int x = -1;
    int y = -1;
    control->GetPosition(x, y);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(control->GetNewRow());
    EXPECT_EQ(control->GetColumn(), 1);
}

TEST_F(CustomFactory, UnknownNamesAndDialogsWithoutAHostGiveNothing)
{
    EXPECT_EQ(Create(L"<FdtCustomDialogControl tag='7'/>"), nullptr);
    EXPECT_EQ(Create(L"<FdtSomethingElse/>"), nullptr);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

TEST_F(CustomFactory, TheLedControlsReadNoVisibilityFromTheirLayout)
{
    // Their update ignores "./@visible" and swallows what fails, so the control is made.
    auto led = CFdtControlFactory::Instance().CreateControl(Element(L"<FdtLEDControl2 enabled='1' visible='maybe'/>"),
                                                            view.get(), &controller, &custom);
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->GetTypeName(), L"FdtLEDControl2");
}

TEST_F(CustomFactory, MalformedAttributesLeaveNoWindow)
{
    for (const wchar_t* xml : {L"<FdtBitControl bitMask='0x10'/>", L"<FdtFloatBarControl horizontalBar='no'/>",
                               L"<FdtBitControl enabled='1' visible='maybe'/>"}) {
        EXPECT_THROW(Create(xml), std::runtime_error) << std::string(xml, xml + 20);
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    }
}

}  // namespace
}  // namespace uicontrolstest
