// The numeric and enumeration-text controls: each typed character against the value type and
// edit format, what a commit sends (hexadecimal as decimal), a text outside the format, an
// update while the user types, and the caption an enumerated value shows.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/base/Utf8.h"
#include "tests/ui/controls/EditFieldFixture.h"
#include "ui/controls/FdtEnumTextControl.h"
#include "ui/controls/FdtNumericControl.h"
#include "ui/shell/TextProvider.h"

namespace uicontrolstest {
namespace {

// Shared by both control types, which start from the same constructor arguments. The aliases below
// are needed because TEST_F builds class names from the fixture name and so takes a plain
// identifier, not a template with arguments.
template <class Control>
class NumberFixture : public EditFieldFixture<Control> {
protected:
    NumberFixture() : EditFieldFixture<Control>(6, L"41") {}
};

using NumericControl = NumberFixture<CFdtNumericControl>;
using EnumTextControl = NumberFixture<CFdtEnumTextControl>;

// One character typed into a field holding `before` with the selection from..to.
struct CharacterCase {
    // Becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char* name;
    const wchar_t* valueType;
    const wchar_t* editFormat;
    const wchar_t* before;
    // Equal values place the caret without selecting; otherwise the character at `to` is the first
    // one not selected.
    DWORD from, to;
    wchar_t typed;
    // Equal to `before` when the character is refused.
    const wchar_t* after;
};

// The test is on form and length, not on range: 256 may be typed into an EUInt8 because it has
// three digits. It looks at the whole text that would result, so replacing the minus of -12 by 5
// gives 512. In %3d the minus is not counted: -123 is full at three digits. In %X the significant
// bits count: 012345678 has nine characters but fits in 32 bits, while 123456789 would need 33.
// With neither a type nor a format, digits and letters are both refused.
const CharacterCase kCharacters[] = {
    {"int8_minus_into_empty", L"EInt8", L"", L"", 0, 0, L'-', L"-"},
    {"int8_second_minus_refused", L"EInt8", L"", L"-", 1, 1, L'-', L"-"},
    {"int8_fourth_character", L"EInt8", L"", L"-12", 3, 3, L'8', L"-128"},
    {"int8_fifth_character_refused", L"EInt8", L"", L"-128", 4, 4, L'1', L"-128"},
    {"int8_letter_refused", L"EInt8", L"", L"1", 1, 1, L'a', L"1"},
    {"uint8_minus_refused", L"EUInt8", L"", L"", 0, 0, L'-', L""},
    {"uint8_256_passes_the_input_test", L"EUInt8", L"", L"25", 2, 2, L'6', L"256"},
    {"uint8_fourth_digit_refused", L"EUInt8", L"", L"256", 3, 3, L'1', L"256"},
    {"selection_replaced", L"EUInt8", L"", L"255", 0, 3, L'7', L"7"},
    {"selection_replaced_tested_whole", L"EInt8", L"", L"-12", 0, 1, L'5', L"512"},
    {"fixed_second_decimal", L"EFloat", L"%.2f", L"3.1", 3, 3, L'4', L"3.14"},
    {"fixed_third_decimal_refused", L"EFloat", L"%.2f", L"3.14", 4, 4, L'1', L"3.14"},
    {"fixed_decimal_replaced", L"EFloat", L"%.2f", L"3.14", 3, 4, L'9', L"3.19"},
    {"fixed_exponent_mark", L"EFloat", L"%.2f", L"1", 1, 1, L'e', L"1e"},
    {"fixed_minus_after_exponent", L"EFloat", L"%.2f", L"1e", 2, 2, L'-', L"1e-"},
    {"fixed_exponent_digit", L"EFloat", L"%.2f", L"1e-", 3, 3, L'5', L"1e-5"},
    {"fixed_second_exponent_refused", L"EFloat", L"%.2f", L"1e5", 3, 3, L'E', L"1e5"},
    {"fixed_width_whole_part", L"", L"%2.1f", L"12", 2, 2, L'3', L"12"},
    {"float_point_on_the_way", L"EFloat", L"", L"3", 1, 1, L'.', L"3."},
    {"float_digit_after_point", L"EFloat", L"", L"3.", 2, 2, L'5', L"3.5"},
    {"float_letter_refused", L"EFloat", L"", L"3", 1, 1, L'x', L"3"},
    {"decimal_digit", L"", L"%d", L"12", 2, 2, L'3', L"123"},
    {"decimal_letter_refused", L"", L"%d", L"12", 2, 2, L'x', L"12"},
    {"decimal_width", L"EInt16", L"%3d", L"-123", 4, 4, L'4', L"-123"},
    {"signed_decimal_minus", L"EInt16", L"%d", L"", 0, 0, L'-', L"-"},
    {"hex_fourth_digit", L"", L"%4X", L"FFF", 3, 3, L'F', L"FFFF"},
    {"hex_fifth_digit_refused", L"", L"%4X", L"FFFF", 4, 4, L'F', L"FFFF"},
    {"hex_g_refused", L"", L"%4X", L"", 0, 0, L'G', L""},
    {"hex_lower_case", L"", L"%x", L"f", 1, 1, L'a', L"fa"},
    {"hex_ninth_digit_refused", L"", L"%X", L"12345678", 8, 8, L'9', L"12345678"},
    {"hex_leading_zeros_count_no_bits", L"", L"%X", L"01234567", 8, 8, L'8', L"012345678"},
    {"nothing_known_refuses_digits", L"", L"", L"", 0, 0, L'1', L""},
    {"nothing_known_refuses_letters", L"", L"", L"", 0, 0, L'a', L""},
};

// Takes WithParamInterface and not TestWithParam, because the fixture already brings in
// testing::Test and a second copy would make it ambiguous.
class NumericCharacterTable : public NumericControl, public testing::WithParamInterface<CharacterCase> {};

// The type and format are set first, since they decide what the character is tested against. The
// starting text is put in whole, without typing, and the selection follows it because setting the
// text moves the caret.
TEST_P(NumericCharacterTable, ACharacterThatMakesTheTextIllFormedIsDropped)
{
    const CharacterCase& c = GetParam();
    control->SetValueType(c.valueType);
    control->SetEditFormat(c.editFormat);
    SetWindowTextW(Edit(), c.before);
    SendMessage(Edit(), EM_SETSEL, c.from, c.to);
    SendMessage(Edit(), WM_CHAR, c.typed, 0);
    EXPECT_EQ(Shown(), c.after);
}

INSTANTIATE_TEST_SUITE_P(NumericControl, NumericCharacterTable, testing::ValuesIn(kCharacters),
                         [](const testing::TestParamInfo<CharacterCase>& info) {
                             // Names each test after its row, so a failure shows the case and not
                             // an index.
                             return std::string(info.param.name);
                         });

// A refused character is said on the field: its state icon carries the reason as its tip, while
// the field's state (and with it the view's, which a method page's OK follows) stays as it was; the
// field's state shows again once it is shown anew (here as the person leaves the field).
TEST_F(NumericControl, ARefusedCharacterIsSaidOnTheFieldWhileItsStateStays)
{
    Update(L"value='12.5' valueType='EFloat'");
    const HWND icon = control->GetStateIconWindow();
    // State and recompute count are taken after the update, which may change both, so the later
    // comparisons cover the refused character alone.
    const int state = control->GetStateKind();
    const std::size_t recomputed = view->recomputed.size();
    SetFocus(Edit());
    // Caret behind the last character: the point would make "12.5.", which has two points, whereas
    // the 0 typed later makes the well-formed "12.50".
    SendMessage(Edit(), EM_SETSEL, 4, 4);
    Type(L".");
    EXPECT_EQ(Shown(), L"12.5");
    EXPECT_EQ(view->tooltips[icon], L"'.' was not typed: it does not fit the input format of this field.");
    EXPECT_EQ(control->GetStateKind(), state);
    EXPECT_EQ(view->recomputed.size(), recomputed);
    Type(L"0");
    EXPECT_EQ(Shown(), L"12.50");
    SetFocus(parent);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::Modified);
    // contains() looks without inserting. The operator[] in the message would add an entry, but a
    // streamed message is evaluated only when the check fails.
    EXPECT_FALSE(view->tooltips.contains(icon)) << WideToUtf8(view->tooltips[icon]);
}

// A text put in the field (typed, or pasted unchecked) and committed with Enter.
struct CommitCase {
    const char* name;
    const wchar_t* valueType;
    const wchar_t* editFormat;
    const wchar_t* text;
    // Typing passes the character test and pasting does not, so a text that breaks the format can
    // get into the field by pasting alone.
    bool pasted;
    // A valid hexadecimal text goes out as its decimal value; an invalid text goes out as it
    // stands.
    const wchar_t* sent;
    bool valid;
};

// Worked conversion: 1a2b is 4096 + 2560 + 32 + 11 = 6699. The last row is typed and still
// invalid: "3." is accepted on the way to a number such as 3.5, but a commit demands a complete
// one.
const CommitCase kCommits[] = {
    {"integer", L"EInt16", L"%d", L"-42", false, L"-42", true},
    {"fixed_point", L"EFloat", L"%.2f", L"3.14", false, L"3.14", true},
    {"hex_ff_is_255", L"EUInt8", L"%X", L"FF", false, L"255", true},
    {"hex_lower_case", L"EUInt16", L"%4x", L"1a2b", false, L"6699", true},
    {"hex_32_bits", L"", L"%X", L"FFFFFFFF", false, L"4294967295", true},
    {"hex_beyond_32_bits_as_pasted", L"", L"%X", L"123456789", true, L"123456789", false},
    {"pasted_text_outside_the_format", L"EFloat", L"%.2f", L"3.14159", true, L"3.14159", false},
    {"pasted_letters_into_hex", L"", L"%4X", L"XYZ", true, L"XYZ", false},
    {"float_cut_short", L"EFloat", L"", L"3.", false, L"3.", false},
};

class NumericCommitTable : public NumericControl, public testing::WithParamInterface<CommitCase> {};

// An ill-formed text is sent as well, marked invalid, and the field itself then shows the error.
TEST_P(NumericCommitTable, WhatACommitSends)
{
    const CommitCase& c = GetParam();
    control->SetValueType(c.valueType);
    control->SetEditFormat(c.editFormat);
    SetFocus(Edit());
    if (c.pasted)
        Paste(c.text);
    else
        Type(c.text);
    // Makes sure that the text got into the field unchanged; otherwise the checks on what was sent
    // would be about another text.
    ASSERT_EQ(Shown(), c.text);
    Enter();
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].text, c.sent);
    EXPECT_EQ(model.sent[0].valid, c.valid);
    EXPECT_EQ(model.sent[0].type, UIEventType::TextDataSet);
    if (!c.valid) {
        EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
        EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"The value does not match the input format.");
    }
}

