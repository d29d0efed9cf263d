/*
 * Feeds layout elements to the control factory and checks what comes out: the class, the texts,
 * ids, flags and sizes, or null or an exception. The fixture's Create parses the XML, calls the
 * factory with a recording view and a controller, and keeps the control until the test ends, so
 * the raw pointers it returns stay usable. Tables cover the standard kinds, the lenient number
 * reader and malformed attributes. Counting the parent's child windows shows whether a failed
 * creation left something behind. Names outside the standard kinds are followed into a custom
 * factory that records each request.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "platform/base/Utf8.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/FdtBitEnumeratedControl.h"
#include "ui/controls/FdtButtonControl.h"
#include "ui/controls/FdtCaptionControl.h"
#include "ui/controls/FdtComboBoxControl.h"
#include "ui/controls/FdtControlFactory.h"
#include "ui/controls/FdtIPAddressControl.h"
#include "ui/controls/FdtImageControl.h"
#include "ui/controls/FdtOptionControl.h"
#include "ui/controls/FdtPackedAsciiControl.h"
#include "ui/controls/FdtStaticTextControl.h"
#include "ui/controls/FdtTextControl.h"
#include "ui/controls/LayoutAttributes.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// Answers a combo box for the one name it knows and records what reached it.
class RecordingCustomFactory : public ICustomFdtControlFactory {
public:
    std::unique_ptr<IFdtControl> Create(XmlNode element, IApplicationView* ownerView,
                                        IUIController* controller) override
    {
        // Recorded before the name is checked, so a refused element also leaves its name in the
        // list.
        names.push_back(element.nodeName());
        if (element.nodeName() != L"FdtNumericControl") return nullptr;
        // The id is fixed and the element's attributes are not read; the tests need only a control
        // of a recognisable class.
        return std::make_unique<CFdtComboBoxControl>(1, ownerView, controller);
    }
    std::vector<std::wstring> names;
};

class ControlFactory : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
    }
    void TearDown() override
    {
        // The controls were given raw pointers to the view and the controller, so they are freed
        // first, while both still exist and before the base's teardown.
        controls.clear();
        CountedControls::TearDown();
    }
    // The control of the element as the class the test expects, kept until the test ends; null
    // stays null.
    template <class Control = IFdtControl>
    Control* Create(const std::wstring& xml, ICustomFdtControlFactory* custom = nullptr)
    {
        auto control = CFdtControlFactory::Instance().CreateControl(Element(xml), view.get(), &controller, custom);
        // The cast is taken before the move below, which empties the smart pointer. A control of
        // another class yields null here but is still kept, so its windows live until the test
        // ends.
        auto* typed = dynamic_cast<Control*>(control.get());
        if (control) controls.push_back(std::move(control));
        return typed;
    }
    int ChildCount() const
    {
        int count = 0;
        // Walks the direct children only; windows nested inside a child are not counted.
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
        return count;
    }
    POINT Position(ILayoutItem& control) const
    {
        POINT at{};
        int x = 0;
        int y = 0;
        control.GetPosition(x, y);
        at.x = x;
        at.y = y;
        return at;
    }

    CUIController controller;
    std::unique_ptr<RecordingView> view;
    // Owns what Create returns. It is declared last and so is destroyed first, ahead of the view
    // and the controller, even if teardown has not emptied it.
    std::vector<std::unique_ptr<IFdtControl>> controls;
};

struct KindCase {
    const char* name;
    const wchar_t* element;
    // Keeping a reference is valid because type_info objects live until the program ends.
    const std::type_info& type;  // the class the factory builds for it
    const wchar_t* more;         // attributes it needs besides the common ones
    // Rows with only four values leave this false, and the unit check is then skipped.
    bool takesUnit = false;      // its row hands the unit to the control
};

// The bitmap an image control needs to exist at all.
const std::wstring kBitmapPath = Utf8ToWide(QUILLON_SOURCE_DIR "/ui/resources/control/102.bmp");

// Every standard kind: its class, its type name, its label and (in a row) its unit from the
// element.
const KindCase kKinds[] = {
    {"text", L"FdtTextControl", typeid(CFdtTextControl), L"", true},
    {"packed_ascii", L"FdtPackedAsciiControl", typeid(CFdtPackedAsciiControl), L"", true},
    {"button", L"FdtButtonControl", typeid(CFdtButtonControl), L""},
    {"combo_box", L"FdtComboBoxControl", typeid(CFdtComboBoxControl), L"", true},
    {"image", L"FdtImageControl", typeid(CFdtImageControl), L" imagePath='BITMAP'"},
    {"bit_enumerated", L"FdtBitEnumeratedControl", typeid(CFdtBitEnumeratedControl), L""},
    {"caption", L"FdtCaptionControl", typeid(CFdtCaptionControl), L""},
    {"static_text", L"FdtStaticTextControl", typeid(CFdtStaticTextControl), L""},
    {"option", L"FdtOptionControl", typeid(CFdtOptionControl), L""},
    {"ip_address", L"FdtIPAddressControl", typeid(CFdtIPAddressControl), L""},
};

// The window that shows the control's label, null for a kind that shows none (the image).
HWND LabelWindowOf(IFdtControl& control)
{
    if (auto* button = dynamic_cast<CFdtButtonControl*>(&control)) return button->m_hWnd;
    if (auto* combo = dynamic_cast<CFdtComboBoxControl*>(&control)) return combo->GetLabelWindow();
    if (auto* bits = dynamic_cast<CFdtBitEnumeratedControl*>(&control)) return bits->GetLabelWindow();
    if (auto* caption = dynamic_cast<CFdtCaptionControl*>(&control)) return caption->GetWindow();
    if (auto* option = dynamic_cast<CFdtOptionControl*>(&control)) return option->GetLabelWindow();
    if (auto* address = dynamic_cast<CFdtIPAddressControl*>(&control)) return address->GetLabelWindow();
    if (auto* text = dynamic_cast<CFdtTextControl*>(&control)) return text->GetLabelWindow();
    if (auto* block = dynamic_cast<CFdtStaticTextControl*>(&control)) return block->GetWindow();
    // The image ends here, and the kind test then skips its label check.
    return nullptr;
}

// The unit window of a kind that has one; null for the others.
HWND UnitWindowOf(IFdtControl& control)
{
    if (auto* combo = dynamic_cast<CFdtComboBoxControl*>(&control)) return combo->GetUnitWindow();
    // The packed ASCII kind has no branch of its own. Its row expects a unit, so it depends on the
    // cast to the text control succeeding for it.
    if (auto* text = dynamic_cast<CFdtTextControl*>(&control)) return text->GetUnitWindow();
    return nullptr;
}

// The table holds plain literals while the bitmap path is a string built at start-up, so rows
// carry a placeholder that is filled in here. Attributes without the placeholder come back
// unchanged.
std::wstring WithBitmap(std::wstring attributes)
{
    const std::size_t at = attributes.find(L"BITMAP");
    // Six is the length of the placeholder word; the two must change together.
    if (at != std::wstring::npos) attributes.replace(at, 6, kBitmapPath);
    return attributes;
}

class KindTable : public ControlFactory, public testing::WithParamInterface<KindCase> {};

TEST_P(KindTable, EveryStandardKindBuildsItsClassWithItsLabelAndTag)
{
    const std::wstring name = GetParam().element;
    // The attributes common to the kinds come first and the row's own follow, which is why a
    // non-empty entry in the table starts with a blank.
    auto* control = Create<CFdtControlBase>(L"<" + name + L" label='Gas \u00b5' unit='ppm' tag='P_1' controlId='31'" +
                                            WithBitmap(GetParam().more) + L"/>");
    // Must stop the test on null, since the typeid of a dereferenced null pointer throws.
    ASSERT_NE(control, nullptr);
    // Compares the exact run-time class. A cast would also accept a derived class and so could not
    // tell a kind from one built on top of it.
    EXPECT_EQ(typeid(*control), GetParam().type);
    EXPECT_EQ(control->GetTypeName(), name);
    EXPECT_EQ(control->GetTag(), L"P_1");
    EXPECT_EQ(control->GetControlId(), 31);
    if (const HWND labelWindow = LabelWindowOf(*control)) {
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(labelWindow), L"Gas \u00b5");
    }
    if (GetParam().takesUnit) {
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(UnitWindowOf(*control)), L"ppm");
    }
}

TEST_F(ControlFactory, AnImageWithoutABitmapGivesNoControl)
{
    EXPECT_EQ(Create<IFdtControl>(L"<FdtImageControl imagePath='missing.bmp' tag='P_1'/>"), nullptr);
    EXPECT_EQ(Create<IFdtControl>(L"<FdtImageControl/>"), nullptr);
    // Neither an unreadable path nor an absent one may leave a window on the parent. The good path
    // afterwards adds exactly one, which shows that the count does notice an image.
    EXPECT_EQ(ChildCount(), 0);
    EXPECT_NE(Create<CFdtImageControl>(L"<FdtImageControl imagePath='" + kBitmapPath + L"'/>"), nullptr);
    EXPECT_EQ(ChildCount(), 1);
}

// Runs the kind test once for each row, with the row's name at the end of the test name.
INSTANTIATE_TEST_SUITE_P(ControlFactory, KindTable, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

struct UnsignedCase {
    const char* name;
    const wchar_t* text;
    std::uint32_t value;
};

// The last two rows reach the same number in different ways. Minus one wraps round to 4294967295,
// the largest 32-bit value, while 99999999999 is held at that limit; wrapping would have given
// 1215752191.
const UnsignedCase kUnsignedCases[] = {
    {"digits", L"42", 42},
    {"digits_then_letters", L"12ab", 12},
    {"letters", L"abc", 0},
    {"empty", L"", 0},
    {"blank_and_plus", L" +7", 7},
    {"minus_wraps", L"-1", 4294967295u},
    {"beyond_32_bits", L"99999999999", 4294967295u},
};

// Needs no window, view or controller, so it stands on the plain parameter fixture.
class UnsignedTable : public testing::TestWithParam<UnsignedCase> {};

TEST_P(UnsignedTable, TakesTheLeadingDigits) { EXPECT_EQ(UnsignedDecimal(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(LayoutAttributes, UnsignedTable, testing::ValuesIn(kUnsignedCases),
                         [](const testing::TestParamInfo<UnsignedCase>& info) { return std::string(info.param.name); });

TEST(LayoutAttributes, LocationReadsNeverFail)
{
    // Letters in a column that is present give 1, but an element without any Location gives 0, so
    // the two cases can be told apart.
    EXPECT_EQ(ReadLocation(Element(L"<C><Location column='xy'/></C>")).column, 1);
    EXPECT_EQ(ReadLocation(Element(L"<C/>")).column, 0);
    EXPECT_EQ(ReadLocation(Element(L"<C><Location column='2'/></C>")).column, 2);
    // Only '0' is shown to switch the new row off; the word 'false' leaves it on.
    EXPECT_TRUE(ReadLocation(Element(L"<C><Location newRow='false'/></C>")).newRow);
    EXPECT_FALSE(ReadLocation(Element(L"<C><Location newRow='0'/></C>")).newRow);
    // An absent action id reads as all bits set, not as zero.
    EXPECT_EQ(ReadActionId(Element(L"<C/>")), 4294967295u);
    // The flag stands on ApplicationArea, two levels above the node handed in, so the reader has
    // to look upwards from the control's element.
    EXPECT_TRUE(ReadIconTooltipEnabled(
        Element(L"<L><ApplicationArea enableIconTooltip='1'><GenericView><C/></GenericView></ApplicationArea></L>")
            .selectSingleNode(L"//C")));
}

// Names are texts here, never parts of a selection: quotes of either kind stay as they are.
TEST_F(ControlFactory, QuotesInLabelsAndTagsAreKeptAsText)
{
    // After XML decoding the tag is P'1"], which mixes both quote kinds with a closing bracket.
    // Pasted into an XPath predicate, such a text would end it early.
    auto* control =
        Create<CFdtComboBoxControl>(L"<FdtComboBoxControl label=\"O'Neil &quot;A&quot;\" tag=\"P'1&quot;]\"/>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetTag(), L"P'1\"]");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"O'Neil \"A\"");
}

TEST_F(ControlFactory, ControlsWithoutAnIdTakeTheNextAutomaticIds)
{
    auto* first = Create<CFdtTextControl>(L"<FdtTextControl/>");
    auto* second = Create<CFdtTextControl>(L"<FdtTextControl controlId='0'/>");
    auto* letters = Create<CFdtTextControl>(L"<FdtTextControl controlId='abc'/>");
    ASSERT_TRUE(first && second && letters);
    // The counter is shared with the other tests in the process, so the first id depends on what
    // ran before. Only its lower limit is checked, and the next two are compared with it.
    EXPECT_GE(first->GetControlId(), 20000);
    EXPECT_EQ(second->GetControlId(), first->GetControlId() + 1);
    // An absent id, '0' and 'abc' are treated alike: each takes the next automatic id, so the
    // third is two above the first.
    EXPECT_EQ(letters->GetControlId(), first->GetControlId() + 2);
    // Leading digits are enough for an explicit id; the letter after 17 is dropped.
    EXPECT_EQ(Create<CFdtTextControl>(L"<FdtTextControl controlId='17x'/>")->GetControlId(), 17);
}

TEST_F(ControlFactory, LocationPlacesTheControlAndItsFlags)
{
    // Zero is a valid coordinate here, the unreadable column becomes 1, and newRow='false' still
    // counts as a new row.
    auto* moved =
        Create<CFdtTextControl>(L"<FdtTextControl><Location x='0' y='5' column='q' newRow='false'/></FdtTextControl>");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Position(*moved).x, 0);
    EXPECT_EQ(Position(*moved).y, 5);
    EXPECT_EQ(moved->GetColumn(), 1);
    EXPECT_TRUE(moved->GetNewRow());
    // This Location has no coordinates, so the control stays at the top while the new row flag is
    // still taken from it.
    auto* still =
        Create<CFdtComboBoxControl>(L"<FdtComboBoxControl groupType='3'><Location newRow='0'/></FdtComboBoxControl>");
    EXPECT_EQ(Position(*still).y, 0);
    EXPECT_FALSE(still->GetNewRow());
    EXPECT_EQ(still->GetGroupType(), 3);
}

TEST_F(ControlFactory, AZeroWidthCountsForTextButNotForTheComboBox)
{
    // For the text control a zero is a real width, and its value window ends up with no width at
    // all.
    auto* text = Create<CFdtTextControl>(L"<FdtTextControl><OverwriteSize controlWidth='0'/></FdtTextControl>");
    RECT value{};
    GetWindowRect(text->GetValueWindow(), &value);
    EXPECT_EQ(value.right - value.left, 0);
    // Here a zero leaves the combo box at its own width of 150.
    auto* combo = Create<CFdtComboBoxControl>(
        L"<FdtComboBoxControl><OverwriteSize controlWidth='0' controlHeight='50'/></FdtComboBoxControl>");
    GetWindowRect(combo->m_hWnd, &value);
    EXPECT_EQ(value.right - value.left, 150);
    EXPECT_EQ(value.bottom - value.top, 24);  // the combo box takes no height
}

TEST_F(ControlFactory, OnlyTheTextOneEnablesAtCreation)
{
    auto* enabled = Create<CFdtComboBoxControl>(L"<FdtComboBoxControl enabled='1'/>");
    auto* words = Create<CFdtComboBoxControl>(L"<FdtComboBoxControl enabled='true'/>");
    EXPECT_TRUE(IsWindowEnabled(enabled->m_hWnd));
    EXPECT_FALSE(IsWindowEnabled(words->m_hWnd));
    // The word 'true' is not read as on at creation. The control counts as disabled by the layout,
    // which is stronger than a disabled window because a later enabled='1' does not undo it.
    EXPECT_TRUE(words->IsDisabledByLayout());
}

TEST_F(ControlFactory, ChoicesAndFlagsComeFromTheElementAndTheDocument)
{
    // The controls sit in a whole layout document because the tooltip flag belongs to the
    // application area and not to the control's element. This local hides the fixture's view,
    // hence the explicit this below.
    const XmlNode view = Element(
        L"<UILayoutDescription><ApplicationArea enableIconTooltip='1'><GenericView>"
        L"<FdtComboBoxControl showInstanceDatasetIcon='1'><Choice caption='ppm' tag='1'/><Choice caption='%LEL' "
        L"tag='2'/></FdtComboBoxControl><FdtCaptionControl showInstanceDatasetIcon='1'/>"
        L"</GenericView></ApplicationArea></UILayoutDescription>");
    auto combo = CFdtControlFactory::Instance().CreateControl(view.selectSingleNode(L"//FdtComboBoxControl"),
                                                              this->view.get(), &controller, nullptr);
    auto caption = CFdtControlFactory::Instance().CreateControl(view.selectSingleNode(L"//FdtCaptionControl"),
                                                                this->view.get(), &controller, nullptr);
    // Casting to a reference throws if the class is wrong, so no null check is needed.
    auto& comboControl = dynamic_cast<CFdtComboBoxControl&>(*combo);
    auto& captionControl = dynamic_cast<CFdtCaptionControl&>(*caption);
    EXPECT_EQ(comboControl.GetChoices().GetCount(), 2);
    // Choices keep the element order and count from zero, so index 1 is the second one.
    EXPECT_EQ(comboControl.GetChoices().GetAt(1).GetDisplayText(), L"%LEL");
    EXPECT_TRUE(comboControl.IsIconTooltipEnabled());
    EXPECT_TRUE(comboControl.GetShowInstanceDatasetIcon());
    EXPECT_FALSE(captionControl.IsIconTooltipEnabled());  // a caption is made without the flags
    EXPECT_FALSE(captionControl.GetShowInstanceDatasetIcon());
}

TEST_F(ControlFactory, TextAndBitEnumeratedControlsKeepTheirValidator)
{
    auto* text = Create<CFdtTextControl>(
        L"<FdtTextControl valueType='EUInt8'><Validator type='numericRange' max='10'/></FdtTextControl>");
    ASSERT_NE(text->GetValidator(), nullptr);
    // Eleven is one above the maximum of 10 given in the element, so the kept validator must
    // refuse it.
    EXPECT_FALSE(text->GetValidator()->Validate(_variant_t(L"11")));
    // The binary range validator is built even though the element gives no bounds.
    EXPECT_NE(Create<CFdtBitEnumeratedControl>(
                  L"<FdtBitEnumeratedControl><Validator type='numericRange_bin'/></FdtBitEnumeratedControl>")
                  ->GetValidator(),
              nullptr);
    // A bound that does not parse gives no validator, but the control is built.
    auto* unchecked =
        Create<CFdtTextControl>(L"<FdtTextControl><Validator type='numericRange' max='ten'/></FdtTextControl>");
    ASSERT_NE(unchecked, nullptr);
    EXPECT_EQ(unchecked->GetValidator(), nullptr);
}

TEST_F(ControlFactory, OtherNamesGoToTheCustomFactoryAndOtherNodesGiveNothing)
{
    // With no custom factory a name outside the standard kinds gives null rather than an error.
    EXPECT_EQ(Create(L"<FdtNumericControl/>"), nullptr);
    RecordingCustomFactory custom;
    auto* numeric = Create<CFdtComboBoxControl>(L"<FdtNumericControl/>", &custom);
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(Create(L"<Unknown/>", &custom), nullptr);
    // Both names reached the custom factory, in order, including the one it answered with null.
    EXPECT_EQ(custom.names, (std::vector<std::wstring>{L"FdtNumericControl", L"Unknown"}));
    // The first child of V is a text node, not an element. It and the null node below give null,
    // although a custom factory is at hand.
    const XmlNode text = Element(L"<V>text</V>").firstChild();
    EXPECT_EQ(CFdtControlFactory::Instance().CreateControl(text, view.get(), &controller, &custom), nullptr);
    EXPECT_EQ(CFdtControlFactory::Instance().CreateControl(XmlNode(), view.get(), &controller, &custom), nullptr);
}

struct MalformedCase {
    const char* name;
    const wchar_t* element;
    // Compared as a whole with the exception's text. For example, 4294967296 is one more than 32
    // bits can hold and so gets the range message, while letters get the format message.
    const char* message;
};

// A malformed attribute raises its message before any window exists and takes no automatic id.
const MalformedCase kMalformed[] = {
    {"width_letters", L"<FdtTextControl><OverwriteSize controlWidth='wide'/></FdtTextControl>",
     "Input format is not valid"},
    {"height_beyond_32_bits", L"<FdtCaptionControl><OverwriteSize controlHeight='4294967296'/></FdtCaptionControl>",
     "Value is out of range"},
    {"label_lines_empty", L"<FdtComboBoxControl><OverwriteLabelLines labelLines=''/></FdtComboBoxControl>",
     "Input is empty"},
    {"help_negative", L"<FdtTextControl helpContextID='-5'/>", "Input format is not valid"},
    {"group_type", L"<FdtButtonControl groupType='1.5'/>", "Input format is not valid"},
    {"show_instance_icon", L"<FdtOptionControl showInstanceDatasetIcon='yes'/>", "Input format is not valid"},
    {"show_instance_icon_unknown_kind", L"<FdtNumericControl showInstanceDatasetIcon='2'/>",
     "Input format is not valid"},
    {"items_each_line", L"<FdtOptionControl itemsEachLine='-1'/>", "Input format is not valid"},
    {"horizontal", L"<FdtOptionControl horizontal='TRUE'/>", "Input format is not valid"},
    {"string_length", L"<FdtPackedAsciiControl stringLength='8 '/>", "Input format is not valid"},
};

// Joins the factory fixture with the rows, so each row starts with its own parent window and view.
class MalformedTable : public ControlFactory, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedTable, LeavesNoHalfBuiltControl)
{
    // Asking for the next id uses one up. If the failed creation takes none, the second call at
    // the end returns exactly one more.
    const int before = NextAutomaticControlId();
    // Passed in so that the row with a non-standard name shows the flag being checked before the
    // custom factory is asked.
    RecordingCustomFactory custom;
    try {
        CFdtControlFactory::Instance().CreateControl(Element(GetParam().element), view.get(), &controller, &custom);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The handler takes the common base class because rows may differ in the type thrown; the
        // text tells them apart.
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    EXPECT_EQ(ChildCount(), 0);
    // Stays empty even for FdtNumericControl, a name this factory would have accepted.
    EXPECT_TRUE(custom.names.empty());
    EXPECT_EQ(NextAutomaticControlId(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(ControlFactory, MalformedTable, testing::ValuesIn(kMalformed),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             return std::string(info.param.name);
                         });

// The button and the address read the element once more as their first update; a malformed
// runtime flag there fails after the windows exist, and the control goes with them.
TEST_F(ControlFactory, AControlWhoseBuildingFailsIsFreedWithItsWindows)
{
    // Each control is checked by itself, so windows left by the first would be noticed before the
    // second is tried.
    for (const wchar_t* xml : {L"<FdtButtonControl enabled='yes'/>", L"<FdtIPAddressControl visible='no'/>"}) {
        EXPECT_THROW(Create(xml), std::runtime_error);
        EXPECT_EQ(ChildCount(), 0);
    }
}

}  // namespace
}  // namespace uicontrolstest
