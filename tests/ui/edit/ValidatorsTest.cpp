/*
 * Checks how validators are made from the XML of a control element and how they judge input. The
 * path is the same in most tests: Control and Element turn attribute texts into a node, the shared
 * factory makes a validator from it, Validate takes a variant, and GetMessage then tells why the
 * last check failed. Two tables feed parameterised tests, one for results and messages, one for
 * whether a validator is made at all. The remaining tests cover the choice of class, the state of
 * the message, the hand-over to a custom factory and a null element.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/com/ComError.h"
#include "platform/xml/Xml.h"
#include "ui/edit/ValidatorFactory.h"
#include "ui/edit/ValidatorNumericRange.h"
#include "ui/edit/ValidatorNumericRange_double.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIUtilities.h"

namespace uivalidatorstest {
namespace {

// The document object is a temporary that is gone on return, so callers depend on the node alone
// to stay usable.
XmlNode Element(const std::wstring& xml) { return CreateXmlDocument(xml).documentElement(); }

// A control element with a Validator child.
std::wstring Control(const std::wstring& controlAttributes, const std::wstring& validatorAttributes)
{
    return L"<FdtTextControl " + controlAttributes + L"><Validator " + validatorAttributes + L"/></FdtTextControl>";
}

using Input = std::variant<const wchar_t*, long>;

// One row of the result table. The input is either a text or an integer, because the two reach a
// validator as different variant types.
struct CheckCase {
    const char* name;
    std::wstring element;
    Input input;
    bool passes;
    const wchar_t* message;  // with the built-in English texts
};

// The table below copies these strings during start-up. Objects in one source file are initialised
// in the order they are defined, so these must stay above it.
const std::wstring kUInt32Step = Control(L"valueType='EUInt32'", L"type='numericRange' min='0' max='100' step='5'");
const std::wstring kInt16Open = Control(L"valueType='EInt16'", L"type='numericRange'");
const std::wstring kBinaryFormat = Control(L"valueType='EUInt8' editFormat='%b'", L"type='numericRange'");
const std::wstring kHex = Control(L"", L"type='numericRange_hex' max='0xFF'");
const std::wstring kDouble = Control(L"", L"type='numericRange_double' min='0' max='10'");
// The minimum is 1 so that a step counted from the minimum would differ from one counted from
// zero: 3 is 1 + 2 but still fails, while 4 passes.
const std::wstring kSignedStep = Control(L"valueType='EInt32'", L"type='numericRange' min='1' step='2'");

// Each failing row breaks a single rule, so the message is unambiguous: 36 is in range but leaves
// 1 when divided by 5, and 105 is divisible by 5 but above 100. With no bounds given, EInt16 still
// accepts the whole signed 64-bit range. Integer input is judged by its decimal digits, so with
// the binary format 101 passes and 5 does not. Doubles may miss a bound slightly: 10.000005 passes
// against 10, 10.1 does not.
const CheckCase kChecks[] = {
    {"uint_step_passes", kUInt32Step, L"35", true, L""},
    {"uint_step_fails", kUInt32Step, L"36", false, L"Input value must be divisible by 5"},
    {"uint_above_range", kUInt32Step, L"105", false, L"Numeric value must be within 0 and 100"},
    {"uint_minus", kUInt32Step, L"-5", false, L"Input is not a valid whole number"},
    {"int_open_smallest", kInt16Open, L"-9223372036854775808", true, L""},
    {"int_open_largest", kInt16Open, L"9223372036854775807", true, L""},
    {"int_open_twenty_digits", kInt16Open, L"12345678901234567890", false, L"Input is not a valid whole number"},
    {"step_counts_from_zero_odd", kSignedStep, L"3", false, L"Input value must be divisible by 2"},
    {"step_counts_from_zero_even", kSignedStep, L"4", true, L""},
    {"binary_101_is_5", kBinaryFormat, L"101", true, L""},
    {"binary_102", kBinaryFormat, L"102", false, L"Input is not a valid whole number"},
    {"binary_integer_5", kBinaryFormat, 5L, false, L"Input is not a valid whole number"},
    {"binary_integer_101", kBinaryFormat, 101L, true, L""},
    {"hex_ff", kHex, L"FF", true, L""},
    {"hex_100", kHex, L"100", false, L"Numeric value must be within 0 and 255"},
    {"double_within_tolerance", kDouble, L"10.000005", true, L""},
    {"double_above", kDouble, L"10.1", false, L"Numeric value must be within 0 and 10"},
    {"double_empty", kDouble, L"", false, L"Input is not a valid floating number"},
    {"double_comma", kDouble, L"1,5", false, L"Input is not a valid floating number"},
    {"double_below_tolerance", kDouble, L"-0.000005", true, L""},
};

// A long becomes a VT_I4 variant and a text a VT_BSTR, which lets the table cover both forms.
_variant_t ToVariant(const Input& input)
{
    if (std::holds_alternative<long>(input)) return _variant_t(std::get<long>(input));
    return _variant_t(std::get<const wchar_t*>(input));
}

class CheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, ChecksTheValueAndSaysWhy)
{
    CTextProvider texts;
    // With a text provider the messages are filled in; given null, they stay empty even on
    // failure.
    const auto validator = CValidatorFactory::Instance().CreateValidator(Element(GetParam().element), &texts, nullptr);
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->Validate(ToVariant(GetParam().input)), GetParam().passes);
    EXPECT_EQ(validator->GetMessage(), GetParam().message);
}

// The row name becomes part of the test name, so it must be unique in its table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Validators, CheckTable, testing::ValuesIn(kChecks),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

struct ChoiceCase {
    const char* name;
    std::wstring element;
    bool made;
};

// Which elements get a validator at all.
const ChoiceCase kChoices[] = {
    {"no_validator_child", L"<FdtTextControl/>", false},
    {"empty_type", Control(L"", L"type=''"), false},
    {"unknown_type", Control(L"", L"type='NumericRange'"), false},
    {"bound_not_a_number", Control(L"", L"type='numericRange' min='low'"), false},
    {"double_bound_not_a_number", Control(L"", L"type='numericRange_double' max='1,5'"), false},
    {"hex_bound_without_prefix_does_not_parse", Control(L"", L"type='numericRange_Hexa' max='FF'"), false},
    {"bin", Control(L"", L"type='numericRange_bin' max='7'"), true},
    {"hexa", Control(L"", L"type='numericRange_Hexa' max='255'"), true},
};

class ChoiceTable : public testing::TestWithParam<ChoiceCase> {};

// A description that cannot be used gives a null pointer, not an exception. Type names are
// compared with case, so 'NumericRange' is unknown. A hexadecimal bound needs its 0x prefix,
// though the input to check does not: 'FF' is refused here as a bound.
TEST_P(ChoiceTable, MakesAValidatorOnlyForAKnownWellFormedDescription)
{
    CTextProvider texts;
    const auto validator = CValidatorFactory::Instance().CreateValidator(Element(GetParam().element), &texts, nullptr);
    EXPECT_EQ(validator != nullptr, GetParam().made);
}

INSTANTIATE_TEST_SUITE_P(Validators, ChoiceTable, testing::ValuesIn(kChoices),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// The value type decides between signed and unsigned, but an edit format of %b wins over it:
// EUInt8 then gives the base 2 class. The types ending in _hex and _double need no value type.
TEST(Validators, TheFactoryChoosesTheClassByTypeFormatAndValueType)
{
    auto make = [](const std::wstring& xml) {
        return CValidatorFactory::Instance().CreateValidator(Element(xml), nullptr, nullptr);
    };
    EXPECT_NE(dynamic_cast<CValidatorNumericRangeUnsigned*>(
                  make(Control(L"valueType='EUInt64'", L"type='numericRange'")).get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<CValidatorNumericRange*>(make(Control(L"valueType='EIndex16'", L"type='numericRange'")).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<CValidatorNumericRangeBase2*>(
                  make(Control(L"valueType='EUInt8' editFormat='%b'", L"type='numericRange'")).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CValidatorNumericRangeBase16*>(make(Control(L"", L"type='numericRange_hex'")).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CValidatorNumericRange_double*>(make(Control(L"", L"type='numericRange_double'")).get()),
              nullptr);
}

TEST(Validators, WithoutTextsAFailedCheckHasNoMessage)
{
    const auto validator = CValidatorFactory::Instance().CreateValidator(
        Element(Control(L"valueType='EUInt32'", L"type='numericRange' max='10' step='3'")), nullptr, nullptr);
    ASSERT_NE(validator, nullptr);
    // One input for each reason to fail: 11 is above 10, 4 is not divisible by 3, and x is no
    // number.
    for (const wchar_t* input : {L"11", L"4", L"x"}) {
        EXPECT_FALSE(validator->Validate(_variant_t(input)));
        EXPECT_EQ(validator->GetMessage(), L"");
    }
    CValidatorNumericRange_double floating(nullptr, L"0", L"1");
    EXPECT_FALSE(floating.Validate(_variant_t(L"2")));
    EXPECT_EQ(floating.GetMessage(), L"");
}

// The message is state kept in the validator, so the same object has to be used for both checks.
TEST(Validators, APassingCheckClearsTheLastMessage)
{
    CTextProvider texts;
    CValidatorNumericRange validator(&texts, L"0", L"9", L"");
    EXPECT_FALSE(validator.Validate(_variant_t(L"10")));
    EXPECT_FALSE(validator.GetMessage().empty());
    EXPECT_TRUE(validator.Validate(_variant_t(L"9")));
    EXPECT_EQ(validator.GetMessage(), L"");
}

// Answers every request with a validator without limits, so a result that is not null proves that
// the factory passes on what it got from here.
class CountingCustomFactory : public ICustomValidatorFactory {
public:
    std::unique_ptr<IValidator> CreateValidator(XmlNode element, ITextResource*) override
    {
        ++calls;
        last = element.nodeName();
        return std::make_unique<CValidatorNumericRange>(nullptr, L"", L"", L"");
    }
    int calls = 0;
    std::wstring last;
};

TEST(Validators, UnknownTypesGoToTheCustomFactoryWithTheControlElement)
{
    CountingCustomFactory custom;
    EXPECT_NE(CValidatorFactory::Instance().CreateValidator(Element(Control(L"", L"type='regex'")), nullptr, &custom),
              nullptr);
    EXPECT_EQ(custom.calls, 1);
    EXPECT_EQ(custom.last, L"FdtTextControl");
    // A Validator element without a type takes the same way as one with an unknown type.
    EXPECT_NE(CValidatorFactory::Instance().CreateValidator(Element(Control(L"", L"")), nullptr, &custom), nullptr);
    EXPECT_EQ(custom.calls, 2);
}

TEST(Validators, ANullElementIsAPointerError)
{
    // A null node is a caller's error and raises, unlike an unusable description, which gives
    // null.
    EXPECT_THROW(CValidatorFactory::Instance().CreateValidator(XmlNode(), nullptr, nullptr), _com_error);
}

}  // namespace
}  // namespace uivalidatorstest
