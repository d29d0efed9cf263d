/*
 * Checks the conversions, ownership and calendar functions behind VARIANT and _variant_t. Most
 * tests are tables: a row gives a value, a target type and the expected result, and a loop feeds
 * it to VariantChangeType. Failures are told apart by code: overflow for a number that does not
 * fit, type mismatch for input with no meaning in the target type, and bad type for an unknown
 * type tag. The remaining tests follow reference counts, exceptions and date round trips by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/com/Com.h"

namespace {
_variant_t Text(const wchar_t* t) { return _variant_t(t); }

// A failed conversion gives "<error>" and not an empty text, because an empty VARIANT converts
// successfully to "".
std::wstring AsText(const VARIANT& v, unsigned short flags = 0)
{
    _variant_t out;
    HRESULT hr = VariantChangeType(&out, &v, flags, VT_BSTR);
    return SUCCEEDED(hr) ? out.str() : L"<error>";
}
}  // namespace

// The rows sit on both sides of a type's limits: 2147483647 fits VT_I4 and 2147483648 overflows,
// 255 fits VT_UI1 and 256 does not. Text that is not wholly a number, such as "12abc", is a type
// mismatch instead.
TEST(Variant, TextToNumbers)
{
    struct Case {
        const wchar_t* text;
        VARTYPE vt;
        HRESULT hr;
        double value;
    } cases[] = {
        {L"42", VT_I4, S_OK, 42},
        {L"  -17 ", VT_I4, S_OK, -17},
        {L"+5", VT_UI1, S_OK, 5},
        {L"2147483647", VT_I4, S_OK, 2147483647.0},
        {L"2147483648", VT_I4, DISP_E_OVERFLOW, 0},
        {L"-2147483649", VT_I4, DISP_E_OVERFLOW, 0},
        {L"255", VT_UI1, S_OK, 255},
        {L"256", VT_UI1, DISP_E_OVERFLOW, 0},
        {L"-1", VT_UI4, DISP_E_OVERFLOW, 0},
        {L"-128", VT_I1, S_OK, -128},
        {L"32768", VT_I2, DISP_E_OVERFLOW, 0},
        {L"65535", VT_UI2, S_OK, 65535},
        {L"18446744073709551615", VT_UI8, S_OK, 18446744073709551615.0},
        {L"18446744073709551616", VT_UI8, DISP_E_OVERFLOW, 0},
        {L"2.5", VT_I4, S_OK, 2},   // half to even
        {L"3.5", VT_I4, S_OK, 4},
        {L"1e3", VT_I2, S_OK, 1000},
        {L"0.1", VT_R8, S_OK, 0.1},
        {L"1e400", VT_R8, DISP_E_OVERFLOW, 0},
        {L"1e39", VT_R4, DISP_E_OVERFLOW, 0},
        {L"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"+", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"nan", VT_R8, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        _variant_t in = Text(c.text), out;
        HRESULT hr = VariantChangeType(&out, &in, 0, c.vt);
        EXPECT_EQ(hr, c.hr) << c.text << " -> " << c.vt;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(out.vt, c.vt);
            _variant_t asDouble;
            // Reading the result back as VT_R8 lets one column of doubles serve all target types.
            // The largest VT_UI8 value rounds to 2^64 as a double on both sides of the comparison.
            ASSERT_EQ(VariantChangeType(&asDouble, &out, 0, VT_R8), S_OK);
            EXPECT_DOUBLE_EQ(asDouble.dblVal, c.value) << c.text;
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY) << "a failed conversion leaves the destination alone";
        }
    }
}

// A true VT_BOOL is stored as -1, which is what its text shows unless VARIANT_ALPHABOOL asks for
// the word. A date is a count of days: 45292.75 is three quarters through 1/1/2024, hence 6:00:00
// PM, while the whole number 45292 prints no time.
TEST(Variant, ValuesToText)
{
    struct Case {
        _variant_t value;
        unsigned short flags;
        const wchar_t* text;
    } cases[] = {
        {_variant_t(42), 0, L"42"},
        {_variant_t(-7L), 0, L"-7"},
        {_variant_t(4294967295u), 0, L"4294967295"},
        {_variant_t(static_cast<unsigned char>(200)), 0, L"200"},
        {_variant_t(0.1), 0, L"0.1"},
        {_variant_t(1.5f), 0, L"1.5"},
        {_variant_t(1e20), 0, L"1E+20"},
        {_variant_t(true), 0, L"-1"},
        {_variant_t(false), 0, L"0"},
        {_variant_t(true), VARIANT_ALPHABOOL, L"True"},
        {_variant_t(), 0, L""},
        {_variant_t(45292.0, VT_DATE), 0, L"1/1/2024"},
        {_variant_t(45292.75, VT_DATE), 0, L"1/1/2024 6:00:00 PM"},
    };
    for (const Case& c : cases) EXPECT_EQ(AsText(c.value, c.flags), c.text);
}

// Any nonzero number is true, so "2" gives -1. The overlong fields are chosen to look valid once
// wrapped: 65537 is 2^16 + 1, 4294969320 is 2^32 + 2024 and 4294967314 is 2^32 + 18.
TEST(Variant, TextToBoolAndDate)
{
    struct Case {
        const wchar_t* text;
        VARTYPE vt;
        HRESULT hr;
        double value;
    } cases[] = {
        {L"True", VT_BOOL, S_OK, -1},
        {L"false", VT_BOOL, S_OK, 0},
        {L"0", VT_BOOL, S_OK, 0},
        {L"2", VT_BOOL, S_OK, -1},
        {L"yes", VT_BOOL, DISP_E_TYPEMISMATCH, 0},
        {L"2024-01-01", VT_DATE, S_OK, 45292},
        {L"1/1/2024", VT_DATE, S_OK, 45292},
        {L"2024-01-01 18:00:00", VT_DATE, S_OK, 45292.75},
        {L"1/1/2024 6:00:00 PM", VT_DATE, S_OK, 45292.75},
        {L"1899-12-30", VT_DATE, S_OK, 0},
        {L"2023-02-29", VT_DATE, DISP_E_TYPEMISMATCH, 0},
        {L"2024-13-01", VT_DATE, DISP_E_TYPEMISMATCH, 0},
        {L"someday", VT_DATE, DISP_E_TYPEMISMATCH, 0},
        // fields too long for their place are refused, not read modulo their width
        {L"2024-65537-01", VT_DATE, DISP_E_TYPEMISMATCH, 0},
        {L"4294969320-01-01", VT_DATE, DISP_E_TYPEMISMATCH, 0},
        {L"1/4294967297/2024", VT_DATE, DISP_E_TYPEMISMATCH, 0},
        {L"2024-01-01 4294967314:00:00", VT_DATE, DISP_E_TYPEMISMATCH, 0},
        {L"2024-01-01 18:4294967296", VT_DATE, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        _variant_t in = Text(c.text), out;
        HRESULT hr = VariantChangeType(&out, &in, 0, c.vt);
        EXPECT_EQ(hr, c.hr) << c.text;
        if (SUCCEEDED(hr)) {
            double v = c.vt == VT_BOOL ? out.boolVal : out.date;
            // Dates carry the time as a fraction of a day, so they are compared with a tolerance;
            // 1e-9 of a day is less than a tenth of a millisecond.
            EXPECT_NEAR(v, c.value, 1e-9) << c.text;
        }
    }
}

// Only the result code is checked here. 3e38 is just below the largest float, about 3.4e38, and
// 1e39 is above it.
TEST(Variant, NumbersBetweenTypes)
{
    struct Case {
        _variant_t value;
        VARTYPE vt;
        HRESULT hr;
    } cases[] = {
        {_variant_t(300), VT_UI1, DISP_E_OVERFLOW},
        {_variant_t(-1), VT_UI2, DISP_E_OVERFLOW},
        {_variant_t(4294967295u), VT_I4, DISP_E_OVERFLOW},
        {_variant_t(4294967295u), VT_I8, S_OK},
        {_variant_t(1e10), VT_I4, DISP_E_OVERFLOW},
        {_variant_t(-0.4), VT_UI1, S_OK},  // rounds to 0 first
        {_variant_t(true), VT_I2, S_OK},
        {_variant_t(3e38), VT_R4, S_OK},
        {_variant_t(1e39), VT_R4, DISP_E_OVERFLOW},
    };
    for (const Case& c : cases) {
        _variant_t out;
        EXPECT_EQ(VariantChangeType(&out, &c.value, 0, c.vt), c.hr) << c.value.vt << " -> " << c.vt;
    }
}

TEST(Variant, NullAndObjectsConvertOnlyWhereMeaningful)
{
    VARIANT null;
    VariantInit(&null);
    // VT_NULL is a value of its own, unlike VT_EMPTY: it converts to itself but to neither a
    // number nor text.
    null.vt = VT_NULL;
    _variant_t out;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_NULL), S_OK);

    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    _variant_t object(static_cast<IUnknown*>(stream.get()));
    EXPECT_EQ(VariantChangeType(&out, &object, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &object, 0, VT_UNKNOWN), S_OK);
    _variant_t unknownType;
    unknownType.vt = 0x7777;
    EXPECT_EQ(VariantChangeType(&out, &unknownType, 0, VT_I4), DISP_E_BADVARTYPE);
    // The tag was set by hand and owns nothing, so it goes back to VT_EMPTY before the destructor
    // has to clear a type it does not know.
    unknownType.vt = VT_EMPTY;
}

TEST(Variant, CopyAndClearOwnTheirResources)
{
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    // AddRef returns the count after adding, so one less is the count before; the Release that
    // follows undoes the probe. The same pair of calls reads the count further down.
    ULONG base = stream->AddRef() - 1;
    stream->Release();
    {
        _variant_t a(static_cast<IUnknown*>(stream.get()));
        _variant_t b = a;
        // The variant and its copy hold one reference each, hence two above the base.
        EXPECT_EQ(stream->AddRef() - 1, base + 2);
        stream->Release();
        _variant_t text(L"text"), textCopy = text;
        // The copy needs a string of its own, since both variants free theirs when the block ends.
        EXPECT_NE(text.bstrVal, textCopy.bstrVal);
        VariantChangeType(&textCopy, &textCopy, 0, VT_I4);  // in place, failing: unchanged
        EXPECT_EQ(textCopy.vt, VT_BSTR);
    }
    EXPECT_EQ(stream->AddRef() - 1, base);
    stream->Release();
}

// A cast has no HRESULT to return, so the failure has to arrive as an exception that carries the
// code.
TEST(Variant, ConvertingReadsThrowComErrors)
{
    _variant_t text(L"12");
    EXPECT_EQ(static_cast<long>(text), 12);
    _variant_t bad(L"twelve");
    try {
        (void)static_cast<long>(bad);
        FAIL() << "no exception";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
}

// Below zero the whole part counts days back while the fraction still runs forward: -1.25 is 6:00
// on 1899-12-29. The last two values are the ends of the range, 9999-12-31 and 100-01-01, and 3e6
// lies past the upper one.
TEST(Variant, CalendarConversionsRoundTrip)
{
    for (DATE d : {0.0, 1.5, -1.25, 45292.75, 2958465.0, -657434.0}) {
        SYSTEMTIME t{};
        ASSERT_TRUE(VariantTimeToSystemTime(d, &t)) << d;
        DATE back = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&t, &back)) << d;
        EXPECT_NEAR(back, d, 1e-6) << d;
    }
    SYSTEMTIME t{};
    ASSERT_TRUE(VariantTimeToSystemTime(45292.0, &t));
    EXPECT_EQ(t.wDayOfWeek, 1);  // 2024-01-01 was a Monday
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &t));
}
