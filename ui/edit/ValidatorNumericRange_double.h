// The floating-number validator: a range with an absolute tolerance of 0.00001 at both ends.
#pragma once

#include <string>

#include "ui/edit/IValidator.h"

class ITextResource;

class CValidatorNumericRange_double : public IValidator {
public:
    // Empty bounds are minus and plus infinity; the number format shows the bounds in
    // messages ("%g" when empty).
    CValidatorNumericRange_double(ITextResource* texts, const std::wstring& minimum, const std::wstring& maximum,
                                  std::wstring numberFormat = L"");
    bool Validate(const VARIANT& value) override;
    std::wstring GetMessage() const override { return m_message; }

private:
    double m_minimum;
    double m_maximum;
    std::wstring m_message;
    std::wstring m_numberFormat;
    ITextResource* m_texts;
};
