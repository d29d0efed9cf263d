/*
 * Splits the value text of a date or time parameter into its numeric parts and builds the
 * descriptor class that belongs to a value type. The factory picks the class from the description,
 * but the parsing switches on the value type again, so both switches must know a type before its
 * parts can be read.
 */
#include "ui/edit/DateOrTimeParameterDescriptor.h"

#include <cwchar>

#include "ui/shell/UIUtilities.h"

CDateOrTimeParameterDescriptor::CDateOrTimeParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId,
                                                               IParameterAccess* access,
                                                               const std::wstring& description)
    : CParameterDescriptor(access, parameterId)
{
    // Called from this body rather than left to the base constructor: only now do the parts hold
    // their defaults, and virtual calls reach this class's LoadOwnPart.
    Initialize(dataSet, description);
}

void CDateOrTimeParameterDescriptor::LoadOwnPart(const XmlNode&)
{
    const wchar_t* value = GetValue().c_str();
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0;
    switch (GetValueType()) {
    case ValueType::Date:
        // The numbers go into locals first and are stored only when all three were read, so
        // "2024-05" changes nothing while "2024-05-07" gives 2024, 5 and 7. The d conversion reads
        // decimal even after a leading zero; i would take "08" as octal.
        if (std::swscanf(value, L"%04d-%02d-%02d", &a, &b, &c) == 3) {
            m_year = static_cast<std::uint16_t>(a);
            m_month = static_cast<std::uint8_t>(b);
            m_day = static_cast<std::uint8_t>(c);
        }
        break;
    case ValueType::Time:
    // Both types share one form: "12-34" gives 12 as the first number and 34 as the second.
    case ValueType::FFDuration:
        if (std::swscanf(value, L"%d-%d", &a, &b) == 2) {
            m_firstNumber = a;
            m_secondNumber = b;
        }
        break;
    case ValueType::FFTimeValue: m_timeValue = std::wcstoll(value, nullptr, 10); break;
    case ValueType::FFDateAndTime:
        // For "2024-05-07 13:45:30.250 1 2" the 250 goes to the first number and the closing 1 and
        // 2 to the two digits. The fraction is read as a whole number, so "050" gives 50.
        if (std::swscanf(value, L"%04d-%02d-%02d %02d:%02d:%02d.%03d %01d %01d", &a, &b, &c, &d, &e, &f, &g, &h, &i) ==
            9) {
            m_year = static_cast<std::uint16_t>(a);
            m_month = static_cast<std::uint8_t>(b);
            m_day = static_cast<std::uint8_t>(c);
            m_hour = d;
            m_minute = e;
            m_second = f;
            m_firstNumber = g;
            m_firstDigit = h;
            m_secondDigit = i;
        }
        break;
    default: break;
    }
}

std::unique_ptr<CDateOrTimeParameterDescriptor> CreateDateOrTimeParameterDescriptor(std::int32_t dataSet,
                                                                                    std::uint32_t parameterId,
                                                                                    IParameterAccess* access,
                                                                                    const std::wstring& description)
{
    // The type is needed before any descriptor exists, so it is read straight from the description
    // here.
    const XmlNode controlData = SelectControlData(description);
    if (!controlData) return nullptr;
    const std::int32_t type = ParseValueTypeOrUnknown(GetXmlNodeValue(controlData, L"./@valueType", L""));
    switch (type) {
    case ValueType::Date: return std::make_unique<CDateParameterDescriptor>(dataSet, parameterId, access, description);
    case ValueType::Time: return std::make_unique<CTimeParameterDescriptor>(dataSet, parameterId, access, description);
    case ValueType::FFTimeValue:
        return std::make_unique<CFFTimeValueParameterDescriptor>(dataSet, parameterId, access, description);
    case ValueType::FFDateAndTime:
        return std::make_unique<CFFDateTimeParameterDescriptor>(dataSet, parameterId, access, description);
    case ValueType::FFDuration:
        return std::make_unique<CFFDurationParameterDescriptor>(dataSet, parameterId, access, description);
    default: return nullptr;
    }
}
