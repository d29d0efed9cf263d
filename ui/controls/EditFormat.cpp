/*
 * Tries three patterns in turn on a format text and turns the first match into a kind with
 * optional widths.
 */
#include "ui/controls/EditFormat.h"

#include "platform/atl/AtlRegExp.h"
#include "ui/edit/Conversions.h"

namespace {

// No digits means no width rather than zero: "%d" gives none, "%0d" gives 0.
std::optional<unsigned> Width(const std::wstring& digits)
{
    if (digits.empty()) return std::nullopt;
    return StringToULong(digits, 10);
}

}  // namespace

std::optional<ParsedEditFormat> ParseEditFormat(const std::wstring& format)
{
    struct Form {
        const wchar_t* pattern;
        int kind;
    };
    // Braces mark the captured groups, counted from 0: "%8.3f" yields "8" and "3", and "%.3f" an
    // empty width and "3".
    static const Form kForms[] = {
        {L"^%{\\d*}(\\.{\\d+})?f$", EditFormatKind::Floating},
        {L"^%{\\d*}d$", EditFormatKind::Decimal},
        {L"^%{\\d*}[xX]$", EditFormatKind::Hexadecimal},
    };
    for (const Form& form : kForms) {
        CAtlRegExp regExp;
        CAtlREMatchContext context;
        if (!regExp.Parse(form.pattern) || !regExp.Match(format, context)) continue;
        ParsedEditFormat parsed;
        parsed.kind = form.kind;
        parsed.width = Width(context.GetMatch(0));
        if (form.kind == EditFormatKind::Floating) parsed.precision = Width(context.GetMatch(1));
        return parsed;
    }
    return std::nullopt;
}
