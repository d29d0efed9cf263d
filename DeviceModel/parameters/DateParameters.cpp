/*
 * Converts three date and time encodings between the bytes in a parameter's buffer and the text a
 * user reads or types. Text entry follows one pattern: ParseWhole splits the text into numbers,
 * the numbers are checked as a calendar date, and the value is written once everything has passed,
 * so refused text leaves the stored bytes alone. For display, stored counts are added to a base
 * day and turned back into a date by the chrono calendar types. The parameter classes hold the
 * display and default settings, while their value wrappers own the byte layout.
 */
#include "DeviceModel/parameters/DateParameters.h"

#include <chrono>
#include <cwchar>
#include <stdexcept>

#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/NumericValueWrappers.h"
#include "DeviceModel/parameters/ParameterTexts.h"

namespace {

using namespace std::chrono;

constexpr std::int32_t kFirstYear = 1900;
// The year is one byte added to 1900, so 1900 + 255 is the last year it can express.
constexpr std::int32_t kLastYear = 2155;
constexpr std::uint32_t kMillisecondsPerDay = 86400000;
// Day 0 of the time format. The day counts in CTimeParameter are distances from this day in both
// directions of the conversion.
constexpr sys_days kTimeEpoch = year{1984} / January / 1;

// Plain signed fields, so that numbers straight from user text can be held and tested before they
// become chrono types.
struct Date {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
};

// Reads a text that must match the pattern whole (a trailing %n gives the characters read).
template <class... Fields>
bool ParseWhole(const std::wstring& text, const wchar_t* pattern, std::size_t fieldCount, Fields*... fields)
{
    // Stays -1 when matching stops before %n. swscanf does not count %n in its result, so the
    // field count and the length are tested separately: "2024-01-05x" fills three fields but
    // consumes 10 of 11 characters and is refused.
    int consumed = -1;
    const int read = std::swscanf(text.c_str(), pattern, fields..., &consumed);
    return read == static_cast<int>(fieldCount) && consumed >= 0 && static_cast<std::size_t>(consumed) == text.size();
}

bool ParseDate(const std::wstring& text, Date& date)
{
    // The widths are upper limits, so "2024-1-5" is read as well. The numbers are not
    // range-checked here; callers do that.
    return ParseWhole(text, L"%4d-%2d-%2d%n", 3, &date.year, &date.month, &date.day);
}

bool IsCalendarDate(const Date& date)
{
    // The ranges are tested before the casts because a negative or large number would change its
    // value as an unsigned month or day. ok() then settles the month length and leap years:
    // 2024-02-29 passes, 2023-02-29 does not.
    return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31 &&
           year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                          day{static_cast<unsigned>(date.day)}}
               .ok();
}

// Expects a date that IsCalendarDate accepts; chrono does not give a dependable day number for an
// invalid month.
sys_days DaysOf(const Date& date)
{
    return year{date.year} / month{static_cast<unsigned>(date.month)} / day{static_cast<unsigned>(date.day)};
}

std::wstring DateText(sys_days days)
{
    const year_month_day date{days};
    return FormatChecked(L"%04d-%02d-%02d", {static_cast<std::int32_t>(int{date.year()}),
                                             static_cast<std::int32_t>(unsigned{date.month()}),
                                             static_cast<std::int32_t>(unsigned{date.day()})})
        .value();
}

// Hours are not reduced to a day: 3723004 gives 1, 2, 3 and 4 for 01:02:03.004, and 90000000 gives
// 25 hours.
std::wstring TimeText(const wchar_t* pattern, std::uint32_t milliseconds)
{
    return FormatChecked(pattern, {static_cast<std::int32_t>(milliseconds / 3600000),
                                   static_cast<std::int32_t>(milliseconds / 60000 % 60),
                                   static_cast<std::int32_t>(milliseconds / 1000 % 60),
                                   static_cast<std::int32_t>(milliseconds % 1000)})
        .value();
}

[[noreturn]] void RefuseRange(const ParameterText& text)
{
    throw std::range_error(text.Message());
}

}  // namespace

// Date

CDateParameter::CDateValueWrapper::CDateValueWrapper(std::int32_t parameterId, IVirtualMemory* store)
    : CValueWrapper(EUInt32, parameterId, store, 3)
{
}

