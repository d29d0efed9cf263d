// The one formatter for printf-style templates that come from data (language texts, display
// formats): a template is used only when its conversions match the arguments the code passes,
// in count and kind; otherwise the caller's built-in text is used. No template is ever handed
// to printf as a whole: each checked conversion is formatted on its own.
//
// Accepted conversions: flags "-+ #0", a width and a precision of at most three digits each,
// the length modifiers h, hh, l, ll and L (ignored: the argument decides the width), and the
// letters d i u o x X (integers), f F e E g G a A (floating point) and s (text). "%%" is a
// percent sign. Anything else ("%n", "*", "%p", a lone "%") refuses the template.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

class CFormatArgument {
public:
    enum class Kind { Signed, Unsigned, Floating, Text };

    CFormatArgument(std::int32_t value) : kind_(Kind::Signed), signed_(value) {}
    CFormatArgument(std::uint32_t value) : kind_(Kind::Unsigned), unsigned_(value) {}
    CFormatArgument(double value) : kind_(Kind::Floating), floating_(value) {}
    CFormatArgument(const std::wstring& value) : kind_(Kind::Text), text_(&value) {}

    Kind GetKind() const { return kind_; }
    std::int32_t GetSigned() const { return signed_; }
    std::uint32_t GetUnsigned() const { return unsigned_; }
    double GetFloating() const { return floating_; }
    const std::wstring& GetText() const { return *text_; }

private:
    Kind kind_;
    std::int32_t signed_ = 0;
    std::uint32_t unsigned_ = 0;
    double floating_ = 0.0;
    const std::wstring* text_ = nullptr;
};

using FormatArguments = std::initializer_list<CFormatArgument>;

// The formatted template, or nothing when its conversions do not match the arguments.
std::optional<std::wstring> FormatChecked(const std::wstring& pattern, FormatArguments arguments);

// The formatted template, else the formatted built-in text.
std::wstring FormatText(const std::wstring& pattern, const wchar_t* builtIn, FormatArguments arguments);

// The language text of the key used as the template, else the built-in English text.
std::wstring FormatLanguageText(const wchar_t* key, const wchar_t* english, FormatArguments arguments);

// The language text of the key as it stands (no formatting), else the built-in English text.
std::wstring LanguageText(const wchar_t* key, const wchar_t* english);
