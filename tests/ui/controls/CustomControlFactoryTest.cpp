/*
 * Builds controls from one-line layout elements and checks what comes out: the class, ids, tag,
 * label, and which windows exist under the test's parent window. The XML text goes through the
 * standard factory, which gets the custom factory as its last argument, together with a recording
 * view and a controller. The fixture keeps the controls that Create makes until TearDown, so the
 * tests work with plain pointers. A hosted dialog has to be registered with the controller before
 * its control is built, because the control finds it by its tag. The later tests cover layouts
 * that are disabled, unknown or malformed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "platform/base/Utf8.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/CustomControlFactory.h"
#include "ui/controls/FdtAnalogDisplayControl.h"
#include "ui/controls/FdtBitControl.h"
#include "ui/controls/FdtControlFactory.h"
#include "ui/controls/FdtCustomComboBoxControl.h"
#include "ui/controls/FdtCustomDialogControl.h"
#include "ui/controls/FdtDatePickerControl.h"
#include "ui/controls/FdtEnumTextControl.h"
#include "ui/controls/FdtFloatBarControl.h"
#include "ui/controls/FdtLEDControl.h"
#include "ui/controls/FdtLEDControl2.h"
#include "ui/controls/FdtLabelButtonControl.h"
#include "ui/controls/FdtNumericControl.h"
#include "ui/shell/IHostedDialog.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// A dialog without a window of its own that records what its control asks of it.
class WindowlessDialog : public IHostedDialog {
public:
    // There is no native window to offer, so what the control does to the dialog can be seen only
    // through the two records below.
    HWND GetWindow() const override { return nullptr; }
    void Show() override { calls.push_back(L"Show"); }
    void Hide() override { calls.push_back(L"Hide"); }
    void AttachToView(IApplicationView* view) override { attached = view; }
    void SetParentWindow(HWND) override {}
    bool IsActive() const override { return true; }
    void Deactivate() override {}
    void OnUpdateUI(int, const std::wstring&) override {}

    // Names of the Show and Hide calls in the order they came, so one comparison checks both their
    // number and their sequence.
    std::vector<std::wstring> calls;
    // Not owned: it is the view last handed to AttachToView, kept to be compared by address.
    IApplicationView* attached = nullptr;
};

// The controls get raw pointers to the view and the controller, so both must outlive them. The
// member order supports this too: controls is declared last and is therefore destroyed first.
class CustomFactory : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        // The base goes first because the view is built on its parent window.
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
    }
    void TearDown() override
    {
        // The controls go while the view, the controller and the base's parent window still exist;
        // after the base's TearDown they would be destroyed too late.
        controls.clear();
        CountedControls::TearDown();
    }
    // Through the standard factory, as the view builder calls it; the control as the class the
    // test expects.
    template <class Control = IFdtControl>
    Control* Create(const std::wstring& xml)
    {
        auto control = CFdtControlFactory::Instance().CreateControl(Element(xml), view.get(), &controller, &custom);
        // The cast happens before the move, while control still holds the object. The result is
        // null both when the factory made nothing and when it made another class, so a test that
        // needs to tell these apart asks for IFdtControl.
        auto* typed = dynamic_cast<Control*>(control.get());
        // Moving the unique_ptr leaves the object where it is, so typed stays valid until TearDown
        // clears the list. A control of an unexpected class is kept as well.
        if (control) controls.push_back(std::move(control));
        return typed;
    }

    CUIController controller;
    CCustomControlFactory custom;
    std::unique_ptr<RecordingView> view;
    std::vector<std::unique_ptr<IFdtControl>> controls;
};

struct CustomKind {
    const wchar_t* name;
    // A reference is enough, since a type_info object lives until the program ends.
    const std::type_info& type;  // the class the factory builds for it
};

class CustomKindTable : public CustomFactory, public testing::WithParamInterface<CustomKind> {};

// Every kind of the custom factory is built by its own class, with the element's control id.
TEST_P(CustomKindTable, EachKindIsBuiltByItsOwnClass)
{
    const std::wstring name = GetParam().name;
    // The tag and the control id differ on purpose: a control that took its id from the tag would
    // answer 7 instead of 5.
    auto* control = Create<IFdtControl>(L"<" + name + L" label='Concentration' tag='7' controlId='5'/>");
    // An ASSERT, because typeid on a dereferenced null pointer would throw std::bad_typeid below.
    ASSERT_NE(control, nullptr);
    // typeid compares the exact dynamic class. A dynamic_cast would also accept a class derived
    // from the expected one.
    EXPECT_EQ(typeid(*control), GetParam().type) << WideToUtf8(name);
    EXPECT_EQ(control->GetControlId(), 5);
}

// The last argument names each test after its kind, so a failure reads as FdtLEDControl2 instead
// of an index. googletest needs these names to be unique and made of letters, digits and
// underscores; a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(CustomFactory, CustomKindTable,
                         testing::Values(CustomKind{L"FdtBitControl", typeid(CFdtBitControl)},
                                         CustomKind{L"FdtDatePickerControl", typeid(CFdtDatePickerControl)},
                                         CustomKind{L"FdtNumericControl", typeid(CFdtNumericControl)},
                                         CustomKind{L"FdtEnumTextControl", typeid(CFdtEnumTextControl)},
                                         CustomKind{L"FdtCustomComboBoxControl", typeid(CFdtCustomComboBoxControl)},
                                         CustomKind{L"FdtLEDControl", typeid(CFdtLEDControl)},
                                         CustomKind{L"FdtLEDControl2", typeid(CFdtLEDControl2)},
                                         CustomKind{L"FdtFloatBarControl", typeid(CFdtFloatBarControl)},
                                         CustomKind{L"FdtAnalogDisplayControl", typeid(CFdtAnalogDisplayControl)},
                                         CustomKind{L"FdtLabelButtonControl", typeid(CFdtLabelButtonControl)}),
                         [](const testing::TestParamInfo<CustomKind>& info) { return WideToUtf8(info.param.name); });

// The numeric and enumeration-text fields are text controls of their own class; the
// enumeration text answers the text control's type name.
TEST_F(CustomFactory, NumericAndEnumerationTextAreTextControls)
{
    struct Case {
        const wchar_t* element;
        const std::type_info& type;
        const wchar_t* typeName;
    };
    for (const Case& c : {Case{L"FdtNumericControl", typeid(CFdtNumericControl), L"FdtNumericControl"},
                          Case{L"FdtEnumTextControl", typeid(CFdtEnumTextControl), L"FdtTextControl"}}) {
        // Asking for CFdtTextControl is a check in itself: Create returns null unless the built
        // class derives from it.
        auto* control = Create<CFdtTextControl>(L"<" + std::wstring(c.element) +
                                                L" label='Concentration' unit='ppm' tag='P_7' controlId='5'/>");
        ASSERT_NE(control, nullptr) << WideToUtf8(c.element);
        // The exact class is compared as well, since a plain CFdtTextControl would pass the cast
        // above.
        EXPECT_EQ(typeid(*control), c.type);
        EXPECT_EQ(control->GetTypeName(), c.typeName);
        EXPECT_EQ(control->GetControlId(), 5);
        EXPECT_EQ(control->GetTag(), L"P_7");
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Concentration");
    }
    // The width 4 comes from the digit in '%4X'. The switch enabled='0' has to show in two places,
    // the control's own flag and the read-only style of its edit window.
    auto* hex = Create<CFdtNumericControl>(L"<FdtNumericControl editFormat='%4X' enabled='0'/>");
    EXPECT_EQ(hex->GetEditFormatKind(), 14);
    EXPECT_EQ(hex->GetIntegerWidth(), 4u);
    EXPECT_TRUE(hex->IsDisabledByLayout());
    EXPECT_TRUE(GetWindowLongW(hex->GetValueWindow(), GWL_STYLE) & ES_READONLY);
    // The unit and the string length are taken from the layout element itself; no Update is sent
    // here.
    auto* units = Create<CFdtEnumTextControl>(L"<FdtEnumTextControl unit='ppm' stringLength='3'/>");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(units->GetUnitWindow()), L"ppm");
    EXPECT_EQ(units->GetStringLength(), 3);
}

// The kinds with their own class: the custom combo box and the custom dialog, whose tag is its
// dialog id and its control id.
TEST_F(CustomFactory, TheBuiltKindsAreTheirOwnClasses)
{
    auto* combo = Create<IFdtControl>(L"<FdtCustomComboBoxControl label='Concentration' tag='P_7' controlId='5'/>");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(typeid(*combo), typeid(CFdtCustomComboBoxControl));
    EXPECT_EQ(combo->GetTypeName(), L"FdtCustomComboBoxControl");
    EXPECT_EQ(combo->GetControlId(), 5);
    EXPECT_EQ(combo->GetTag(), L"P_7");
    // The cast to a reference throws std::bad_cast for a wrong class, whereas a pointer cast would
    // hand a null to GetLabelWindow.
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(dynamic_cast<CFdtCustomComboBoxControl&>(*combo).GetLabelWindow()),
              L"Concentration");
    // The element has no controlId, so the 7 can come only from the tag. The test adds no dialog
    // to the controller, and HasHostedDialog is still expected to be true.
    auto* dialog = Create<IFdtControl>(L"<FdtCustomDialogControl tag='7'/>");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(typeid(*dialog), typeid(CFdtCustomDialogControl));
    EXPECT_EQ(dialog->GetTypeName(), L"FdtCustomDialogControl");
    EXPECT_EQ(dialog->GetControlId(), 7);
    EXPECT_TRUE(dialog->HasHostedDialog());
    // The mask 4 matches the one enumerator with value 4, which gives one lamp although the test
    // itself never calls Update.
    auto* bit = Create<CFdtBitControl>(
        L"<FdtBitControl tag='P_3' controlId='6' bitMask='4'><BitEnumerator value='4' label='Check'/></FdtBitControl>");
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->GetBitMask(), 4u);
    EXPECT_EQ(bit->GetTag(), L"P_3");
    EXPECT_EQ(bit->GetLamps().size(), 1u) << "the first update is the layout element's";
    auto* date = Create<CFdtDatePickerControl>(L"<FdtDatePickerControl label='Date' tag='P_131' controlId='8'/>");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetTag(), L"P_131");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(date->GetLabelWindow()), L"Date");
}

// A static control answers its label as its tag: with label 'Serial' and tag 'P_9' the result is
// 'Serial', so the tag attribute has no effect on it.
TEST_F(CustomFactory, TheStaticControlIsKeyedByItsLabel)
{
    auto heading = CFdtControlFactory::Instance().CreateControl(
        Element(L"<FdtStaticControl label='Serial' tag='P_9'/>"), view.get(), &controller, &custom);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetTypeName(), L"FdtStaticControl");
    EXPECT_EQ(heading->GetTag(), L"Serial");
    // The counterpart: the same two attributes on a numeric field give 'P_9', so the rule belongs
    // to the static control and not to the factory in general.
    EXPECT_EQ(Create<CFdtNumericControl>(L"<FdtNumericControl label='Serial' tag='P_9'/>")->GetTag(), L"P_9");
}

TEST_F(CustomFactory, TheEnumerationTextReadsNoLocation)
{
    auto* control = Create<CFdtEnumTextControl>(
        L"<FdtEnumTextControl><Location x='40' y='40' newRow='0' column='1'/></FdtEnumTextControl>");
    // Starting at -1 shows that GetPosition really writes: an untouched y would fail the
    // comparison with 0. The layout's y='40' must not arrive there.
    int x = -1;
    int y = -1;
    control->GetPosition(x, y);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(control->GetNewRow());
    EXPECT_EQ(control->GetColumn(), 1);
}

TEST_F(CustomFactory, ADialogControlHostsTheControllersDialogUnderItsTag)
{
    std::unique_ptr<IHostedDialog> made = std::make_unique<WindowlessDialog>();
    // The raw pointer is taken before AddDialog gets the unique_ptr, because made may be empty
    // afterwards. The static_cast is sound since the object was created as a WindowlessDialog two
    // steps above.
    auto* dialog = static_cast<WindowlessDialog*>(made.get());
    // Registered before the control is created, under the same number 7 that the element carries
    // as its tag. The ASSERT ends the test if the controller refuses it.
    ASSERT_TRUE(controller.AddDialog(7, made));
    auto* control = Create<CFdtCustomDialogControl>(
        L"<FdtCustomDialogControl tag='7'><Location newRow='0' column='2'/></FdtCustomDialogControl>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetControlId(), 7);
    EXPECT_TRUE(control->IsEnabled());
    EXPECT_EQ(dialog->attached, view.get());
    // The whole list is compared, so a second Show or a Hide during creation would fail as well.
    EXPECT_EQ(dialog->calls, std::vector<std::wstring>{L"Show"});
    // Unlike the x and y of the enumeration text, row and column of this Location are expected to
    // arrive: newRow='0' gives false and column='2' gives 2.
    EXPECT_FALSE(control->GetNewRow());
    EXPECT_EQ(control->GetColumn(), 2);
}

// A dialog that no one registered leaves an empty place and makes no window.
TEST_F(CustomFactory, UnknownNamesGiveNothingAndDialogsWithoutAHostNoWindow)
{
    // googletest builds a new fixture for each test, so the dialog registered as 7 in another test
    // is not in this controller.
    EXPECT_NE(Create<CFdtCustomDialogControl>(L"<FdtCustomDialogControl tag='7'/>"), nullptr);
    EXPECT_EQ(Create<IFdtControl>(L"<FdtSomethingElse/>"), nullptr);
    // GW_CHILD gives the first child window, so null means the parent has none. The dialog control
    // is still alive in controls at this point, which makes the answer cover it too.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

TEST_F(CustomFactory, TheLedControlsReadNoVisibilityFromTheirLayout)
{
    // Their update ignores "./@visible" and swallows what fails, so the control is made.
    for (const wchar_t* name : {L"FdtLEDControl2", L"FdtBitControl"}) {
        // The local unique_ptr owns the control, so each pass destroys its own before the next
        // name is tried.
        auto led = CFdtControlFactory::Instance().CreateControl(
            Element(std::wstring(L"<") + name + L" enabled='1' visible='maybe'/>"), view.get(), &controller, &custom);
        ASSERT_NE(led, nullptr);
        EXPECT_EQ(led->GetTypeName(), name);
    }
}

// A date picker the layout disabled stays a disabled window whatever its updates say, so it
// takes no focus and opens no calendar; one the layout enabled follows the DTM.
TEST_F(CustomFactory, ADatePickerTheLayoutDisabledStaysDisabled)
{
    struct Case {
        const wchar_t* layoutEnabled;
        bool enabled;
    };
    // The two rows differ in the layout's flag alone and get the same updates, so a difference in
    // the result can come only from the layout.
    for (const Case& c : {Case{L"0", false}, Case{L"1", true}}) {
        auto* picker = Create<CFdtDatePickerControl>(std::wstring(L"<FdtDatePickerControl label='Date' enabled='") +
                                                     c.layoutEnabled + L"'/>");
        ASSERT_NE(picker, nullptr);
        // Checks two states that must agree: the native window, which decides about focus and
        // input, and the control's own answer. The text passed in tells which stage failed.
        const auto check = [&](const char* when) {
            EXPECT_EQ(IsWindowEnabled(picker->m_hWnd) != FALSE, c.enabled) << when << ", layout " << c.layoutEnabled;
            EXPECT_EQ(picker->IsEnabled(), c.enabled) << when << ", layout " << c.layoutEnabled;
        };
        check("built");
        // The update says enabled='1' in both passes. For the layout '0' the expected result stays
        // false, for '1' it stays true.
        picker->Update(Element(L"<ControlData value='2024-03-01' enabled='1'/>"));
        check("updated as enabled");
        picker->ApplyEnabled();  // as a view's refresh of its controls
        check("refreshed");
    }
}

TEST_F(CustomFactory, MalformedAttributesLeaveNoWindow)
{
    // Each element has one attribute whose text does not convert: '0x10' is not decimal, 'no' is
    // not a number for a flag, and 'x' is not a dialog id.
    for (const wchar_t* xml : {L"<FdtBitControl bitMask='0x10'/>", L"<FdtFloatBarControl horizontalBar='no'/>",
                               L"<FdtCustomDialogControl tag='x'/>"}) {
        // The message shows the first 20 characters, such as "<FdtBitControl bitMa". Each element
        // in this list must therefore have at least 20 characters, or the range would run past its
        // end.
        EXPECT_THROW(Create(xml), std::runtime_error) << std::string(xml, xml + 20);
        // The parent is shared by the passes, so a window left behind by one element would show up
        // here at once.
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    }
}

}  // namespace
}  // namespace uicontrolstest
