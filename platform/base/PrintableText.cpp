#include "platform/base/PrintableText.h"

#include <cwchar>
#include <iterator>

#include "platform/base/Utf8.h"

namespace {

std::string Code(const wchar_t* form, unsigned value)
{
    wchar_t code[12];
    std::swprintf(code, std::size(code), form, value);
    return WideToUtf8(code);
}

// A byte of no character, or a control of the first 32 and DEL, as the byte it is.
std::string ByteCode(unsigned value) { return Code(L"\\x%02X", value); }

// The controls a terminal acts on beyond the first 32 (C1: U+0085 ends a line, U+009B starts a
// sequence as ESC [ does), and those that turn the direction of the text after them, so that a
// name shows in another order than it has (U+202E, U+2066..U+2069, the marks U+200E, U+200F and
// U+061C).
bool IsHiddenControl(wchar_t c)
{
    return (c >= 0x80 && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The text with its controls escaped; its backslashes doubled where `backslashes` asks for it.
std::string Escaped(const std::wstring& text, bool backslashes)
{
    std::string shown;
    for (const wchar_t c : text) {
        if (c == L'\\' && backslashes) {
            shown += "\\\\";
        } else if (c == L'\t') {
            shown += "\\t";
        } else if (c == L'\n') {
            shown += "\\n";
        } else if (c == L'\r') {
            shown += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            shown += ByteCode(static_cast<unsigned>(c));
        } else if (IsHiddenControl(c)) {
            shown += Code(L"\\u%04X", static_cast<unsigned>(c));
        } else {
            shown += WideToUtf8(std::wstring_view(&c, 1));
        }
    }
    return shown;
}

std::string Escaped(const std::string& bytes, bool backslashes)
{
    const std::string_view text(bytes);
    std::string shown;
    for (std::size_t i = 0; i <= text.size();) {
        const std::size_t fault = FirstUntextualByte(text.substr(i));
        const std::size_t end = fault == std::string_view::npos ? text.size() : i + fault;
        shown += Escaped(Utf8ToWide(text.substr(i, end - i)), backslashes);
        if (end == text.size()) break;
        // A byte of no character is shown as itself: a path's bytes stay the bytes it names.
        shown += ByteCode(static_cast<unsigned char>(text[end]));
        i = end + 1;
    }
    return shown;
}

}  // namespace

std::string PrintableText(const std::wstring& text) { return Escaped(text, true); }

std::string PrintableText(const std::string& bytes) { return Escaped(bytes, true); }

std::string ControlsEscaped(const std::string& said) { return Escaped(said, false); }
