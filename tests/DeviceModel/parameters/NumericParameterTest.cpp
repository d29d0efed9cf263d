// Numeric parameters: reading the user's text, scaling, the range check before any write, the
// limits and their texts, the float specials and the typed setters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "DeviceModel/parameters/IndexParameters.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/TextFormat.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

// Exercises numeric parameters inside a real store, from the text a user enters to the raw number
// kept and back to the text shown. Make creates a parameter and adds it to the fixture's store,
// and the tests then drive it through its setters and read back value, text, error message or
// validation result. Refusals are checked twice over: the message must match and the earlier value
// must survive. GoogleTest builds a new fixture for each test, so ids can repeat between tests but
// must differ within one.
class NumericTest : public testing::Test {
protected:
    // The id also forms the name, so id 4 is called n4. The constructor and AddParameter must be
    // given the same id. The returned pointer is for use during the test only; the tests never
    // delete it.
    template <class P>
    P* Make(std::int32_t id)
    {
        auto* parameter = new P(L"n" + std::to_wstring(id), &store, id);
        store.AddParameter(parameter, id);
        return parameter;
    }

    // Declared before the store, which receives its address: members are destroyed in reverse
    // order, so the services outlive the store.
    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    RecordingUIManager ui;
};

std::wstring OutOfRange(double minimum, double maximum)
{
    // %.15g writes integer limits such as 16777215 in full, while the float limits are rounded to
    // 15 digits, 3.40282346638529e+38.
    return FormatChecked(L"The value is out of range (%.15g to %.15g).", {minimum, maximum}).value();
}

}  // namespace

TEST_F(NumericTest, TheTextIsRoundedHalfAwayFromZeroAndCheckedBeforeItIsWritten)
{
    auto* p = Make<CUInt16Parameter>(4);
    p->SetMinimum(0, 0);
    p->SetMaximum(100, 0);
    struct Case {
        const wchar_t* text;
        bool accepted;
        std::uint16_t stored;
    };
    // 12.5 becomes 13, where rounding to even would give 12. A leading blank is allowed.
    // 100.000004 lies within the range tolerance and is stored as 100.
    const Case cases[] = {
        {L"12.5", true, 13}, {L"12.4", true, 12}, {L"1e2", true, 100},  {L" 7", true, 7},
        {L"150", false, 7},  {L"-0.5", false, 7}, {L"100.000004", true, 100},
    };
    for (const Case& c : cases) {
        if (c.accepted) {
            std::wstring error;
            EXPECT_TRUE(p->SetFromEngineeringValue(c.text, error)) << c.text;
        } else {
            // Sets a known value first, so that a refused text which still wrote something would
            // show up as a number other than 7.
            p->SetValue(7);
            std::wstring error;
            EXPECT_FALSE(p->SetFromEngineeringValue(c.text, error)) << c.text;
            EXPECT_EQ(error, OutOfRange(0, 100));
        }
        EXPECT_EQ(p->GetValue(), c.stored) << c.text;
    }
}

TEST_F(NumericTest, UnreadableTextIsRejectedUntilAReadableTextArrives)
{
    auto* p = Make<CUInt16Parameter>(4);
    p->SetValue(3);
    // The C library's number parser would take 0x10, nan and inf, so these rows show that the
    // parameter is stricter. 1e999 overflows a double, and 12abc and 1 2 have a readable start but
    // leave characters over.
    const wchar_t* unreadable[] = {L"", L"12abc", L"0x10", L"1e999", L"nan", L"inf", L"1 2"};
    for (const wchar_t* text : unreadable) {
        std::wstring error;
        EXPECT_FALSE(p->SetFromEngineeringValue(text, error)) << text;
        EXPECT_EQ(error, L"The text is not a valid number.");
        EXPECT_EQ(p->GetValue(), 3);
        std::wstring message;
        // The stored 3 is fine, yet validation fails: the parameter remembers that its last text
        // was unreadable. Only that memory distinguishes this state from a good one.
        EXPECT_FALSE(p->Validate(message));
        EXPECT_EQ(message, L"The text is not a valid number.");
    }
    std::wstring error;
    // Writes the number already stored, which shows that a readable text clears the remembered
    // failure even when the value does not change.
    EXPECT_TRUE(p->SetFromEngineeringValue(L"3", error));
    std::wstring message;
    EXPECT_TRUE(p->Validate(message));
}

