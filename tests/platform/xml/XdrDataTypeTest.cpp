/*
 * Checks which sample texts each XDR data type accepts. A type is looked up by its schema name
 * through TypeNamed and then asked about the raw text, so the value table exercises the lookup and
 * the check together. Enumerations are built directly, since they need a list of values that a
 * name alone cannot give. A last test covers the lookup itself, from name to type and back. The
 * tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "platform/xml/XdrDataType.h"

namespace {
XdrDataType TypeNamed(const char* name)
{
    std::optional<XdrType> type = XdrDataType::FromName(name);
    EXPECT_TRUE(type) << name;
    // An unknown name has already been recorded as a failure above. Falling back to String lets
    // the remaining rows run instead of reading an empty optional.
    return XdrDataType{type.value_or(XdrType::String), {}};
}
}  // namespace

TEST(XdrDataType, ValuesOfEachType)
{
    // Numeric rows sit on both sides of a limit: 255 passes as ui1 and 256 fails, and 1e39 fails
    // as r4 because the largest float is about 3.4e38. For fixed.14.4, 1.00001 has five decimals
    // and 123456789012345 has fifteen whole digits, each one too many. The char value \xc3\xa4 is
    // one character in two UTF-8 bytes, so characters must be counted, not bytes.
    struct Case {
        const char* type;
        const char* value;
        bool accepted;
    } cases[] = {
        {"string", "", true},
        {"string", " any text ", true},
        {"boolean", "0", true},
        {"boolean", "1", true},
        {"boolean", "true", false},
        {"boolean", "", false},
        {"ui1", "0", true},
        {"ui1", "255", true},
        {"ui1", " 17 ", true},
        {"ui1", "+5", true},
        {"ui1", "256", false},
        {"ui1", "-1", false},
        {"ui1", "1.5", false},
        {"ui1", "", false},
        {"ui4", "4294967295", true},
        {"ui4", "4294967296", false},
        {"ui8", "18446744073709551615", true},
        {"i1", "-128", true},
        {"i1", "128", false},
        {"i2", "-32769", false},
        {"i4", "-2147483648", true},
        {"i4", "2147483648", false},
        {"i4", "12abc", false},
        {"i8", "-9223372036854775808", true},
        {"int", "-123456789012345678901234567890", true},
        {"int", "1e3", false},
        {"number", "-123.456E+10", true},
        {"number", ".5", true},
        {"number", "5.", true},
        {"number", "1e", false},
        {"number", ".", false},
        {"number", "abc", false},
        {"r8", "3.14", true},
        {"r8", "1e400", false},
        {"float", "-1.7976931348623157E+308", true},
        {"r4", "1e39", false},
        {"r4", "3.4e38", true},
        {"fixed.14.4", "9999.0044", true},
        {"fixed.14.4", "1.00001", false},
        {"fixed.14.4", "123456789012345", false},
        {"char", "x", true},
        {"char", "\xc3\xa4", true},
        {"char", "xy", false},
        {"date", "1994-11-05", true},
        {"date", "1994-13-05", false},
        {"date", "1994-11-05T08:15:00", false},
        {"dateTime", "1988-04-07T18:39:09", true},
        {"dateTime", "1988-04-07T18:39:09.123", true},
        {"dateTime", "1988-04-07", true},
        {"dateTime", "1988-04-07T25:00", false},
        {"dateTime.tz", "1988-04-07T18:39:09-08:00", true},
        {"dateTime.tz", "1988-04-07T18:39:09Z", true},
        {"time", "08:15:27", true},
        {"time", "08:60", false},
        {"time.tz", "08:15:27+01:00", true},
        {"uuid", "333C7BC4-460F-11D0-BC04-0080C7055A83", true},
        {"uuid", "333C7BC4-460F-11D0-BC04-0080C7055A8", false},
        {"uuid", "{333C7BC4-460F-11D0-BC04-0080C7055A83}", false},
        {"bin.hex", "0102aBfF", true},
        {"bin.hex", "", true},
        {"bin.hex", "123", false},
        {"bin.hex", "0g", false},
        {"bin.base64", "QUJD", true},
        {"bin.base64", "QUI=", true},
        {"bin.base64", "QU=I", false},
        {"bin.base64", "QUJ", false},
        {"id", "a-1.b", true},
        {"id", "1a", false},
        {"nmtoken", "1a", true},
        {"nmtoken", "a b", false},
        {"idrefs", "a b  c", true},
        {"idrefs", "", false},
        {"nmtokens", "1 2", true},
        {"uri", "anything at all", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeNamed(c.type).Accepts(c.value), c.accepted) << c.type << " '" << c.value << "'";
    }
}

TEST(XdrDataType, EnumerationTakesOnlyItsValuesExactly)
{
    XdrDataType type{XdrType::Enumeration, {"buttonOk", "buttonCancel"}};
    EXPECT_TRUE(type.Accepts("buttonOk"));
    EXPECT_TRUE(type.Accepts("buttonCancel"));
    EXPECT_FALSE(type.Accepts("buttonok"));
    // Space is significant in an enumeration, whereas " 17 " passes as ui1.
    EXPECT_FALSE(type.Accepts(" buttonOk"));
    EXPECT_FALSE(type.Accepts(""));
}

TEST(XdrDataType, NamesAndUnknownNames)
{
    for (const char* name : {"string", "ui1", "fixed.14.4", "dateTime.tz", "bin.base64", "enumeration"}) {
        // The round trip must give back the schema's own spelling, dots and capitals included.
        EXPECT_EQ(TypeNamed(name).Name(), name);
    }
    // A near miss yields an empty optional: the schema name is int, not integer, and the lookup is
    // case-sensitive.
    EXPECT_FALSE(XdrDataType::FromName("integer"));
    EXPECT_FALSE(XdrDataType::FromName("UI1"));
    EXPECT_FALSE(XdrDataType::FromName(""));
}
