/*
 * Formats printf-style templates one conversion at a time and falls back to a built-in text when a
 * template does not fit its arguments. FormatLanguageText looks up the template and passes it to
 * FormatText, which tries FormatChecked on it and then on the built-in text. FormatChecked copies
 * plain characters, lets ParseConversion split each conversion into its parts, compares its letter
 * with the next argument through Matches, and has Print produce the output.
 */
#include "DeviceModel/parameters/TextFormat.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "dtm/runtime/text/LanguageSupport.h"

namespace {

// Limits padding and precision to 999 and keeps the std::stoul calls in PrintText far from
// overflow.
constexpr std::size_t kMaxDigits = 3;

// The parts stay text so that Print can join them into a new conversion. Length modifiers are not
// kept, because Print adds its own.
struct Conversion {
    std::string flags;
    std::string width;
    std::string precision;  // with its leading '.'
    char letter = 0;
};

bool IsOneOf(wchar_t c, std::string_view set)
{
    // The range test must come before the cast: U+0130 cut to a char would be 0x30 and pass for
    // the digit '0'.
    return c < 0x80 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

// Reads decimal digits; more than three refuse the conversion.
bool ReadDigits(std::wstring_view text, std::size_t& pos, std::string& out)
{
    std::size_t count = 0;
    // Consumes the whole run of digits before judging it, so "%1234d" is refused rather than read
    // as width 123 followed by a stray 4.
    for (; pos < text.size() && IsOneOf(text[pos], "0123456789"); ++count) {
        out += static_cast<char>(text[pos++]);
    }
    return count <= kMaxDigits;
}

// Parses the conversion that starts after a '%'; pos ends after its letter.
bool ParseConversion(std::wstring_view text, std::size_t& pos, Conversion& conversion)
{
    while (pos < text.size() && IsOneOf(text[pos], "-+ #0")) {
        conversion.flags += static_cast<char>(text[pos++]);
    }
    if (!ReadDigits(text, pos, conversion.width)) {
        return false;
    }
    if (pos < text.size() && text[pos] == L'.') {
        // Appended, not assigned: GCC 12 at -O2 takes assigning the literal for an overlapping copy.
        conversion.precision += '.';
        ++pos;
        if (!ReadDigits(text, pos, conversion.precision)) {
            return false;
        }
    }
    while (pos < text.size() && IsOneOf(text[pos], "hlL")) {
        ++pos;
    }
    // Refuses a template that ends inside a conversion, as well as letters outside this list, such
    // as 'n' and 'p', and the '*' width.
    if (pos >= text.size() || !IsOneOf(text[pos], "diuoxXfFeEgGaAs")) {
        return false;
    }
    conversion.letter = static_cast<char>(text[pos++]);
    return true;
}

bool Matches(char letter, CFormatArgument::Kind kind)
{
    switch (kind) {
    case CFormatArgument::Kind::Signed:
    case CFormatArgument::Kind::Unsigned:
        return std::string_view("diuoxX").find(letter) != std::string_view::npos;
    case CFormatArgument::Kind::Floating:
        return std::string_view("fFeEgGaA").find(letter) != std::string_view::npos;
    case CFormatArgument::Kind::Text:
        return letter == 's';
    }
    return false;
}

template <class T>
std::wstring PrintNumber(const std::string& conversionText, T value)
{
    // The first call only measures, the second prints. For "%05lld" and 42 the size is 5, the
    // buffer takes 6 with the terminator, and the resize leaves "00042". T must be the type that
    // conversionText names, as snprintf cannot check it.
    const int size = std::snprintf(nullptr, 0, conversionText.c_str(), value);
    if (size < 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), conversionText.c_str(), value);
    out.resize(static_cast<std::size_t>(size));
    return std::wstring(out.begin(), out.end());
}

// Handles the text itself, so wide characters need no conversion to narrow ones. Precision cuts
// before width pads: "%-5.3s" turns "Valve" into "Val" and two blanks. Of the flags, only '-'
// matters here.
std::wstring PrintText(const Conversion& conversion, const std::wstring& value)
{
    std::wstring text = value;
    if (conversion.precision.size() > 1) {
        text = text.substr(0, std::stoul(conversion.precision.substr(1)));
    }
    const std::size_t width = conversion.width.empty() ? 0 : std::stoul(conversion.width);
    if (text.size() < width) {
        const std::wstring padding(width - text.size(), L' ');
        const bool left = conversion.flags.find('-') != std::string::npos;
        text = left ? text + padding : padding + text;
    }
    return text;
}

std::wstring Print(const Conversion& conversion, const CFormatArgument& argument)
{
    const std::string conversionText = "%" + conversion.flags + conversion.width + conversion.precision;
    const bool isSigned = conversion.letter == 'd' || conversion.letter == 'i';
    switch (argument.GetKind()) {
    // Going through uint32_t before widening makes -1 print as ffffffff with "%x"; widened
    // directly it would show sixteen digits.
    case CFormatArgument::Kind::Signed:
        // As C would: the unsigned letters show the 32-bit pattern of a negative value.
        return isSigned ? PrintNumber(conversionText + "lld", static_cast<long long>(argument.GetSigned()))
                        : PrintNumber(conversionText + "ll" + conversion.letter,
                                      static_cast<unsigned long long>(static_cast<std::uint32_t>(argument.GetSigned())));
    // A 32-bit unsigned value fits in a long long, so 4294967295 under "%d" prints as that number
    // and not as -1.
    case CFormatArgument::Kind::Unsigned:
        return PrintNumber(conversionText + "ll" + (isSigned ? 'd' : conversion.letter),
                           static_cast<unsigned long long>(argument.GetUnsigned()));
    case CFormatArgument::Kind::Floating:
        return PrintNumber(conversionText + conversion.letter, argument.GetFloating());
    case CFormatArgument::Kind::Text:
        return PrintText(conversion, argument.GetText());
    }
    return {};
}

}  // namespace