INSTANTIATE_TEST_SUITE_P(NumericControl, NumericCommitTable, testing::ValuesIn(kCommits),
                         [](const testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

// Texts the C library would read as numbers, pasted into a floating field with a range.
class NumericWordsTable : public NumericControl, public testing::WithParamInterface<const wchar_t*> {};

// The tip tells a parse failure from a range failure. This matters for 0x10: read as a hexadecimal
// number it would be 16, inside 0 to 100, and would pass the range.
TEST_P(NumericWordsTable, AreRefusedWithTheParseMessage)
{
    // Unbound: the built-in English texts. It outlives the control, which validates again when
    // the fixture takes its focus away.
    static CTextProvider texts;
    controller.SetTextProvider(&texts);
    control->Update(
        Element(L"<ControlData value='1' valueType='EFloat'>"
                L"<Validator type='numericRange_double' min='0' max='100'/></ControlData>"));
    SetFocus(Edit());
    // Selects the whole text, so the paste replaces the 1 and is not added to it.
    SendMessage(Edit(), EM_SETSEL, 0, -1);
    Paste(GetParam());
    ASSERT_EQ(Shown(), GetParam());
    Enter();
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_FALSE(model.sent[0].valid);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Input is not a valid floating number");
}

// These texts serve as test names too, so characters not allowed there become underscores:
// -Infinity is listed as _Infinity.
INSTANTIATE_TEST_SUITE_P(NumericControl, NumericWordsTable, testing::Values(L"nan", L"inf", L"-Infinity", L"0x10"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                             std::string name;
                             // The cast below matters because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char c : WideToUtf8(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The steps share one control and build on each other: an unknown type or format must leave what
// the step before it set.
TEST_F(NumericControl, TheValueTypesSetKindPatternAndLength)
{
    struct Case {
        const wchar_t* name;
        int kind;
        unsigned length;
    };
    // For the integers the length is that of the longest value, minus included: 255 has 3
    // characters, 16777215 has 8, -128 has 4, -8388608 has 8 and -2147483648 has 11. The kind is
    // shared by the unsigned types, by the signed ones and by the two floating ones.
    for (const Case& c :
         {Case{L"EUInt8", 13, 3}, Case{L"EUInt16", 13, 5}, Case{L"EUInt24", 13, 8}, Case{L"EUInt32", 13, 10},
          Case{L"EInt8", 12, 4}, Case{L"EInt16", 12, 6}, Case{L"EInt24", 12, 8}, Case{L"EInt32", 12, 11},
          Case{L"EFloat", 10, 40}, Case{L"EDouble", 10, 310}}) {
        control->SetValueType(c.name);
        EXPECT_EQ(control->GetValueKind(), c.kind) << WideToUtf8(c.name);
        EXPECT_EQ(control->GetMaximumLength(), c.length) << WideToUtf8(c.name);
    }
    control->SetValueType(L"EString");  // unknown: unchanged
    // Still the kind of EDouble, the last type the loop set.
    EXPECT_EQ(control->GetValueKind(), 10);
    control->SetEditFormat(L"%8.3f");
    EXPECT_EQ(control->GetEditFormatKind(), 10);
    // The 8 limits the digits before the point; in printf it would be the minimum width of the
    // whole number.
    EXPECT_EQ(control->GetIntegerPartWidth(), 8u);
    EXPECT_EQ(control->GetFractionWidth(), 3u);
    control->SetEditFormat(L"%s");  // unknown: unchanged
    EXPECT_EQ(control->GetEditFormatKind(), 10);
    // The pattern must match the whole text, anchored or not.
    CFdtNumericControl floating(7, view.get(), &controller);
    // A fresh control with no edit format, so the value type's pattern alone decides.
    floating.SetValueType(L"EFloat");
    EXPECT_TRUE(floating.PassesFormatTest(L"-1.5e3"));
    EXPECT_FALSE(floating.PassesFormatTest(L"1.5abc"));
    EXPECT_FALSE(floating.PassesFormatTest(L"x1.5"));
    // The exponent matches with its digit still missing, so "1e-" fits, and it takes one digit at
    // most. The fraction needs a digit after its point, so "3." does not fit, in line with the
    // float_cut_short commit.
    EXPECT_EQ(floating.GetInputPattern(), L"(-)?{\\d+}(\\.{\\d+})?([eE](-)?(\\d)?)?");
}

// Follows one field through an edit: typing survives an update, leaving sends it, the update that
// brings the same value back clears the state, and a refused value stays visible with its reason.
TEST_F(NumericControl, UpdatesTrimTheValueAndNeverOverwriteTheUsersTyping)
{
    Update(L"value=' 42 ' valueType='EInt16' editFormat='%d'");
    EXPECT_EQ(Shown(), L"42");
    EXPECT_EQ(control->GetEditFormatKind(), 11);
    EXPECT_EQ(control->GetValueKind(), 12);
    SetFocus(Edit());
    SendMessage(Edit(), EM_SETSEL, 2, 2);
    Type(L"7");
    // The field has the focus and holds unsent typing, so the new value 43 must not replace 427.
    Update(L"value='43' valueType='EInt16' editFormat='%d'");
    EXPECT_EQ(Shown(), L"427");
    SetFocus(parent);  // leaving sends the typing
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].text, L"427");
    // The value now equals what was sent, which ends the edit: the state returns to None.
    Update(L"value='427'");
    EXPECT_EQ(Shown(), L"427");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::None);
    // Set before the commit, because the model's answer is given while Enter is being handled.
    model.refusal = L"Value out of range";
    SetFocus(Edit());
    SendMessage(Edit(), EM_SETSEL, 3, 3);
    Type(L"9");
    Enter();
    // The refused text remains so that the user can correct it.
    EXPECT_EQ(Shown(), L"4279");
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Value out of range");
}

// The caption the value names, from the choices the ControlData carries.
struct CaptionCase {
    const char* name;
    const wchar_t* value;
    const wchar_t* shown;
};

// The value is looked up among the choices' tags: 2 shows "Span gas". A number with no matching
// choice shows an empty field, while a text that is no number is shown unchanged.
const CaptionCase kCaptions[] = {
    {"third_choice", L"2", L"Span gas"},
    {"first_choice", L"0", L"Off"},
    {"no_such_choice", L"5", L""},
    {"not_a_number", L"two", L"two"},
};

class EnumTextTable : public EnumTextControl, public testing::WithParamInterface<CaptionCase> {};

TEST_P(EnumTextTable, TheValueShowsAsItsCaption)
{
    control->Update(Element(std::wstring(L"<ControlData value='") + GetParam().value +
                            L"'><ChoiceCollection><Choice caption='Off' tag='0'/><Choice caption='Zero gas' "
                            L"tag='1'/><Choice caption='Span gas' tag='2'/></ChoiceCollection></ControlData>"));
    EXPECT_EQ(Shown(), GetParam().shown);
    // The control reports the text control's type name, not one of its own.
    EXPECT_EQ(control->GetTypeName(), L"FdtTextControl");
    // Filling the field from an update must not be taken for user input and sent back.
    EXPECT_TRUE(model.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(EnumTextControl, EnumTextTable, testing::ValuesIn(kCaptions),
                         [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST_F(EnumTextControl, AnUpdateWhileTheUserTypesLeavesTheField)
{
    // Starts with the bracket that closes the ControlData tag, so each update can put its own
    // value in front.
    const std::wstring choices =
        L"><ChoiceCollection><Choice caption='Off' tag='0'/><Choice caption='On' tag='1'/></ChoiceCollection>"
        L"</ControlData>";
    control->Update(Element(L"<ControlData value='0'" + choices));
    EXPECT_EQ(Shown(), L"Off");
    SetFocus(Edit());
    SendMessage(Edit(), EM_SETSEL, 3, 3);
    // Unlike the numeric fields, this one takes a letter, since what it shows is a caption.
    Type(L"x");
    // Without the typing this value would show "On"; the edited "Offx" has to stay.
    control->Update(Element(L"<ControlData value='1'" + choices));
    EXPECT_EQ(Shown(), L"Offx");
    control->Update(XmlNode());  // swallowed
}

}  // namespace
}  // namespace uicontrolstest
