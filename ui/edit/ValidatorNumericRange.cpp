/*
 * Checks an entered value against a range and an optional step, and keeps a message for the user
 * when it is refused. Validate, shared by the number types, turns the value into text, lets the
 * concrete class parse it in its base, then tests range and step in that order. The constructors
 * parse the bounds once and replace empty ones with the limits of the type.
 */
#include "ui/edit/ValidatorNumericRange.h"

#include <exception>
#include <limits>

#include "ui/edit/Conversions.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Ids for the text resource. The range text carries the places {min} and {max}, the step text
// {step}; Validate fills them in.
constexpr unsigned long kRangeText = 20;
constexpr unsigned long kWholeNumberText = 22;
constexpr unsigned long kStepText = 24;

// A bound or step text: the default when empty, else the parse (which may throw).
template <class T, class Parse>
T ParseOr(const std::wstring& text, T defaultValue, Parse parse)
{
    return text.empty() ? defaultValue : parse(text);
}

std::uint32_t ParseBound(const std::wstring& text, std::uint32_t defaultValue)
{
    // Passes base 0 rather than the validator's own base, so bounds are not parsed with the base
    // used for the user's input.
    return ParseOr(text, defaultValue, [](const std::wstring& t) { return StringToULong(t, 0); });
}

}  // namespace

// Gives false, with the text untouched, when the value has no string form, as with VT_NULL.
bool ValidatorInputText(const VARIANT& value, std::wstring& text)
{
    _variant_t converted;
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_BSTR))) return false;
    text = converted.str();
    return true;
}

template <class T>
std::wstring TValidatorNumericRange<T>::Text(unsigned long id) const
{
    return m_texts ? m_texts->GetTextById(id) : std::wstring();
}

template <class T>
bool TValidatorNumericRange<T>::Validate(const VARIANT& value)
{
    m_message.clear();
    std::wstring text;
    T number{};
    try {
        // Thrown only to share the handler below, so a value without text and a text that does not
        // parse give the same message.
        if (!ValidatorInputText(value, text)) throw std::runtime_error("no text");
        number = ParseValue(text, m_base);
    } catch (const std::exception&) {
        m_message = Text(kWholeNumberText);
        return false;
    }
    // Both bounds are allowed values. With 0 to 100, 150 is refused and the message shows 0 and
    // 100; without a text resource the refusal stands but the message stays empty.
    if (number < m_minimum || number > m_maximum) {
        if (m_texts) {
            m_message = StrReplace(Text(kRangeText), L"{min}", FormatValue(m_minimum, m_base));
            m_message = StrReplace(m_message, L"{max}", FormatValue(m_maximum, m_base));
        }
        return false;
    }
    // Counts from zero, not from the minimum: with step 5, 10 passes and 12 leaves 2 and is
    // refused. HasStep must be false for a zero step, as the remainder would be undefined.
    if (HasStep() && number % m_step != 0) {
        if (m_texts) m_message = StrReplace(Text(kStepText), L"{step}", FormatValue(m_step, m_base));
        return false;
    }
    return true;
}

// The template bodies live in this source file, so the number types in use must be instantiated
// here for other sources to link.
template class TValidatorNumericRange<std::uint32_t>;
template class TValidatorNumericRange<std::int64_t>;
template class TValidatorNumericRange<std::uint64_t>;

// An empty bound opens the full 32-bit range on its side; the 0 before the base means no step.
CValidatorNumericRangeBase2::CValidatorNumericRangeBase2(ITextResource* texts, const std::wstring& minimum,
                                                         const std::wstring& maximum)
    : TValidatorNumericRange(texts, ParseBound(minimum, 0), ParseBound(maximum, 0xFFFFFFFFu), 0, 2)
{
}

std::uint32_t CValidatorNumericRangeBase2::ParseValue(const std::wstring& text, int base) const
{
    return StringToULong(text, base);
}

std::wstring CValidatorNumericRangeBase2::FormatValue(std::uint32_t value, int) const { return UIntToString(value); }

CValidatorNumericRangeBase16::CValidatorNumericRangeBase16(ITextResource* texts, const std::wstring& minimum,
                                                           const std::wstring& maximum)
    : TValidatorNumericRange(texts, ParseBound(minimum, 0), ParseBound(maximum, 0xFFFFFFFFu), 0, 16)
{
}

std::uint32_t CValidatorNumericRangeBase16::ParseValue(const std::wstring& text, int base) const
{
    return StringToULong(text, base);
}

std::wstring CValidatorNumericRangeBase16::FormatValue(std::uint32_t value, int) const { return UIntToString(value); }

// A bound that does not parse throws out of the constructor, so no validator with a half-read
// range comes into being.
CValidatorNumericRange::CValidatorNumericRange(ITextResource* texts, const std::wstring& minimum,
                                               const std::wstring& maximum, const std::wstring& step)
    : TValidatorNumericRange(
          texts, ParseOr(minimum, std::numeric_limits<std::int64_t>::min(), [](auto& t) { return StringToInt64(t); }),
          ParseOr(maximum, std::numeric_limits<std::int64_t>::max(), [](auto& t) { return StringToInt64(t); }),
          ParseOr(step, std::int64_t{0}, [](auto& t) { return StringToInt64(t); }), 10)
{
}

std::int64_t CValidatorNumericRange::ParseValue(const std::wstring& text, int) const { return StringToInt64(text); }
std::wstring CValidatorNumericRange::FormatValue(std::int64_t value, int) const { return Int64ToString(value); }

CValidatorNumericRangeUnsigned::CValidatorNumericRangeUnsigned(ITextResource* texts, const std::wstring& minimum,
                                                               const std::wstring& maximum, const std::wstring& step)
    : TValidatorNumericRange(
          texts, ParseOr(minimum, std::uint64_t{0}, [](auto& t) { return StringToUInt64(t); }),
          ParseOr(maximum, std::numeric_limits<std::uint64_t>::max(), [](auto& t) { return StringToUInt64(t); }),
          ParseOr(step, std::uint64_t{0}, [](auto& t) { return StringToUInt64(t); }), 10)
{
}

std::uint64_t CValidatorNumericRangeUnsigned::ParseValue(const std::wstring& text, int) const
{
    return StringToUInt64(text);
}

// Writes the limits and step for the messages, so it must cover the full unsigned range; the
// default maximum would not fit a signed 64-bit number.
std::wstring CValidatorNumericRangeUnsigned::FormatValue(std::uint64_t value, int) const
{
    return UInt64ToString(value);
}
