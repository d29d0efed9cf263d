// Dates as HART devices send them (three bytes: day, month, year - 1900), and the two further
// date and time kinds of the family: a time of milliseconds and days since 1 January 1984,
// and a day count relative to a base date.
#pragma once

#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"

class CDateParameter : public CPrimitiveParameter {
public:
    // Counts as numeric (value type 13) so that the command coding treats its bytes as one.
    class CDateValueWrapper : public CValueWrapper {
    public:
        CDateValueWrapper(std::int32_t parameterId, IVirtualMemory* store);

        std::uint32_t GetSize() const override { return 3; }
        // "YYYY-MM-DD".
        std::wstring GetText() const override;
        // The whole date is checked as a calendar date (1900 to 2155) before anything is
        // written; a refusal throws and leaves the date as it was.
        void SetText(const std::wstring& text) override;
        // Each part checked against its own range only (std::range_error).
        void SetDay(std::int32_t day) override;
        std::int32_t GetDay() const override;
        void SetMonth(std::int32_t month) override;
        std::int32_t GetMonth() const override;
        void SetYear(std::int32_t year) override;
        std::int32_t GetYear() const override;

    private:
        std::uint8_t ReadByte(std::uint32_t index) const;
        void WriteByte(std::uint32_t index, std::uint8_t value);
    };

    CDateParameter(std::wstring name, IVirtualMemory* store, std::int32_t id);

    std::uint32_t GetTransmitSize() const override { return 3; }
    std::wstring GetEngineeringValue() const override { return GetValueWrapper()->GetText(); }
    // Day, month and year are shown as stored, checked or not ("1900-13-00" for bytes no
    // calendar knows): a fixed pattern over three numbers raises nothing.
    bool EngineeringValueMayFail() const override { return false; }
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    // The default text when one is set, else 1 January 2013.
    void ApplyDefaultValue() override;

    void SetDefaultValue(const std::wstring& text);
    const std::wstring& GetDefaultValue() const { return defaultValue_; }

private:
    std::wstring defaultValue_;
    bool useDefault_ = false;
};

class CTimeParameter : public CPrimitiveParameter {
public:
    enum EDisplayMode : std::int32_t { EDateAndTime = 0, ETimeOfDay = 1, EDuration = 2 };

    // Milliseconds (32 bits) at byte 0 and days (16 bits) at byte 4.
    class CTimeValueWrapper : public CValueWrapper {
    public:
        CTimeValueWrapper(std::int32_t parameterId, IVirtualMemory* store);

        std::uint32_t GetSize() const override { return 6; }
        // "<milliseconds>-<days>".
        std::wstring GetText() const override;
        std::uint32_t GetMilliseconds() const override;
        void SetMilliseconds(std::uint32_t milliseconds) override;
        std::uint16_t GetDays() const override;
        void SetDays(std::uint16_t days) override;
    };

    CTimeParameter(std::wstring name, IVirtualMemory* store, std::int32_t id, std::int32_t displayMode = EDateAndTime);

    std::uint32_t GetTransmitSize() const override { return 6; }
    std::wstring GetEngineeringValue() const override;
    // Any day and millisecond count lies after the epoch and is shown with fixed patterns.
    bool EngineeringValueMayFail() const override { return false; }
    // Refuses anything but a valid date and time from 1984 on that the day count can hold.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    void ApplyDefaultValue() override;

    std::int32_t GetDisplayMode() const { return displayMode_; }
    void SetDisplayMode(std::int32_t mode) { displayMode_ = mode; }

private:
    std::int32_t displayMode_;
};

class CCustomDateParameter : public CPrimitiveParameter {
public:
    // A 16-bit day count, or a 32-bit one when wide is set.
    CCustomDateParameter(std::wstring name, IVirtualMemory* store, std::int32_t id, std::int32_t baseYear,
                         std::int32_t baseMonth, std::int32_t baseDay, bool wide);

    std::uint32_t GetTransmitSize() const override { return wide_ ? 4 : 2; }
    // The base date plus the stored day count, "YYYY-MM-DD".
    std::wstring GetEngineeringValue() const override;
    // Any count is a day after the base date, shown with a fixed pattern.
    bool EngineeringValueMayFail() const override { return false; }
    // Refuses a date before the base date, an impossible date and a count the width cannot hold.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    void ApplyDefaultValue() override;

private:
    std::uint32_t GetCount() const;
    void SetCount(std::uint32_t count);

    std::int32_t baseYear_;
    std::int32_t baseMonth_;
    std::int32_t baseDay_;
    bool wide_;
};
