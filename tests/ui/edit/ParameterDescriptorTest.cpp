// The parameter descriptors read from ControlData texts as the DTM writes them, and the factory
// that keeps one per parameter id.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "tests/ui/edit/FakeParameterAccess.h"
#include "ui/edit/BitEnumParameterDescriptor.h"
#include "ui/edit/DateOrTimeParameterDescriptor.h"
#include "ui/edit/EnumParameterDescriptor.h"
#include "ui/edit/FFValueArrayParameterDescriptor.h"
#include "ui/edit/NumericParameterDescriptor.h"
#include "ui/edit/ParameterDescriptionFactory.h"
#include "ui/edit/StringParameterDescriptor.h"

namespace uiedittest {
namespace {

// The data set most descriptors here are read from. The factory test also passes 2, to show that a
// repeated request hands the new data set on to the access object.
constexpr LONG kOffline = 1;

// Two ways to read a type name: ParseValueType raises for a name it does not list,
// ParseValueTypeOrUnknown answers 0 instead. As EUnknownValueType is itself a listed name with
// code 0, a 0 from the second function does not tell the two cases apart.
TEST(ParameterDescriptorTest, ValueTypeNamesIgnoreCaseAndRefuseOthers)
{
    struct Case {
        const wchar_t* name;
        std::int32_t code;
    };
    for (const Case& c : {Case{L"EUInt16", 11}, Case{L"euint16", 11}, Case{L"EUINT16", 11}, Case{L"EBitEnum32", 73},
                          Case{L"EPackedAscii", 80}, Case{L"EDate", 90}, Case{L"EIndex8", 40},
                          Case{L"EUnknownValueType", 0}, Case{L"EFFValueArray", 104}})
        EXPECT_EQ(ParseValueType(c.name), c.code) << WideToUtf8(c.name);
    // Only the case of letters is ignored. The last name differs from an accepted one by a
    // trailing blank alone, so nothing is trimmed, and the empty text is refused like any other.
    for (const wchar_t* name : {L"EUInt64", L"EOctetString", L"ECustomDate", L"", L"EUInt16 "}) {
        try {
            // The text of the exception matters as well as the raise, hence try and catch. The
            // line after the call is reached only when nothing was thrown.
            ParseValueType(name);
            ADD_FAILURE() << WideToUtf8(name);
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "Can't convert the passed string to EValueType");
        }
        EXPECT_EQ(ParseValueTypeOrUnknown(name), 0);
    }
}

TEST(ParameterDescriptorTest, NumericAndStringPartsAndUnicodeTexts)
{
    auto access = MakeFakeAccess();
    // The fourth argument is the description itself. With a text given, the constructor parses it
    // at once and leaves the access object alone, which the request count of 0 confirms below.
    const CNumericParameterDescriptor number(
        kOffline, 7, access.get(),
        L"<ControlData label='Δp – Messbereich ✓' unit='°C' name='range' value='3.5' tooltip='tip' "
        L"valueType='EFloat' min='-40' max='85'/>");
    EXPECT_EQ(number.GetLabel(), L"Δp – Messbereich ✓");  // no narrowing to a code page
    EXPECT_EQ(number.GetUnit(), L"°C");
    EXPECT_EQ(number.GetName(), L"range");
    EXPECT_EQ(number.GetValue(), L"3.5");
    EXPECT_EQ(number.GetTooltip(), L"tip");
    EXPECT_EQ(number.GetValueType(), 50);
    EXPECT_EQ(number.GetMin(), L"-40");
    EXPECT_EQ(number.GetMax(), L"85");
    EXPECT_EQ(access->requests, 0);  // a given description is not fetched again

    // A type name that ParseValueType would refuse does not stop a descriptor from loading: the
    // code becomes 0. Attributes that are absent read as empty texts, so a missing bound and an
    // empty one look the same to a caller.
    const CNumericParameterDescriptor bare(kOffline, 7, access.get(), L"<ControlData valueType='EUInt64'/>");
    EXPECT_EQ(bare.GetMin(), L"");
    EXPECT_EQ(bare.GetMax(), L"");
    EXPECT_EQ(bare.GetValueType(), 0);

    struct Case {
        const wchar_t* text;
        std::int32_t length;
        bool packed;
    };
    // A length of -1 stands for no usable stringLength, whether the attribute is absent, empty or
    // not a number such as 'x2'. Whether the text is packed follows from the value type alone,
    // again without regard to case.
    for (const Case& c : {Case{L"<ControlData valueType='EAscii'/>", -1, false},
                          Case{L"<ControlData valueType='EAscii' stringLength='32'/>", 32, false},
                          Case{L"<ControlData valueType='EPackedAscii' stringLength=''/>", -1, true},
                          Case{L"<ControlData valueType='epackedascii' stringLength='x2'/>", -1, true}}) {
        const CStringParameterDescriptor text(kOffline, 1, access.get(), c.text);
        EXPECT_EQ(text.GetMaxLength(), c.length) << WideToUtf8(c.text);
        EXPECT_EQ(text.IsPacked(), c.packed) << WideToUtf8(c.text);
    }
}

TEST(ParameterDescriptorTest, ABrokenDescriptionKeepsWhatWasThere)
{
    auto access = MakeFakeAccess();
    // The first member is the kind by which the factory picks a class, the second the text handed
    // out on a request. A descriptor built directly, as here, has its class already.
    access->descriptions[5] = {0, L"<ControlData label='first' valueType='EInt8' min='1'/>"};
    CNumericParameterDescriptor number(kOffline, 5, access.get(), L"");
    EXPECT_EQ(access->requests, 1);  // an empty description is fetched
    EXPECT_EQ(number.GetLabel(), L"first");
    // Three ways to be unusable: an element that is never closed, a root with another name, and no
    // text at all. Refresh raises for none of them and leaves label, bound and type code as the
    // first load set them, so a caller cannot tell from the call that the values are old.
    for (const wchar_t* broken : {L"<ControlData label='x'", L"<Other label='x'/>", L""}) {
        access->descriptions[5].text = broken;
        number.Refresh(kOffline);
        EXPECT_EQ(number.GetLabel(), L"first");
        EXPECT_EQ(number.GetMin(), L"1");
        EXPECT_EQ(number.GetValueType(), 18);
    }
    // A failed call is treated differently from a bad text: it raises, and the exception carries
    // the same HRESULT the access object returned.
    access->failure = E_ACCESSDENIED;
    try {
        number.Refresh(kOffline);
        ADD_FAILURE() << "a refused call must raise";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_ACCESSDENIED);
    }
}