std::optional<std::wstring> FormatChecked(const std::wstring& pattern, FormatArguments arguments)
{
    std::wstring out;
    auto next = arguments.begin();
    for (std::size_t pos = 0; pos < pattern.size();) {
        const wchar_t c = pattern[pos++];
        if (c != L'%') {
            out += c;
            continue;
        }
        // Handled before parsing, because "%%" uses up no argument.
        if (pos < pattern.size() && pattern[pos] == L'%') {
            out += L'%';
            ++pos;
            continue;
        }
        Conversion conversion;
        // The order matters: next may be read only after the test against the end, and the letter
        // is set only once parsing has succeeded.
        if (!ParseConversion(pattern, pos, conversion) || next == arguments.end() ||
            !Matches(conversion.letter, next->GetKind())) {
            return std::nullopt;
        }
        out += Print(conversion, *next++);
    }
    // A leftover argument refuses the template too, so a translation that drops a value is not
    // used.
    if (next != arguments.end()) {
        return std::nullopt;
    }
    return out;
}

std::wstring FormatText(const std::wstring& pattern, const wchar_t* builtIn, FormatArguments arguments)
{
    if (auto text = FormatChecked(pattern, arguments)) {
        return *text;
    }
    // If the built-in text does not fit the arguments either, it is returned unformatted, so the
    // caller still gets a text.
    return FormatChecked(builtIn, arguments).value_or(builtIn);
}

std::wstring FormatLanguageText(const wchar_t* key, const wchar_t* english, FormatArguments arguments)
{
    std::wstring text;
    // A null key skips the lookup. A text that was found but does not fit the arguments still ends
    // in the English one, through FormatText.
    if (key && GetLanguageSupport()->FindText(key, text)) return FormatText(text, english, arguments);
    return FormatText(english, english, arguments);
}

std::wstring LanguageText(const wchar_t* key, const wchar_t* english)
{
    std::wstring text;
    if (key && GetLanguageSupport()->FindText(key, text)) return text;
    return english;
}