TEST_F(NumericTest, ValuesTheStoredTypeCannotHoldAreRefusedWithoutARange)
{
    struct Case {
        const char* name;
        CNumericParameter* parameter;
        const wchar_t* text;
        double minimum;
        double maximum;
    };
    // No range is set, so the limits in the message come from the type: 24 bits hold 0 to 2^24 - 1
    // = 16777215 unsigned, or -2^23 = -8388608 to 8388607 signed. 1e39 is a valid double but
    // exceeds the largest float.
    const Case cases[] = {
        {"uint24 above", Make<CUInt24Parameter>(1), L"16777216", 0, 16777215},
        {"int24 below", Make<CInt24Parameter>(2), L"-8388609", -8388608, 8388607},
        {"uint8 negative", Make<CUInt8Parameter>(3), L"-1", 0, 255},
        {"int8 above", Make<CInt8Parameter>(4), L"128", -128, 127},
        {"int16 below", Make<CInt16Parameter>(5), L"-32769", -32768, 32767},
        {"uint32 above", Make<CUInt32Parameter>(6), L"4294967296", 0, 4294967295.0},
        {"float above", Make<CFloatParameter>(7), L"1e39", -3.4028234663852886e38, 3.4028234663852886e38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapper's text allows one comparison for all types, since the table only holds
        // pointers to the common base.
        const std::wstring before = c.parameter->GetValueWrapper()->GetText();
        std::wstring error;
        EXPECT_FALSE(c.parameter->SetFromEngineeringValue(c.text, error));
        EXPECT_EQ(error, OutOfRange(c.minimum, c.maximum));
        EXPECT_EQ(c.parameter->GetValueWrapper()->GetText(), before);
    }
}

TEST_F(NumericTest, TypedSettersRefuseWhatTheWidthCannotHold)
{
    auto* u24 = Make<CUInt24Parameter>(1);
    auto* i24 = Make<CInt24Parameter>(2);
    u24->SetValue(5);
    // 16777216 is 2^24 and needs 25 bits. The setter throws instead of dropping the top bit, which
    // would have stored 0, and the 5 written before must remain.
    EXPECT_THROW(u24->SetValue(16777216), std::range_error);
    EXPECT_EQ(u24->GetValue(), 5u);
    try {
        i24->SetValue(-8388609);
        FAIL() << "no error";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "Int32 used for Int24Parameters is bigger than INT24_MAX");
    }
    EXPECT_EQ(i24->GetValue(), 0);
}

TEST_F(NumericTest, ScaleAndOffsetTurnRawIntoEngineeringValues)
{
    auto* p = Make<CUInt8Parameter>(4);
    p->SetScaleFactor(10);
    p->SetOffset(2);
    p->SetValue(3);
    // The offset is added before scaling: (3 + 2) * 10 = 50. Scaling first would give 32.
    EXPECT_EQ(p->GetEngineeringNumber(), 50);
    EXPECT_EQ(p->GetEngineeringValue(), L"50");
    std::wstring error;
    // The way back undoes the steps in reverse order: 70 / 10 - 2 = 5.
    EXPECT_TRUE(p->SetFromEngineeringValue(L"70", error));
    EXPECT_EQ(p->GetValue(), 5);
    EXPECT_EQ(p->ToRawValue(70), 5);
}

