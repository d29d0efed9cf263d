// Text parameters: ASCII, HART packed ASCII, bit strings and octet strings with their byte
// forms, validation texts and defaults.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

// Creates text parameters of a chosen length in one store and checks them at two levels: the text
// a user enters or reads, and the bytes behind it shown as hex digits. Input through
// SetFromEngineeringValue is validated and refused with a message, while SetText on the value
// wrapper skips that validation and throws when the text does not fit. Tests with several
// parameters use the fact that their bytes share the store's buffer.
class StringTest : public testing::Test {
protected:
    template <class P>
    P* Make(std::int32_t id, std::uint32_t length)
    {
        // The name is the letter s followed by the id, and the length is passed in the unit of the
        // class P: characters, or bytes for octet strings.
        auto* parameter = new P(L"s" + std::to_wstring(id), &store, length, id);
        store.AddParameter(parameter, id);
        return parameter;
    }

    // Reads the stored bytes directly, so a check does not depend on the parameter's own
    // conversion to text.
    std::wstring Bytes(const CPrimitiveParameter& p)
    {
        const CValueWrapper& wrapper = *p.GetValueWrapper();
        CBinaryBuffer bytes;
        bytes.Set(wrapper.GetPointer(), wrapper.GetSize());
        return bytes.ToHexString();
    }

    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
};

}  // namespace

TEST_F(StringTest, PackedAsciiPacksFourCharactersIntoThreeBytes)
{
    // Each character keeps its low six bits, and four of them fill 24 bits. ABCD gives 1, 2, 3, 4,
    // or 000001 000010 000011 000100, which regroups to 04 20 C4. A blank is 100000, a question
    // mark 111111.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"ABCD", L"0420C4"},
        {L"    ", L"820820"},
        {L"TAG1    ", L"5011F1820820"},
        {L"????", L"FFFFFF"},
    };
    for (const auto& [text, hex] : cases) {
        CBinaryBuffer packed;
        const auto bytes = CStringPackedAsciiParameter::Pack(text);
        packed.Set(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(packed.ToHexString(), hex) << text;
        EXPECT_EQ(CStringPackedAsciiParameter::Unpack(bytes), text);
    }
    // Three characters make 18 bits and no whole group; two bytes are likewise less than a group
    // of three.
    EXPECT_THROW(CStringPackedAsciiParameter::Pack(L"ABC"), std::runtime_error);
    EXPECT_THROW(CStringPackedAsciiParameter::Unpack({1, 2}), std::runtime_error);
}

TEST_F(StringTest, ANewPackedAsciiValueReadsAsQuestionMarks)
{
    auto* tag = Make<CStringPackedAsciiParameter>(2, 8);
    // Eight characters of six bits are 48 bits, or 6 bytes.
    EXPECT_EQ(tag->GetTransmitSize(), 6u);
    // A question mark is six set bits, so a new value has all its bits set rather than cleared.
    EXPECT_EQ(tag->GetEngineeringValue(), L"????????");
}

TEST_F(StringTest, PackedAsciiInputIsPaddedUpperCasedAndChecked)
{
    auto* tag = Make<CStringPackedAsciiParameter>(2, 8);
    std::wstring error;
    ASSERT_TRUE(tag->SetFromEngineeringValue(L"tag1", error));
    EXPECT_EQ(tag->GetEngineeringValue(), L"TAG1");
    // The same bytes as for TAG1 followed by four blanks: the input is upper-cased and padded to
    // the full length, but the text read back has no padding.
    EXPECT_EQ(Bytes(*tag), L"5011F1820820");

    struct Case {
        const wchar_t* text;
        bool accepted;
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"ABCDEFGH", true, L""},
        {L"ABCDEFGHI", false, L"The text must not be longer than 8 characters."},
        {L"A{B", false, L"Only the characters from blank to underscore are allowed."},
        {L"A\x00E4", false, L"Only the characters from blank to underscore are allowed."},
    };
    for (const Case& c : cases) {
        std::wstring message;
        EXPECT_EQ(tag->SetFromEngineeringValue(c.text, message), c.accepted) << c.text;
        EXPECT_EQ(message, c.error);
    }
    // The value of the accepted case is still there, so the refused texts changed nothing.
    EXPECT_EQ(tag->GetEngineeringValue(), L"ABCDEFGH");
}

TEST_F(StringTest, PackedAsciiNeedsALengthThatIsAMultipleOfFour)
{
    // Ten characters would leave a group of two. The error must come before the store sets bytes
    // aside, as the next check shows.
    EXPECT_THROW((Make<CStringPackedAsciiParameter>(2, 10)), std::range_error);
    EXPECT_EQ(store.GetBuffer(false)->GetLength(), 0u) << "nothing was claimed";
}

