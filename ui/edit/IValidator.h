// Checks one value of a parameter control (a range, and for whole numbers a step) before the
// control takes it as valid. Validate never throws: a value that does not convert fails.
#pragma once

#include <string>

#include "platform/com/Variant.h"

class IValidator {
public:
    virtual ~IValidator() = default;
    // The value is examined as its text (an integer as its decimal text).
    virtual bool Validate(const VARIANT& value) = 0;
    // The message of the last failed check; empty after a passing one.
    virtual std::wstring GetMessage() const = 0;
};

// The value as the text a validator examines, by the system's variant conversion; false when
// the value has no text form.
bool ValidatorInputText(const VARIANT& value, std::wstring& text);
