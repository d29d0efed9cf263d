// Numbers to display text. A format "contains" a letter when the letter occurs after its first
// character; the letters are looked for in a lowered copy of the format, which is left as it
// was (a parameter's format is read by several threads at once). Every format
// goes through the checked formatter: one that does not fit the value's kind falls back to the
// default text.
#pragma once

#include <string>

// "%d" of the value truncated to 32 bits, or "%u" of its low 32 bits.
void FormatInteger(std::wstring& text, double value, bool isSigned);
// 'f': the format applied to the double; otherwise applied to the 32-bit integer.
void FormatIntegerWithFormat(std::wstring& text, const std::wstring& format, double value, bool isSigned);
// "%G" beyond ±1e9, else "%01.2f" (never "-0.00").
void FormatFloat(std::wstring& text, double value);
// 'g' or empty: FormatFloat; 'f': the double; 'd' and 'x': the signed 32-bit integer; 'u': the
// unsigned one; anything else: the double.
void FormatFloatWithFormat(std::wstring& text, const std::wstring& format, double value);

// The value truncated toward zero to 64 bits (NaN gives 0, the ends saturate).
long long TruncateToInt64(double value);