// Index 0 is the day, 1 the month and 2 the year less 1900, counted from this value's offset in
// the buffer.
std::uint8_t CDateParameter::CDateValueWrapper::ReadByte(std::uint32_t index) const
{
    return CurrentBuffer().ReadUInt8(GetOffset() + index);
}

void CDateParameter::CDateValueWrapper::WriteByte(std::uint32_t index, std::uint8_t value)
{
    // An equal byte is not rewritten, so setting the same day again does not call Changed.
    if (ReadByte(index) == value) {
        return;
    }
    CurrentBuffer().WriteUInt8At(value, GetOffset() + index);
    Changed();
}

std::int32_t CDateParameter::CDateValueWrapper::GetDay() const { return ReadByte(0); }
std::int32_t CDateParameter::CDateValueWrapper::GetMonth() const { return ReadByte(1); }
std::int32_t CDateParameter::CDateValueWrapper::GetYear() const { return ReadByte(2) + kFirstYear; }

void CDateParameter::CDateValueWrapper::SetDay(std::int32_t day)
{
    // The month is not consulted, so the parts can be set in whatever order; SetText is the way to
    // have the combination checked.
    if (day < 1 || day > 31) {
        RefuseRange(ParameterTexts::kInvalidDay);
    }
    WriteByte(0, static_cast<std::uint8_t>(day));
}

void CDateParameter::CDateValueWrapper::SetMonth(std::int32_t month)
{
    if (month < 1 || month > 12) {
        RefuseRange(ParameterTexts::kInvalidMonth);
    }
    WriteByte(1, static_cast<std::uint8_t>(month));
}

void CDateParameter::CDateValueWrapper::SetYear(std::int32_t year)
{
    if (year < kFirstYear || year > kLastYear) {
        RefuseRange(ParameterTexts::kInvalidYear);
    }
    WriteByte(2, static_cast<std::uint8_t>(year - kFirstYear));
}

std::wstring CDateParameter::CDateValueWrapper::GetText() const
{
    return FormatChecked(L"%04d-%02d-%02d", {GetYear(), GetMonth(), GetDay()}).value();
}

// The order of the checks decides which error is reported. Unreadable text is a runtime_error, a
// value out of range a range_error.
void CDateParameter::CDateValueWrapper::SetText(const std::wstring& text)
{
    Date date;
    if (!ParseDate(text, date)) {
        throw std::runtime_error(ParameterTexts::kInvalidDate.Message());
    }
    if (date.year < kFirstYear || date.year > kLastYear) {
        RefuseRange(ParameterTexts::kInvalidYear);
    }
    if (date.month < 1 || date.month > 12) {
        RefuseRange(ParameterTexts::kInvalidMonth);
    }
    // Year and month are already known to be in range, so a failure here can only come from the
    // day, as with 2023-02-29.
    if (!IsCalendarDate(date)) {
        RefuseRange(ParameterTexts::kInvalidDay);
    }
    // In buffer order, not text order: "2024-03-15" becomes 15, 3, 124. The three bytes go out in
    // one write, and not at all when they equal the stored ones.
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(date.day), static_cast<std::uint8_t>(date.month),
                                   static_cast<std::uint8_t>(date.year - kFirstYear)};
    if (ReadByte(0) != bytes[0] || ReadByte(1) != bytes[1] || ReadByte(2) != bytes[2]) {
        WriteCurrent(bytes);
    }
}

CDateParameter::CDateParameter(std::wstring name, IVirtualMemory* store, std::int32_t id)
    : CPrimitiveParameter(std::move(name), store, id)
{
    SetValueType(EDate);
    SetValueWrapper(std::make_unique<CDateValueWrapper>(id, store));
}

bool CDateParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    try {
        GetValueWrapper()->SetText(text);
        return true;
    } catch (const std::exception&) {
        // Whatever standard exception SetText raised, the user sees one message; the distinction
        // between day, month and year is dropped here.
        errorText = ParameterTexts::kInvalidDate.Text();
        return false;
    }
}

void CDateParameter::ApplyDefaultValue()
{
    if (useDefault_) {
        // The default goes through the same checks as typed text, but here a refusal reaches the
        // caller as an exception.
        GetValueWrapper()->SetText(defaultValue_);
        return;
    }
    GetValueWrapper()->SetMonth(1);
    GetValueWrapper()->SetYear(2013);
    GetValueWrapper()->SetDay(1);
}