TEST(ParameterDescriptorTest, EnumerationChoicesAndCurrentChoice)
{
    auto access = MakeFakeAccess();
    // The tag 2 occurs twice on purpose, to show how the list and the maps differ on a duplicate.
    // The current choice is found by comparing value with the tags, so value 1 gives 'One'.
    const std::wstring text =
        L"<ControlData value='1' valueType='EEnum8'><ChoiceCollection>"
        L"<Choice caption='Zero' tag='0'/><Choice caption='One' tooltip='the first' tag='1'/>"
        L"<Choice caption='Two' tag='2'/><Choice caption='Again two' tag='2'/></ChoiceCollection></ControlData>";
    CEnumParameterDescriptor enumeration(kOffline, 3, access.get(), text);
    EXPECT_EQ(enumeration.GetSelectedIndex(), 0u);  // absent
    EXPECT_EQ(enumeration.GetCurrentChoice(), L"One");
    ASSERT_EQ(enumeration.GetChoices().size(), 4u);  // the list keeps both twos, the maps the later
    EXPECT_EQ(enumeration.GetCaptions().at(2), L"Again two");
    EXPECT_EQ(enumeration.GetTooltips().at(1), L"the first");
    EXPECT_EQ(enumeration.GetDescription(), text);

    // Value 7 matches no tag, so the current choice is empty rather than an error. Loading stops
    // at tag 'x', which also drops the well-formed choice with tag 3 after it. The selected index
    // is passed on as written: it is 2 here although the list holds one entry, so it must be
    // checked against the list before it is used as a subscript.
    const CEnumParameterDescriptor unknown(
        kOffline, 3, access.get(),
        L"<ControlData value='7' selectedIndex='2'><ChoiceCollection><Choice caption='Zero' tag='0'/>"
        L"<Choice caption='bad' tag='x'/><Choice caption='late' tag='3'/></ChoiceCollection></ControlData>");
    EXPECT_EQ(unknown.GetSelectedIndex(), 2u);
    EXPECT_EQ(unknown.GetCurrentChoice(), L"");
    EXPECT_EQ(unknown.GetChoices().size(), 1u);  // a bad tag ends the load quietly

    // The value is converted only when the current choice is asked for. Construction therefore
    // succeeds with 'abc', and the exception comes from the getter.
    const CEnumParameterDescriptor notNumber(kOffline, 3, access.get(), L"<ControlData value='abc'/>");
    EXPECT_THROW(notNumber.GetCurrentChoice(), std::runtime_error);
}

