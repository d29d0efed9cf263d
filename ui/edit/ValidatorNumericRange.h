// The whole-number validators: a range over a value type T and, for the 64-bit ones, a step
// counted from 0. Bounds and step come as the attribute texts; an empty text takes the type's
// default, one that does not parse makes the constructor throw the conversion's error.
#pragma once

#include <cstdint>
#include <string>

#include "ui/edit/IValidator.h"

class ITextResource;

template <class T>
class TValidatorNumericRange : public IValidator {
public:
    bool Validate(const VARIANT& value) override;
    std::wstring GetMessage() const override { return m_message; }
    virtual T ParseValue(const std::wstring& text, int base) const = 0;
    // The text a bound or the step shows as in messages.
    virtual std::wstring FormatValue(T value, int base) const = 0;

protected:
    TValidatorNumericRange(ITextResource* texts, T minimum, T maximum, T step, int base)
        : m_texts(texts), m_minimum(minimum), m_maximum(maximum), m_step(step), m_base(base)
    {
    }
    // Whether a step is set: not 0, and for a signed type greater than 0.
    bool HasStep() const { return m_step > 0; }
    std::wstring Text(unsigned long id) const;

    ITextResource* m_texts;
    std::wstring m_message;
    T m_minimum;
    T m_maximum;
    T m_step;
    int m_base;
};

// A number typed in base 2; bounds read in base 0 (a 0x prefix hexadecimal, else decimal).
class CValidatorNumericRangeBase2 : public TValidatorNumericRange<std::uint32_t> {
public:
    CValidatorNumericRangeBase2(ITextResource* texts, const std::wstring& minimum, const std::wstring& maximum);
    std::uint32_t ParseValue(const std::wstring& text, int base) const override;
    std::wstring FormatValue(std::uint32_t value, int base) const override;
};

// A number typed in base 16; bounds as for the base-2 validator.
class CValidatorNumericRangeBase16 : public TValidatorNumericRange<std::uint32_t> {
public:
    CValidatorNumericRangeBase16(ITextResource* texts, const std::wstring& minimum, const std::wstring& maximum);
    std::uint32_t ParseValue(const std::wstring& text, int base) const override;
    std::wstring FormatValue(std::uint32_t value, int base) const override;
};

class CValidatorNumericRange : public TValidatorNumericRange<std::int64_t> {
public:
    CValidatorNumericRange(ITextResource* texts, const std::wstring& minimum, const std::wstring& maximum,
                           const std::wstring& step);
    std::int64_t ParseValue(const std::wstring& text, int base) const override;
    std::wstring FormatValue(std::int64_t value, int base) const override;
};

class CValidatorNumericRangeUnsigned : public TValidatorNumericRange<std::uint64_t> {
public:
    CValidatorNumericRangeUnsigned(ITextResource* texts, const std::wstring& minimum, const std::wstring& maximum,
                                   const std::wstring& step);
    std::uint64_t ParseValue(const std::wstring& text, int base) const override;
    std::wstring FormatValue(std::uint64_t value, int base) const override;
};
