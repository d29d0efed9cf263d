// Dates in three bytes (day, month, year - 1900; 1900 to 2155), checked as whole calendar
// dates; times since 1984 in three display modes; day counts from a base date.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DeviceModel/parameters/DateParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

// The tests follow a text on its way into a parameter and back: SetFromEngineeringValue parses it
// and either writes the value or returns false with an error text, and GetEngineeringValue formats
// what is stored. The value wrapper gives a second view, as raw bytes, single parts or day counts,
// so parsing and formatting cannot hide each other's mistakes. The fixture holds one date in a
// store with a recording UI manager, which makes real writes countable. The tests for times and
// for dates with a base date build their own store and leave out the fixture.
class DateTest : public testing::Test {
protected:
    DateTest()
    {
        date = new CDateParameter(L"lastCalDate", &store, 47);
        store.AddParameter(date, 47);
        date->ApplyDefaultValue();
        store.SetUIManager(&ui);
        store.AddObserver(L"Online.UICtrl");
    }

    std::wstring Bytes() const
    {
        CBinaryBuffer bytes;
        bytes.Set(date->GetValueWrapper()->GetPointer(), 3);
        return bytes.ToHexString();
    }

    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    RecordingUIManager ui;
    CDateParameter* date;
};

}  // namespace

TEST_F(DateTest, ANewDateIsTheFirstOfJanuary2013)
{
    EXPECT_EQ(date->GetEngineeringValue(), L"2013-01-01");
    // Day 1, month 1 and 2013 - 1900 = 113, which is 0x71.
    EXPECT_EQ(Bytes(), L"010171");
    EXPECT_EQ(date->GetTransmitSize(), 3u);
    EXPECT_TRUE(date->GetValueWrapper()->IsNumeric()) << "the wrapper reports an unsigned number";
}

TEST_F(DateTest, TextsAreCheckedAsWholeCalendarDatesBeforeAnythingIsWritten)
{
    struct Case {
        const wchar_t* text;
        bool accepted;
        const wchar_t* stored;
    };
    // The rows run on one date, so their order matters: after a refusal the bytes are still those
    // of the last accepted text. 2155 is stored as 255, FF, and 2020 as 120, 78. February 29
    // passes in 2020 and fails in 2021, which is no leap year.
    const Case cases[] = {
        {L"2155-12-31", true, L"1F0CFF"},
        {L"1900-01-01", true, L"010100"},
        {L"2156-01-01", false, L"010100"},
        {L"1899-12-31", false, L"010100"},
        {L"2020-2-30", false, L"010100"},
        {L"2021-02-29", false, L"010100"},
        {L"2020-02-29", true, L"1D0278"},
        {L"2020-13-01", false, L"1D0278"},
        {L"01.02.2020", false, L"1D0278"},
        {L"", false, L"1D0278"},
        {L"2020-04-31", false, L"1D0278"},
    };
    for (const Case& c : cases) {
        std::wstring error;
        EXPECT_EQ(date->SetFromEngineeringValue(c.text, error), c.accepted) << c.text;
        EXPECT_EQ(error, c.accepted ? L""
                                    : L"The date is not valid: give a calendar date from 1900-01-01 to 2155-12-31 "
                                      L"in the form YYYY-MM-DD.")
            << c.text;
        EXPECT_EQ(Bytes(), c.stored) << c.text;
    }
}

TEST_F(DateTest, EachPartIsCheckedAgainstItsOwnRange)
{
    CValueWrapper& wrapper = *date->GetValueWrapper();
    // The year limits follow from the single byte that holds year - 1900 as 0 to 255. These
    // setters throw, while the text input returns false.
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"day 0", [&] { wrapper.SetDay(0); }},        {"day 32", [&] { wrapper.SetDay(32); }},
        {"month 13", [&] { wrapper.SetMonth(13); }},  {"year 1899", [&] { wrapper.SetYear(1899); }},
        {"year 2156", [&] { wrapper.SetYear(2156); }},
    };
    for (const auto& [name, set] : refused) {
        EXPECT_THROW(set(), std::range_error) << name;
    }
    wrapper.SetDay(31);
    // This leaves 31 February 2013 stored. Code that sets the parts singly has to check the whole
    // date itself.
    wrapper.SetMonth(2);
    EXPECT_EQ(wrapper.GetDay(), 31) << "the single parts are not checked against each other";
    EXPECT_EQ(wrapper.GetYear(), 2013);
}

TEST_F(DateTest, SettingTheSameDayAgainSendsNothing)
{
    date->AddDependant(date);  // makes every real write visible as code 130
    // The day was 1, so this is a real change and is reported once. The repeated SetDay and the
    // text for the same date find equal values and add nothing.
    date->GetValueWrapper()->SetDay(5);
    EXPECT_EQ(ui.notifications.size(), 1u);
    date->GetValueWrapper()->SetDay(5);
    std::wstring error;
    date->SetFromEngineeringValue(L"2013-01-05", error);
    EXPECT_EQ(ui.notifications.size(), 1u);
}

TEST_F(DateTest, ADefaultTextReplacesTheBuiltInDefault)
{
    date->SetDefaultValue(L"2001-09-11");
    // The fixture has already applied the built-in default, so the new default text needs another
    // ApplyDefaultValue to reach the value.
    date->ApplyDefaultValue();
    EXPECT_EQ(date->GetEngineeringValue(), L"2001-09-11");
}