TEST(ParameterDescriptorTest, BitMasksTravelUnsignedAndABadMaskRaises)
{
    auto access = MakeFakeAccess();
    // These masks need all 32 bits: 2147483648 is 0x80000000, one more than a signed 32-bit
    // integer can hold, and 4294967295 is 0xFFFFFFFF. Reading them through a signed type would
    // lose or refuse the top bit.
    const CBitEnumParameterDescriptor bits(
        kOffline, 4, access.get(),
        L"<ControlData valueType='EBitEnum32' value='2147483649'><BitEnumeratorList>"
        L"<BitEnumerator label='Low' value='1' status='ok'/>"
        L"<BitEnumerator label='Top' tooltip='bit 31' value='2147483648' status='error'/>"
        L"<BitEnumerator label='All high' value='4294967295'/></BitEnumeratorList></ControlData>");
    ASSERT_EQ(bits.GetBitEnumerators().GetCount(), 3);
    EXPECT_EQ(bits.GetBitEnumerators().GetAt(1).GetMask(), 0x80000000u);
    EXPECT_EQ(bits.GetBitEnumerators().GetAt(1).GetTooltip(), L"bit 31");
    EXPECT_EQ(bits.GetBitEnumerators().GetAt(2).GetMask(), 0xFFFFFFFFu);
    // Labels are looked up by mask, not by position in the list. The value stays the text from the
    // description, even where it combines several masks: 2147483649 is bit 31 plus bit 0.
    EXPECT_EQ(bits.GetLabels().at(0x80000000u), L"Top");
    EXPECT_EQ(bits.GetValue(), L"2147483649");

    // Unlike a bad tag in an enumeration, which quietly ends the load, a bad mask makes the
    // constructor raise, so no descriptor exists afterwards. Hexadecimal notation counts as bad.
    try {
        CBitEnumParameterDescriptor bad(kOffline, 4, access.get(),
                                        L"<ControlData><BitEnumeratorList><BitEnumerator label='x' "
                                        L"value='0x10'/></BitEnumeratorList></ControlData>");
        ADD_FAILURE() << "a mask that is no decimal number must raise";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Input format is not valid");
    }
}