TEST_F(NumericTest, WithoutARangeTheLimitTextsAreThoseOfTheType)
{
    struct Case {
        const char* name;
        CNumericParameter* parameter;
        const wchar_t* minimum;
        const wchar_t* maximum;
    };
    // Built by hand because its constructor takes an index array id that Make does not pass. An
    // index reports empty limit texts instead of the bounds of its width.
    auto* index = new CIndex8Parameter(L"index", &store, 4, 46000);
    store.AddParameter(index, 4);
    const Case cases[] = {
        {"uint16", Make<CUInt16Parameter>(1), L"0", L"65535"},
        {"int8", Make<CInt8Parameter>(2), L"-128", L"127"},
        {"uint32", Make<CUInt32Parameter>(3), L"0", L"4294967295"},
        {"index", index, L"", L""},
        {"float", Make<CFloatParameter>(5), L"-3.4028234663852886e+38", L"3.4028234663852886e+38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.parameter->GetMinimumText(), c.minimum);
        EXPECT_EQ(c.parameter->GetMaximumText(), c.maximum);
    }
}

TEST_F(NumericTest, RangeLimitTextsAreScaledAndFormattedAndSentinelsAreOpen)
{
    auto* p = Make<CFloatParameter>(4);
    p->GetOptions()->SetDisplayFormat(L"%.1f");
    // Setting one bound of range 0 on a parameter without ranges creates that range and leaves the
    // other bound open. The open side shows the type's limit, which bypasses the %.1f display
    // format.
    p->SetMinimum(0.5, 0);
    EXPECT_EQ(p->GetMinimumText(), L"0.5");
    EXPECT_EQ(p->GetMaximumText(), L"3.4028234663852886e+38") << "an open bound gives the type's limit";
    p->SetMaximum(20, 0);
    p->SetScaleFactor(2);
    // Bounds are held in raw units and converted for display: 20 * 2 = 40, then %.1f gives 40.0.
    EXPECT_EQ(p->GetMaximumText(), L"40.0");
}

TEST_F(NumericTest, FloatSpecialsShowAsMarksAndFailValidation)
{
    auto* f = Make<CFloatParameter>(4);
    auto* d = Make<CDoubleParameter>(5);
    const std::pair<float, const wchar_t*> cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), L"-/-"},
        {std::numeric_limits<float>::infinity(), L">>>"},
        {-std::numeric_limits<float>::infinity(), L"<<<"},
    };
    for (const auto& [value, shown] : cases) {
        f->SetValue(value);
        EXPECT_EQ(f->GetEngineeringValue(), shown);
        std::wstring message;
        EXPECT_FALSE(f->Validate(message)) << shown;
    }
    // Float and double differ here: an infinite float fails validation, an infinite double passes
    // because no range is set. NaN fails for both.
    d->SetValue(std::numeric_limits<double>::infinity());
    std::wstring message;
    EXPECT_TRUE(d->Validate(message)) << "an infinite double goes on to the range test";
    d->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(d->Validate(message));
}

TEST_F(NumericTest, FullSpanMeansOneRangeOverTheWholeType)
{
    auto* i24 = Make<CInt24Parameter>(4);
    EXPECT_FALSE(i24->HasFullSpanRange());
    i24->SetMinimum(-8388608, 0);
    i24->SetMaximum(8388607, 0);
    EXPECT_TRUE(i24->HasFullSpanRange());
    EXPECT_TRUE(i24->HasSingleRange(-8388608, 8388607));
    // The first range still covers the whole type, but a second one is enough to end the full
    // span, as the check demands exactly one range.
    i24->AddRange(0, 1);
    EXPECT_FALSE(i24->HasFullSpanRange());
    EXPECT_EQ(i24->GetRangeCount(), 2);

    auto* f = Make<CFloatParameter>(5);
    f->SetMinimum(-3.4028234663852886e38, 0);
    f->SetMaximum(3.4028234663852886e38, 0);
    EXPECT_TRUE(f->HasFullSpanRange());
}

