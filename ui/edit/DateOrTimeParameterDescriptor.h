// The descriptors of dates and times: the parts of the value, read from the value text in the
// form of the value type. A text that does not match the form leaves the parts as they were.
// The five kinds differ only in the value type the DTM reports, which chooses the form.
#pragma once

#include <memory>

#include "ui/edit/ParameterDescriptor.h"

class CDateOrTimeParameterDescriptor : public CParameterDescriptor {
public:
    CDateOrTimeParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId, IParameterAccess* access,
                                   const std::wstring& description);
    std::uint8_t GetDay() const { return m_day; }
    std::uint8_t GetMonth() const { return m_month; }
    std::uint16_t GetYear() const { return m_year; }
    // Milliseconds for the date-and-time type.
    std::int32_t GetFirstNumber() const { return m_firstNumber; }
    std::int32_t GetSecondNumber() const { return m_secondNumber; }
    std::int64_t GetTimeValue() const { return m_timeValue; }
    std::int32_t GetHour() const { return m_hour; }
    std::int32_t GetMinute() const { return m_minute; }
    std::int32_t GetSecond() const { return m_second; }
    std::int32_t GetFirstDigit() const { return m_firstDigit; }
    std::int32_t GetSecondDigit() const { return m_secondDigit; }

protected:
    void LoadOwnPart(const XmlNode& controlData) override;

private:
    std::uint8_t m_day = 1;
    std::uint8_t m_month = 1;
    std::uint16_t m_year = 0;
    std::int32_t m_firstNumber = 0;
    std::int32_t m_secondNumber = 0;
    std::int64_t m_timeValue = 0;
    std::int32_t m_hour = 0;
    std::int32_t m_minute = 0;
    std::int32_t m_second = 0;
    std::int32_t m_firstDigit = 0;
    std::int32_t m_secondDigit = 0;
};

class CDateParameterDescriptor : public CDateOrTimeParameterDescriptor {
public:
    using CDateOrTimeParameterDescriptor::CDateOrTimeParameterDescriptor;
};
class CTimeParameterDescriptor : public CDateOrTimeParameterDescriptor {
public:
    using CDateOrTimeParameterDescriptor::CDateOrTimeParameterDescriptor;
};
class CFFTimeValueParameterDescriptor : public CDateOrTimeParameterDescriptor {
public:
    using CDateOrTimeParameterDescriptor::CDateOrTimeParameterDescriptor;
};
class CFFDateTimeParameterDescriptor : public CDateOrTimeParameterDescriptor {
public:
    using CDateOrTimeParameterDescriptor::CDateOrTimeParameterDescriptor;
};
class CFFDurationParameterDescriptor : public CDateOrTimeParameterDescriptor {
public:
    using CDateOrTimeParameterDescriptor::CDateOrTimeParameterDescriptor;
};

// The descriptor the description's value type chooses; null for a description without a
// ControlData or with a value type that is no date or time.
std::unique_ptr<CDateOrTimeParameterDescriptor> CreateDateOrTimeParameterDescriptor(std::int32_t dataSet,
                                                                                    std::uint32_t parameterId,
                                                                                    IParameterAccess* access,
                                                                                    const std::wstring& description);