TEST(ParameterDescriptorTest, DateAndTimePartsByValueType)
{
    auto access = MakeFakeAccess();
    // Builds the smallest description with a type and a value. The creating function picks the
    // class from valueType, so each case below checks both the class and the parts cut out of the
    // value.
    const auto make = [&](const std::wstring& type, const std::wstring& value) {
        return CreateDateOrTimeParameterDescriptor(kOffline, 9, access.get(),
                                                   L"<ControlData valueType='" + type + L"' value='" + value + L"'/>");
    };
    auto date = make(L"EDate", L"2014-05-22");
    ASSERT_TRUE(dynamic_cast<CDateParameterDescriptor*>(date.get()));
    EXPECT_EQ(date->GetYear(), 2014);
    EXPECT_EQ(date->GetMonth(), 5);
    EXPECT_EQ(date->GetDay(), 22);
    // A date in another order is not read in part: the 22, 05 and 2014 are all ignored, and the
    // parts stay at year 0, month 1, day 1.
    auto otherForm = make(L"EDate", L"22.05.2014");
    EXPECT_EQ(otherForm->GetYear(), 0);
    EXPECT_EQ(otherForm->GetMonth(), 1);
    EXPECT_EQ(otherForm->GetDay(), 1);

    auto time = make(L"ETime", L"12-30");
    ASSERT_TRUE(dynamic_cast<CTimeParameterDescriptor*>(time.get()));
    EXPECT_EQ(time->GetFirstNumber(), 12);
    EXPECT_EQ(time->GetSecondNumber(), 30);
    // Both numbers are needed. With '12' alone the first number is 0, not 12.
    EXPECT_EQ(make(L"ETime", L"12")->GetFirstNumber(), 0);

    // The number is larger than 32 bits can hold, so the time value has to stay 64 bits wide from
    // text to getter. A text that is no number gives 0, the same as a real zero.
    EXPECT_EQ(make(L"EFFTimeValue", L"123456789012")->GetTimeValue(), 123456789012);
    EXPECT_EQ(make(L"EFFTimeValue", L"none")->GetTimeValue(), 0);
    // The first number is the 123 after the decimal point of the seconds, and the first digit is
    // the 1 that follows the blank.
    auto stamp = make(L"EFFDateAndTime", L"2020-02-29 23:59:58.123 1 0");
    ASSERT_TRUE(dynamic_cast<CFFDateTimeParameterDescriptor*>(stamp.get()));
    EXPECT_EQ(stamp->GetYear(), 2020);
    EXPECT_EQ(stamp->GetSecond(), 58);
    EXPECT_EQ(stamp->GetFirstNumber(), 123);
    EXPECT_EQ(stamp->GetFirstDigit(), 1);
    // The temporary pointer from make lives until the end of the full expression, so the cast
    // still looks at a living object.
    EXPECT_TRUE(dynamic_cast<CFFDurationParameterDescriptor*>(make(L"EFFDuration", L"1-2").get()));

    // Neither an unknown type name nor a text that is not XML raises here. The result is a null
    // pointer, which callers must test before use.
    EXPECT_FALSE(make(L"ECustomDate", L"2014-05-22"));  // its name does not convert
    EXPECT_FALSE(CreateDateOrTimeParameterDescriptor(kOffline, 9, access.get(), L"not xml"));
}

TEST(ParameterDescriptorTest, ValueArrayElements)
{
    auto access = MakeFakeAccess();
    // Both type texts come from the FFValueArray element, not from ControlData, and are kept as
    // written, without conversion to a code.
    const CFFValueArrayParameterDescriptor array(
        2, 11, access.get(),
        L"<ControlData><FFValueArray elementType='float' valueType='EFloat'>"
        L"<ArrayElement index='0' value='1.5' description='first'/><ArrayElement index='1' value='2'/>"
        L"</FFValueArray></ControlData>");
    EXPECT_EQ(array.GetElementType(), L"float");
    EXPECT_EQ(array.GetElementValueType(), L"EFloat");
    ASSERT_EQ(array.GetElements().size(), 2u);
    EXPECT_EQ(array.GetElements()[0].description, L"first");
    EXPECT_EQ(array.GetElements()[1].value, L"2");
    EXPECT_EQ(array.GetDataSet(), 2);
}