void CDateParameter::SetDefaultValue(const std::wstring& text)
{
    // Stored without a check, so an unreadable default shows up in ApplyDefaultValue and not here.
    // The flag, not the text, records that a default exists.
    defaultValue_ = text;
    useDefault_ = true;
}

// Time

CTimeParameter::CTimeValueWrapper::CTimeValueWrapper(std::int32_t parameterId, IVirtualMemory* store)
    : CValueWrapper(ETime, parameterId, store, 6)
{
}

std::wstring CTimeParameter::CTimeValueWrapper::GetText() const
{
    // The day count is widened because both values in the list need the same type.
    return FormatChecked(L"%u-%u", {GetMilliseconds(), std::uint32_t{GetDays()}}).value();
}

std::uint32_t CTimeParameter::CTimeValueWrapper::GetMilliseconds() const
{
    return CurrentBuffer().ReadUInt32(GetOffset());
}

void CTimeParameter::CTimeValueWrapper::SetMilliseconds(std::uint32_t milliseconds)
{
    // Unlike the date bytes, this is written and reported as changed even when the value is the
    // same. No upper limit applies, so the stored count may exceed one day.
    CurrentBuffer().WriteUInt32At(milliseconds, GetOffset());
    Changed();
}

std::uint16_t CTimeParameter::CTimeValueWrapper::GetDays() const
{
    // The days follow directly after the four millisecond bytes.
    return CurrentBuffer().ReadUInt16(GetOffset() + 4);
}

void CTimeParameter::CTimeValueWrapper::SetDays(std::uint16_t days)
{
    CurrentBuffer().WriteUInt16At(days, GetOffset() + 4);
    Changed();
}

CTimeParameter::CTimeParameter(std::wstring name, IVirtualMemory* store, std::int32_t id, std::int32_t displayMode)
    : CPrimitiveParameter(std::move(name), store, id), displayMode_(displayMode)
{
    SetValueType(ETime);
    SetValueWrapper(std::make_unique<CTimeValueWrapper>(id, store));
}

std::wstring CTimeParameter::GetEngineeringValue() const
{
    const std::uint32_t milliseconds = GetValueWrapper()->GetMilliseconds();
    const std::uint16_t days = GetValueWrapper()->GetDays();
    // Time of day leaves the stored days out and duration prints them beside the time without
    // carrying. A mode other than these two is shown as date and time.
    switch (displayMode_) {
    case ETimeOfDay:
        return TimeText(L"%02d:%02d:%02d.%03d", milliseconds);
    case EDuration:
        return FormatChecked(L"%dDays-", {std::int32_t{days}}).value() + TimeText(L"%02d:%02d:%02d.%03d", milliseconds);
    default: {
        // Adding both counts first carries surplus milliseconds into the date: 0 days and 90000000
        // ms show as 1984-01-02 01:00:00.000. The rest after floor is therefore less than one day.
        const auto moment = kTimeEpoch + std::chrono::days{days} + std::chrono::milliseconds{milliseconds};
        const sys_days date = floor<std::chrono::days>(moment);
        const auto rest = static_cast<std::uint32_t>((moment - date).count());
        return DateText(date) + TimeText(L" %02d:%02d:%02d.%03d", rest);
    }
    }
}

bool CTimeParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    // These start values stand in for the fields a mode does not read. The epoch date passes the
    // date checks and adds 0 days, so one validation and one formula serve all three modes. A time
    // of day entered by the user thus stores day count 0.
    Date date{1984, 1, 1};
    std::int32_t dayCount = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    bool read = false;
    switch (displayMode_) {
    case ETimeOfDay:
        read = ParseWhole(text, L"%2d:%2d:%2d.%3d%n", 4, &hour, &minute, &second, &millisecond);
        break;
    case EDuration:
        // The count is limited before it is added to the date below, which keeps the sum small.
        read = ParseWhole(text, L"%dDays-%2d:%2d:%2d.%3d%n", 5, &dayCount, &hour, &minute, &second, &millisecond) &&
               dayCount >= 0 && dayCount <= 65535;
        break;
    default:
        read = ParseWhole(text, L"%4d-%2d-%2d %2d:%2d:%2d.%3d%n", 7, &date.year, &date.month, &date.day, &hour,
                          &minute, &second, &millisecond);
        break;
    }
    // The tests against 0 are needed because %2d also reads a sign, as in "-1". The year limit is
    // only a coarse bound; the day count decides the real end.
    const bool valid = read && date.year >= 1984 && date.year <= 2168 && IsCalendarDate(date) && hour >= 0 &&
                       hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
                       millisecond < 1000;
    // DaysOf is reached only for a valid date. "1984-02-01 00:00:01.500" gives 31 days, and 1500
    // ms below.
    const long long days = valid ? (DaysOf(date) - kTimeEpoch).count() + dayCount : -1;
    if (!valid || days > 65535) {
        // The day count has 16 bits, which ends the range in June 2163.
        errorText = ParameterTexts::kInvalidTime.Text();
        return false;
    }
    // Both values are known to fit by now: days is at most 65535 and the milliseconds at most
    // 86399999.
    GetValueWrapper()->SetDays(static_cast<std::uint16_t>(days));
    GetValueWrapper()->SetMilliseconds(static_cast<std::uint32_t>(hour) * 3600000u +
                                       static_cast<std::uint32_t>(minute) * 60000u +
                                       static_cast<std::uint32_t>(second) * 1000u +
                                       static_cast<std::uint32_t>(millisecond));
    return true;
}

