#include "platform/base/PrintableText.h"

#include <cwchar>
#include <iterator>

#include "platform/base/Utf8.h"

namespace {

std::string ByteCode(unsigned value)
{
    wchar_t code[8];
    std::swprintf(code, std::size(code), L"\\x%02X", value);
    return WideToUtf8(code);
}

}  // namespace

std::string PrintableText(const std::wstring& text)
{
    std::string shown;
    for (const wchar_t c : text) {
        if (c == L'\t') {
            shown += "\\t";
        } else if (c == L'\n') {
            shown += "\\n";
        } else if (c == L'\r') {
            shown += "\\r";
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            shown += ByteCode(static_cast<unsigned>(c));
        } else {
            shown += WideToUtf8(std::wstring_view(&c, 1));
        }
    }
    return shown;
}

std::string PrintableText(const std::string& bytes)
{
    const std::string_view text(bytes);
    std::string shown;
    for (std::size_t i = 0; i <= text.size();) {
        const std::size_t fault = FirstUntextualByte(text.substr(i));
        const std::size_t end = fault == std::string_view::npos ? text.size() : i + fault;
        shown += PrintableText(Utf8ToWide(text.substr(i, end - i)));
        if (end == text.size()) break;
        // A byte of no character is shown as itself: a path's bytes stay the bytes it names.
        shown += ByteCode(static_cast<unsigned char>(text[end]));
        i = end + 1;
    }
    return shown;
}