TEST(ParameterDescriptorTest, FactoryKeepsOneDescriptorPerIdAndRefreshesIt)
{
    auto access = MakeFakeAccess();
    access->descriptions[1] = {0, L"<ControlData label='number' valueType='EFloat'/>"};
    access->descriptions[2] = {1, L"<ControlData valueType='EAscii' stringLength='8'/>"};
    // The kinds seen in this table are 0 numeric, 1 string, 2 enumeration, 3 bit enumeration, 6
    // date or time and 7 value array. Kind 5 has no descriptor class.
    access->descriptions[3] = {2, L"<ControlData value='0'><Choice caption='a' tag='0'/></ControlData>"};
    access->descriptions[4] = {3, L"<ControlData><BitEnumeratorList/></ControlData>"};
    access->descriptions[5] = {6, L"<ControlData valueType='EDate' value='2001-02-03'/>"};
    access->descriptions[6] = {7, L"<ControlData><FFValueArray/></ControlData>"};
    access->descriptions[7] = {5, L"<ControlData />"};
    access->descriptions[8] = {3,
                               L"<ControlData><BitEnumeratorList><BitEnumerator value='z'/>"
                               L"</BitEnumeratorList></ControlData>"};
    CParameterDescriptionFactory factory(access.get());

    // The pointer is a plain one that the caller does not delete. It remains valid over later
    // requests for the same id, since the factory refreshes the object instead of replacing it, so
    // earlier holders see the new label too.
    IParameterDescription* number = factory.GetParameterDescription(kOffline, 1);
    EXPECT_TRUE(dynamic_cast<CNumericParameterDescriptor*>(number));
    EXPECT_EQ(access->requests, 1);
    access->descriptions[1].text = L"<ControlData label='renamed' valueType='EFloat'/>";
    EXPECT_EQ(factory.GetParameterDescription(2, 1), number);  // the same object, refreshed
    EXPECT_EQ(access->requests, 2);
    EXPECT_EQ(access->lastDataSet, 2);
    EXPECT_EQ(number->GetLabel(), L"renamed");

    EXPECT_TRUE(dynamic_cast<CStringParameterDescriptor*>(factory.GetParameterDescription(kOffline, 2)));
    EXPECT_TRUE(dynamic_cast<CEnumParameterDescriptor*>(factory.GetParameterDescription(kOffline, 3)));
    EXPECT_TRUE(dynamic_cast<CBitEnumParameterDescriptor*>(factory.GetParameterDescription(kOffline, 4)));
    EXPECT_TRUE(dynamic_cast<CDateParameterDescriptor*>(factory.GetParameterDescription(kOffline, 5)));
    EXPECT_TRUE(dynamic_cast<CFFValueArrayParameterDescriptor*>(factory.GetParameterDescription(kOffline, 6)));

    // Kinds without a descriptor: null, kept, not asked again.
    for (LONG id : {7, 99}) {
        // Id 7 has a kind without a class, and id 99 has no entry in the table at all. Both end as
        // a remembered null.
        EXPECT_EQ(factory.GetParameterDescription(kOffline, id), nullptr);
        // The count is taken after the first request, so only the second one is measured.
        const int before = access->requests;
        EXPECT_EQ(factory.GetParameterDescription(kOffline, id), nullptr);
        EXPECT_EQ(access->requests, before);
    }
    // A description that fails to load keeps nothing: the next request asks again.
    EXPECT_THROW(factory.GetParameterDescription(kOffline, 8), std::runtime_error);
    // Exactly one more request must follow. A half-built descriptor or a null kept from the first
    // failure would change the count or suppress the exception.
    const int before = access->requests;
    EXPECT_THROW(factory.GetParameterDescription(kOffline, 8), std::runtime_error);
    EXPECT_EQ(access->requests, before + 1);
}

}  // namespace
}  // namespace uiedittest
