// The template library's regular expressions, over std::wregex. The controls' edit formats and
// input patterns are written in that library's syntax: braces {} mark capture groups, while
// parentheses () only group; \d a digit, \h a hexadecimal digit, \a a letter or digit, \c a
// letter, \w a word character, \b white space; [...] classes; ? + * (and their lazy forms);
// ^ and $; | between alternatives; . any character. The translator turns such a pattern into
// an ECMAScript expression and keeps, for each capture number (the order of the opening braces,
// from 0), the number of the wregex's group that holds it.
//
// A match is always a match of the whole text, anchored or not, so a pattern without ^ and $
// never accepts a text that only begins well.
#pragma once

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

// The captures of the last match; empty before one.
class CAtlREMatchContext {
public:
    // How many capture groups the pattern has.
    std::size_t GetNumGroups() const { return captures_.size(); }
    // The text captured by group n; empty when the group took no part or n is out of range.
    std::wstring GetMatch(std::size_t n) const;

private:
    friend class CAtlRegExp;
    std::vector<std::wstring> captures_;
};

class CAtlRegExp {
public:
    // Translates the pattern; false (the expression then matches nothing) for a pattern that is
    // not well formed, with the reason in GetParseError.
    bool Parse(std::wstring_view pattern);
    // True when the whole text matches; the context then holds the captures.
    bool Match(std::wstring_view text, CAtlREMatchContext& context) const;
    bool Match(std::wstring_view text) const;

    const std::wstring& GetParseError() const { return error_; }
    // The translated ECMAScript text and, per capture number, its group in that expression.
    const std::wstring& GetTranslation() const { return translation_; }
    const std::vector<std::size_t>& GetCaptureGroups() const { return captureGroups_; }

private:
    std::optional<std::wregex> regex_;
    std::wstring translation_;
    std::vector<std::size_t> captureGroups_;
    std::wstring error_;
};

namespace quillon::atl {

// The translation alone: the ECMAScript text and the capture map, or the error text.
struct PatternTranslation {
    std::wstring ecmaScript;
    std::vector<std::size_t> captureGroups;
    std::wstring error;
};
PatternTranslation TranslatePattern(std::wstring_view pattern);

}  // namespace quillon::atl