void CTimeParameter::ApplyDefaultValue()
{
    // Zero in both counts is the epoch itself, shown as 1984-01-01 00:00:00.000 in the date and
    // time mode.
    GetValueWrapper()->SetDays(0);
    GetValueWrapper()->SetMilliseconds(0);
}

// Custom date

CCustomDateParameter::CCustomDateParameter(std::wstring name, IVirtualMemory* store, std::int32_t id,
                                           std::int32_t baseYear, std::int32_t baseMonth, std::int32_t baseDay,
                                           bool wide)
    : CPrimitiveParameter(std::move(name), store, id),
      baseYear_(baseYear),
      baseMonth_(baseMonth),
      baseDay_(baseDay),
      wide_(wide)
{
    // Checked once here because every later conversion passes the base date to DaysOf, which
    // relies on a valid one.
    if (!IsCalendarDate({baseYear, baseMonth, baseDay})) {
        throw std::invalid_argument("The base date is not a calendar date");
    }
    SetValueType(ECustomDate);
    // The wrapper's width has to agree with wide_, since GetCount, SetCount and GetTransmitSize
    // choose by that flag.
    if (wide) {
        SetValueWrapper(std::make_unique<CUInt32ValueWrapper>(ECustomDate, id, store));
    } else {
        SetValueWrapper(std::make_unique<CUInt16ValueWrapper>(ECustomDate, id, store));
    }
}

std::uint32_t CCustomDateParameter::GetCount() const
{
    return wide_ ? GetValueWrapper()->GetUInt32() : GetValueWrapper()->GetUInt16();
}

void CCustomDateParameter::SetCount(std::uint32_t count)
{
    if (wide_) {
        GetValueWrapper()->SetUInt32(count);
    } else {
        // The cast would drop high bits, so callers pass a count that fits: the text entry checks
        // it against the limit and the default is 0.
        GetValueWrapper()->SetUInt16(static_cast<std::uint16_t>(count));
    }
}

std::wstring CCustomDateParameter::GetEngineeringValue() const
{
    // With base date 2000-01-01, a count of 60 gives 2000-03-01, as January has 31 days and that
    // February 29.
    return DateText(DaysOf({baseYear_, baseMonth_, baseDay_}) + std::chrono::days{GetCount()});
}

bool CCustomDateParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    Date date;
    const bool valid = ParseDate(text, date) && date.year >= baseYear_ && IsCalendarDate(date);
    // Text that fails a check becomes -1 and so joins the dates before the base in one test. The
    // year test alone does not catch those: with base 2000-03-01, "2000-02-28" gives -2.
    const long long days = valid ? (DaysOf(date) - DaysOf({baseYear_, baseMonth_, baseDay_})).count() : -1;
    // Held as long long so that the 32-bit limit and negative differences compare correctly.
    const long long limit = wide_ ? 0xFFFFFFFFll : 0xFFFFll;
    if (days < 0 || days > limit) {
        errorText = ParameterTexts::kInvalidTime.Text();
        return false;
    }
    SetCount(static_cast<std::uint32_t>(days));
    return true;
}

void CCustomDateParameter::ApplyDefaultValue()
{
    // Count 0 is the base date.
    SetCount(0);
}