TEST_F(StringTest, APackedTextLongerThanTheValueCannotSpillOver)
{
    auto* tag = Make<CStringPackedAsciiParameter>(2, 4);
    auto* next = Make<CStringPackedAsciiParameter>(3, 4);
    // The text packs into 6 bytes but the value has 3, so writing it would run into the
    // neighbour's bytes. SetText is called directly because the input check would already refuse
    // the length.
    EXPECT_THROW(tag->GetValueWrapper()->SetText(L"ABCDEFGH"), std::runtime_error);
    EXPECT_EQ(next->GetEngineeringValue(), L"????");
}

TEST_F(StringTest, AsciiTextEndsAtItsFirstZeroByte)
{
    auto* p = Make<CStringAsciiParameter>(6, 4);
    std::wstring error;
    ASSERT_TRUE(p->SetFromEngineeringValue(L"AB", error));
    // Unused bytes are filled with zeros, which also mark the end when the text is read.
    EXPECT_EQ(Bytes(*p), L"41420000");
    EXPECT_EQ(p->GetEngineeringValue(), L"AB");
    const std::uint8_t fromDevice[] = {'X', 0xFF, 'Y', 0};
    store.SetTransmittedData(6, fromDevice, 4);
    EXPECT_EQ(p->GetEngineeringValue(), L"XY") << "0xFF bytes are skipped";
}

TEST_F(StringTest, AsciiInputIsCheckedForLengthAndCharacters)
{
    auto* p = Make<CStringAsciiParameter>(6, 4);
    std::wstring error;
    EXPECT_TRUE(p->SetFromEngineeringValue(L"abcd", error));
    EXPECT_FALSE(p->SetFromEngineeringValue(L"abcde", error));
    EXPECT_EQ(error, L"The text must not be longer than 4 characters.");
    // The euro sign does not fit into one byte.
    EXPECT_FALSE(p->SetFromEngineeringValue(L"\x20AC", error));
    EXPECT_EQ(error, L"The text contains characters that cannot be stored.");
    // Still the first, accepted text.
    EXPECT_EQ(p->GetEngineeringValue(), L"abcd");
}

// Every character of the Latin-1 range and a little beyond: taken into an ASCII text between two
// others, it comes back unchanged, or the text is refused and the value stays. The end and fill
// bytes of the field (0x00, 0xFF) would cut or drop it: those are refused with the characters
// above Latin-1.
TEST_F(StringTest, EveryCharacterAnAsciiTextTakesComesBackUnchanged)
{
    auto* p = Make<CStringAsciiParameter>(6, 4);
    std::wstring error;
    ASSERT_TRUE(p->SetFromEngineeringValue(L"kept", error));
    std::vector<unsigned> refused;
    for (unsigned code = 0; code <= 0x1FF; ++code) {
        // Three characters fit into the field of four, so a refusal is due to the character and
        // not to the length. Appending a single character keeps code 0 as a real character of the
        // text.
        const std::wstring text = std::wstring(L"A") + static_cast<wchar_t>(code) + L"B";
        if (p->SetFromEngineeringValue(text, error)) {
            EXPECT_EQ(p->GetEngineeringValue(), text) << "character " << code;
            // Puts the known text back, so that the next refusal can be checked against it.
            ASSERT_TRUE(p->SetFromEngineeringValue(L"kept", error));
        } else {
            EXPECT_EQ(error, L"The text contains characters that cannot be stored.") << "character " << code;
            EXPECT_EQ(p->GetEngineeringValue(), L"kept") << "character " << code;
            refused.push_back(code);
        }
    }
    std::vector<unsigned> expected{0x00};
    // Together with 0x00 this makes 258 refused codes: 1 plus the 257 from 0xFF to 0x1FF.
    for (unsigned code = 0xFF; code <= 0x1FF; ++code) expected.push_back(code);
    EXPECT_EQ(refused, expected);
}