TEST(TimeParameter, TimeOfDayTextsAreCheckedAndCountedInMilliseconds)
{
    CVirtualMemory store(nullptr, nullptr, L"WorkingVM", false);
    auto* time = new CTimeParameter(L"time", &store, 1, CTimeParameter::ETimeOfDay);
    store.AddParameter(time, 1);
    std::wstring error;
    EXPECT_FALSE(time->SetFromEngineeringValue(L"25:00:00.000", error));
    EXPECT_EQ(error, L"The time is not valid.");
    // Four digits after the point are refused, since the fraction counts milliseconds.
    EXPECT_FALSE(time->SetFromEngineeringValue(L"12:00:00.1000", error));
    ASSERT_TRUE(time->SetFromEngineeringValue(L"01:00:00.500", error));
    // One hour is 3600000 ms, and .500 adds 500.
    EXPECT_EQ(time->GetValueWrapper()->GetMilliseconds(), 3600500u);
    EXPECT_EQ(time->GetValueWrapper()->GetDays(), 0u);
    EXPECT_EQ(time->GetEngineeringValue(), L"01:00:00.500");
    // The wrapper's own text is the milliseconds, a dash and the days.
    EXPECT_EQ(time->GetValueWrapper()->GetText(), L"3600500-0");
}

TEST(TimeParameter, DatesAndDurationsCountDaysFrom1984)
{
    CVirtualMemory store(nullptr, nullptr, L"WorkingVM", false);
    auto* moment = new CTimeParameter(L"moment", &store, 1);
    auto* duration = new CTimeParameter(L"duration", &store, 2, CTimeParameter::EDuration);
    store.AddParameter(moment, 1);
    store.AddParameter(duration, 2);
    moment->ApplyDefaultValue();
    EXPECT_EQ(moment->GetEngineeringValue(), L"1984-01-01 00:00:00.000");
    std::wstring error;
    ASSERT_TRUE(moment->SetFromEngineeringValue(L"1985-01-02 13:14:15.016", error));
    // 1984 is a leap year, so 1985-01-01 is day 366 and January 2 is day 367.
    EXPECT_EQ(moment->GetValueWrapper()->GetDays(), 367u);
    EXPECT_EQ(moment->GetEngineeringValue(), L"1985-01-02 13:14:15.016");
    // A moment before the base date would need a negative day count.
    EXPECT_FALSE(moment->SetFromEngineeringValue(L"1983-12-31 00:00:00.000", error));
    // 65535 days are a little over 179 years, so the range ends in 2163.
    EXPECT_FALSE(moment->SetFromEngineeringValue(L"2165-01-01 00:00:00.000", error)) << "beyond 65535 days";
    EXPECT_FALSE(moment->SetFromEngineeringValue(L"1990-02-30 00:00:00.000", error));

    ASSERT_TRUE(duration->SetFromEngineeringValue(L"3Days-04:05:06.007", error));
    EXPECT_EQ(duration->GetEngineeringValue(), L"3Days-04:05:06.007");
    // One day more than the largest count, 65535.
    EXPECT_FALSE(duration->SetFromEngineeringValue(L"65536Days-00:00:00.000", error));
}

TEST(CustomDateParameter, CountsDaysFromItsBaseDate)
{
    CVirtualMemory store(nullptr, nullptr, L"WorkingVM", false);
    // The three numbers give the base date, and the last argument chooses four bytes for the day
    // count instead of two.
    auto* narrow = new CCustomDateParameter(L"narrow", &store, 1, 2000, 1, 1, false);
    auto* wide = new CCustomDateParameter(L"wide", &store, 2, 2000, 1, 1, true);
    store.AddParameter(narrow, 1);
    store.AddParameter(wide, 2);
    EXPECT_EQ(narrow->GetTransmitSize(), 2u);
    EXPECT_EQ(wide->GetTransmitSize(), 4u);
    // A new parameter counts 0 days and so shows its base date, without a default being applied
    // first.
    EXPECT_EQ(narrow->GetEngineeringValue(), L"2000-01-01");
    std::wstring error;
    ASSERT_TRUE(narrow->SetFromEngineeringValue(L"2000-03-01", error));
    // 31 days of January and 29 of February, as 2000 is a leap year.
    EXPECT_EQ(narrow->GetValueWrapper()->GetUInt16(), 60u);
    EXPECT_EQ(narrow->GetEngineeringValue(), L"2000-03-01");
    EXPECT_FALSE(narrow->SetFromEngineeringValue(L"1999-12-31", error));
    EXPECT_FALSE(narrow->SetFromEngineeringValue(L"2001-02-29", error));
    // 2200-01-01 is day 73049, above the 65535 of two bytes. The wide parameter takes the same
    // text.
    EXPECT_FALSE(narrow->SetFromEngineeringValue(L"2200-01-01", error)) << "more days than 16 bits hold";
    EXPECT_TRUE(wide->SetFromEngineeringValue(L"2200-01-01", error));
    narrow->ApplyDefaultValue();
    EXPECT_EQ(narrow->GetEngineeringValue(), L"2000-01-01");
}
