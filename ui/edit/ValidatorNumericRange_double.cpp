/*
 * Checks a typed text against two floating-point bounds and keeps the message that explains a
 * refusal. The constructor converts the bound texts once; each Validate clears the old message,
 * converts the input, compares it and, on failure, looks up a text. Without a text resource a
 * failure still returns false, but with an empty message.
 */
#include "ui/edit/ValidatorNumericRange_double.h"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "ui/edit/Conversions.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr double kTolerance = 0.00001;
constexpr unsigned long kRangeText = 20;
constexpr unsigned long kFloatingNumberText = 23;

double ParseBound(const std::wstring& text, double defaultValue)
{
    return text.empty() ? defaultValue : StringToDouble(text);
}

}  // namespace

CValidatorNumericRange_double::CValidatorNumericRange_double(ITextResource* texts, const std::wstring& minimum,
                                                             const std::wstring& maximum, std::wstring numberFormat)
    : m_minimum(ParseBound(minimum, -std::numeric_limits<double>::infinity())),
      m_maximum(ParseBound(maximum, std::numeric_limits<double>::infinity())),
      m_numberFormat(std::move(numberFormat)),
      m_texts(texts)
{
}

bool CValidatorNumericRange_double::Validate(const VARIANT& value)
{
    m_message.clear();
    double number = 0;
    try {
        std::wstring text;
        // Throwing here gives an input without text the same message as one that does not convert.
        if (!ValidatorInputText(value, text)) throw std::runtime_error("no text");
        number = StringToDouble(text);
    } catch (const std::exception&) {
        if (m_texts) m_message = m_texts->GetTextById(kFloatingNumberText);
        return false;
    }
    // The plain comparison settles infinite bounds, where the difference can be NaN. With a
    // minimum of 1, 0.999995 is 0.000005 short and passes, while 0.9999 fails.
    const bool aboveMinimum = number >= m_minimum || std::fabs(m_minimum - number) <= kTolerance;
    const bool belowMaximum = number <= m_maximum || std::fabs(number - m_maximum) <= kTolerance;
    if (aboveMinimum && belowMaximum) return true;
    if (m_texts) {
        const std::wstring format = m_numberFormat.empty() ? L"%g" : m_numberFormat;
        m_message = StrReplace(m_texts->GetTextById(kRangeText), L"{min}", DoubleToString(m_minimum, format));
        m_message = StrReplace(m_message, L"{max}", DoubleToString(m_maximum, format));
    }
    return false;
}