TEST_F(StringTest, BitStringsHoldEightCharactersPerByte)
{
    auto* p = Make<CStringBitStringParameter>(7, 16);
    EXPECT_EQ(p->GetDefaultValue(), L"0000000000000000");
    std::wstring error;
    ASSERT_TRUE(p->SetFromEngineeringValue(L"1010101000001111", error));
    // The first character is the highest bit: 10101010 is AA and 00001111 is 0F.
    EXPECT_EQ(Bytes(*p), L"AA0F");
    EXPECT_EQ(p->GetEngineeringValue(), L"1010101000001111");
    // The length has to match exactly; eight characters are refused, not padded to sixteen.
    EXPECT_FALSE(p->SetFromEngineeringValue(L"10101010", error));
    EXPECT_EQ(error, L"The text must not be longer than 16 characters.");
    EXPECT_FALSE(p->SetFromEngineeringValue(L"101010100000111x", error));
    EXPECT_EQ(error, L"Only the characters 0 and 1 are allowed.");
    EXPECT_THROW(p->GetValueWrapper()->SetText(L"1"), std::runtime_error);
    EXPECT_THROW(p->GetValueWrapper()->SetText(L"2222222222222222"), std::runtime_error);
    // Neither failed SetText has left a partly written value.
    EXPECT_EQ(Bytes(*p), L"AA0F");
}

TEST_F(StringTest, OctetStringsAreHexDigits)
{
    // The length counts bytes, so the text has four digits.
    auto* p = Make<COctetStringParameter>(8, 2);
    EXPECT_EQ(p->GetDefaultValue(), L"0000");
    std::wstring error;
    // Lower-case digits are accepted as input and read back in upper case.
    ASSERT_TRUE(p->SetFromEngineeringValue(L"0a1b", error));
    EXPECT_EQ(Bytes(*p), L"0A1B");
    EXPECT_EQ(p->GetEngineeringValue(), L"0A1B");
    EXPECT_FALSE(p->SetFromEngineeringValue(L"0G1B", error));
    EXPECT_EQ(error, L"Only hexadecimal digits are allowed.");
    // Three digits are not two whole bytes.
    EXPECT_FALSE(p->SetFromEngineeringValue(L"0A1", error));
    EXPECT_EQ(error, L"The text must not be longer than 2 characters.");
    try {
        p->GetValueWrapper()->SetText(L"0A");
        FAIL() << "no error";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "Length of strings does not match.");
    }
}

TEST_F(StringTest, DefaultsAreCheckedWhenTheyAreSetAndWrittenWhenApplied)
{
    auto* packed = Make<CStringPackedAsciiParameter>(1, 8);
    // Five letters would fit into eight characters, so it is the lower case that is refused: a
    // default is not upper-cased as input is.
    EXPECT_THROW(packed->SetDefaultValue(L"lower"), std::invalid_argument);
    packed->SetDefaultValue(L"QUILLON");
    packed->ApplyDefaultValue();
    // Seven characters are padded in the store, and the padding does not show in the text.
    EXPECT_EQ(packed->GetEngineeringValue(), L"QUILLON");

    auto* bits = Make<CStringBitStringParameter>(2, 8);
    EXPECT_THROW(bits->SetDefaultValue(L"0101"), std::invalid_argument);
    auto* octets = Make<COctetStringParameter>(3, 1);
    // The length is right for one byte; the lower-case digits are refused here, although input
    // accepts them.
    EXPECT_THROW(octets->SetDefaultValue(L"ff"), std::invalid_argument);
    octets->SetDefaultValue(L"FF");
    octets->ApplyDefaultValue();
    EXPECT_EQ(octets->GetEngineeringValue(), L"FF");

    auto* ascii = Make<CStringAsciiParameter>(4, 2);
    // An ASCII default is taken as it is: 18 characters for a length of 2 are kept and returned
    // whole.
    ascii->SetDefaultValue(L"anything goes here");
    EXPECT_EQ(ascii->GetDefaultValue(), L"anything goes here");
}

TEST_F(StringTest, AnEqualTextIsNotWrittenAgain)
{
    RecordingUIManager ui;
    store.SetUIManager(&ui);
    store.AddObserver(L"Online.UICtrl");
    auto* unit = Make<CStringAsciiParameter>(1, 4);
    auto* dependant = Make<CStringAsciiParameter>(2, 4);
    // A write to a parameter with dependants sends a notification and invalidates them, which
    // makes a second write visible.
    unit->AddDependant(dependant);
    std::wstring error;
    unit->SetFromEngineeringValue(L"AB", error);
    EXPECT_EQ(ui.notifications.size(), 1u);
    // The first write has invalidated the dependant. Marking it valid again lets the last check
    // show that the equal text did not invalidate it once more.
    dependant->SetValueValid(true);
    unit->SetFromEngineeringValue(L"AB", error);
    EXPECT_EQ(ui.notifications.size(), 1u);
    EXPECT_TRUE(dependant->IsValueValid());
}