TEST_F(NumericTest, AnyRangeOfTheChainAcceptsAValue)
{
    auto* p = Make<CUInt8Parameter>(4);
    // 300 does not fit eight bits, yet it passes: this check looks at the chain alone and leaves
    // the type's width to the setters.
    EXPECT_TRUE(p->IsInRange(300)) << "no range accepts everything";
    p->AddRange(0, 10);
    p->AddRange(20, 30);
    EXPECT_TRUE(p->IsInRange(25));
    EXPECT_FALSE(p->IsInRange(15));
    // The arguments are value, then range index. Index 5 does not exist in a chain of two, and it
    // throws instead of extending the chain.
    EXPECT_THROW(p->SetMaximum(1, 5), std::out_of_range);
}

TEST_F(NumericTest, SettingChangesNotify110AndAppendingRangesDoesNot)
{
    store.SetUIManager(&ui);
    store.AddObserver(L"Online.UICtrl");
    auto* p = Make<CFloatParameter>(4);
    // Notifications need the UI manager, an observer and this flag, so all three are in place
    // before anything is counted.
    p->SetNotifyFlag(true);
    p->AddRange(0, 1);
    EXPECT_TRUE(ui.notifications.empty());
    // Several of these calls repeat what is already set, such as minimum 0 and scale 1, and still
    // count: each of the eight setters notifies once, whether or not the value differs.
    p->SetMinimum(0, 0);
    p->SetMaximum(1, 0);
    p->SetScaleFactor(1);
    p->SetOffset(0);
    p->SetDisplayFormat(L"%.2f");
    p->SetEditFormat(L"%.2f");
    p->SetDefaultValue(1);
    p->SetRanges(nullptr);
    EXPECT_EQ(ui.notifications.size(), 8u);
}

TEST_F(NumericTest, TheDefaultValueIsWrittenThroughTheText)
{
    auto* p = Make<CUInt8Parameter>(4);
    // An unset default is 0, so applying it is valid and writes 0.
    p->ApplyDefaultValue();
    EXPECT_EQ(p->GetValue(), 0);
    p->SetDefaultValue(1);
    p->ApplyDefaultValue();
    EXPECT_EQ(p->GetValue(), 1);
    auto* d = Make<CDoubleParameter>(5);
    // 0.1 has no exact binary form; exact equality afterwards requires the text in between to
    // parse back to the same double.
    d->SetDefaultValue(0.1);
    d->ApplyDefaultValue();
    EXPECT_EQ(d->GetValue(), 0.1);
}

TEST_F(NumericTest, IncrementWrapsAtTheTopOfSixteenBits)
{
    auto* p = Make<CInt16Parameter>(4);
    p->SetValue(32767);
    p->Increment();
    // 32767 + 1 is 0x8000, which reads as -32768 in signed 16 bits. Unlike the typed setters of
    // the 24-bit types, incrementing wraps and does not throw.
    EXPECT_EQ(p->GetValue(), -32768);
}

TEST_F(NumericTest, NumbersTravelMostSignificantByteFirst)
{
    EXPECT_FALSE(Make<CUInt16Parameter>(4)->IsTransmittedAsStored());
    EXPECT_EQ(Make<CFloatParameter>(5)->GetTransmitSize(), 4u);
}

TEST_F(NumericTest, IndexParametersKeepTheirArrayAndCountAsNumeric)
{
    auto* index = new CIndex16Parameter(L"device_variable_code", &store, 125, 46000);
    store.AddParameter(index, 125);
    EXPECT_EQ(index->GetValueType(), EIndex16);
    EXPECT_EQ(index->GetIndexArrayId(), 46000);
    EXPECT_TRUE(index->GetValueWrapper()->IsNumeric());
    index->SetValue(3);
    // The text is the index number itself, not the array element it selects.
    EXPECT_EQ(index->GetEngineeringValue(), L"3");
    EXPECT_EQ(store.GetNumericParameter(125), index);
}
