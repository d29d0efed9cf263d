/*
 * Turns a pattern into ECMAScript text in one left-to-right pass, then compiles and matches it
 * with std::wregex. CAtlRegExp::Parse runs the translator and keeps its text, its capture map and
 * its error; Match reads the compiled expression and uses the map to copy the wanted groups into
 * the context. Inside the translator, the handlers share one read position, one stack of open
 * groups and one result, and the first error ends the pass.
 */
#include "platform/atl/AtlRegExp.h"

namespace quillon::atl {
namespace {

// The character classes behind the library's backslash abbreviations.
const wchar_t* Abbreviation(wchar_t c)
{
    switch (c) {
    case L'd': return L"[0-9]";
    case L'h': return L"[0-9A-Fa-f]";
    case L'a': return L"[A-Za-z0-9]";
    case L'c': return L"[A-Za-z]";
    case L'w': return L"[A-Za-z0-9_]";
    case L'b': return L"[ \\t]";
    // Two characters without brackets, so CopyClass adds them whole, where it strips the brackets
    // off the other classes.
    case L'n': return L"\\n";
    default: return nullptr;
    }
}

bool IsEcmaSpecial(wchar_t c) { return std::wstring_view(L"\\^$.|?*+()[]{}/").find(c) != std::wstring_view::npos; }

void AppendLiteral(std::wstring& out, wchar_t c)
{
    if (IsEcmaSpecial(c)) out += L'\\';
    out += c;
}

class Translator {
public:
    explicit Translator(std::wstring_view pattern) : pattern_(pattern) {}

    PatternTranslation Run()
    {
        while (pos_ < pattern_.size() && result_.error.empty()) Step();
        // The innermost open group names the error: "{a(b" leaves { and ( on the stack and reports
        // the missing ).
        if (result_.error.empty() && !open_.empty()) Fail(open_.back() == L'{' ? L"missing }" : L"missing )");
        if (!result_.error.empty()) result_.ecmaScript.clear(), result_.captureGroups.clear();
        return std::move(result_);
    }

private:
    void Step()
    {
        const wchar_t c = pattern_[pos_++];
        switch (c) {
        case L'{': OpenGroup(c, true); break;
        case L'(': OpenGroup(c, false); break;
        case L'}': CloseGroup(L'{'); break;
        case L')': CloseGroup(L'('); break;
        case L'[': CopyClass(); break;
        case L'\\': Escape(out()); break;
        case L'^':
        case L'$':
        case L'.':
        case L'|':
        case L'?':
        case L'*':
        case L'+': out() += c; break;
        default: AppendLiteral(out(), c); break;
        }
    }

    std::wstring& out() { return result_.ecmaScript; }

    void OpenGroup(wchar_t kind, bool capture)
    {
        // Both kinds of group become a plain (, which ECMAScript numbers from 1, so parentheses
        // must be counted too: "(a){b}" becomes "(a)(b)" with the capture map {2}.
        ++groups_;
        if (capture) result_.captureGroups.push_back(groups_);
        open_.push_back(kind);
        out() += L'(';
    }

    void CloseGroup(wchar_t kind)
    {
        if (open_.empty() || open_.back() != kind) return Fail(L"unbalanced group");
        open_.pop_back();
        out() += L')';
    }

    void Escape(std::wstring& to)
    {
        if (pos_ >= pattern_.size()) return Fail(L"\\ at the end of the pattern");
        const wchar_t c = pattern_[pos_++];
        if (const wchar_t* cls = Abbreviation(c)) {
            to += cls;
        } else {
            // A letter outside the table loses its backslash: \s comes out as a plain s, not as
            // ECMAScript's white space.
            AppendLiteral(to, c);
        }
    }

    // A class is copied with its members; an abbreviation inside it adds its members.
    void CopyClass()
    {
        std::wstring cls = L"[";
        if (pos_ < pattern_.size() && pattern_[pos_] == L'^') cls += pattern_[pos_++];
        bool empty = true;
        // A ] right after [ or [^ is a member, not the end: "[]a]" becomes "[\]a]".
        while (pos_ < pattern_.size() && (pattern_[pos_] != L']' || empty)) {
            const wchar_t c = pattern_[pos_++];
            empty = false;
            if (c == L'\\') {
                // Escape writes into a string of its own here, so that the brackets can be taken
                // off first: "[\d_]" becomes "[0-9_]".
                std::wstring member;
                Escape(member);
                if (!result_.error.empty()) return;
                // An abbreviation comes as a bracketed class; inside a class only its members.
                if (member.size() > 2 && member.front() == L'[') member = member.substr(1, member.size() - 2);
                cls += member;
            } else {
                if (c == L'[' || c == L']') cls += L'\\';
                cls += c;
            }
        }
        if (pos_ >= pattern_.size()) return Fail(L"missing ]");
        ++pos_;
        out() += cls + L"]";
    }

    void Fail(const wchar_t* why)
    {
        if (result_.error.empty()) result_.error = why;
    }

    std::wstring_view pattern_;
    std::size_t pos_ = 0;
    std::size_t groups_ = 0;
    std::vector<wchar_t> open_;
    PatternTranslation result_;
};

}  // namespace

PatternTranslation TranslatePattern(std::wstring_view pattern) { return Translator(pattern).Run(); }

}  // namespace quillon::atl

std::wstring CAtlREMatchContext::GetMatch(std::size_t n) const
{
    return n < captures_.size() ? captures_[n] : std::wstring();
}

bool CAtlRegExp::Parse(std::wstring_view pattern)
{
    // Dropped first, so that after a failed Parse Match returns false instead of using the
    // previous pattern.
    regex_.reset();
    auto translation = quillon::atl::TranslatePattern(pattern);
    translation_ = std::move(translation.ecmaScript);
    captureGroups_ = std::move(translation.captureGroups);
    error_ = std::move(translation.error);
    if (!error_.empty()) return false;
    // The translator checks only groups, class ends and a trailing backslash; other mistakes, such
    // as the reversed range [z-a], surface here as an exception.
    try {
        regex_.emplace(translation_, std::regex_constants::ECMAScript);
    } catch (const std::regex_error&) {
        error_ = L"not a valid expression";
        captureGroups_.clear();
        return false;
    }
    return true;
}

bool CAtlRegExp::Match(std::wstring_view text, CAtlREMatchContext& context) const
{
    // Cleared before any return, so a failed match leaves no captures of an earlier one.
    context.captures_.clear();
    if (!regex_) return false;
    std::match_results<std::wstring_view::const_iterator> groups;
    if (!std::regex_match(text.begin(), text.end(), groups, *regex_)) return false;
    // A group that took no part still gets an entry, which keeps the capture numbers in place:
    // "{a}|{b}" on "b" gives an empty string and "b".
    for (std::size_t group : captureGroups_)
        context.captures_.push_back(groups[group].matched ? groups[group].str() : std::wstring());
    return true;
}

bool CAtlRegExp::Match(std::wstring_view text) const
{
    CAtlREMatchContext unused;
    return Match(text, unused);
}
