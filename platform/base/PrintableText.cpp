#include "platform/base/PrintableText.h"

#include <cwchar>
#include <iterator>

#include "platform/base/Utf8.h"

std::string PrintableText(const std::wstring& text)
{
    std::wstring shown;
    for (const wchar_t c : text) {
        if (c == L'\t') {
            shown += L"\\t";
        } else if (c == L'\n') {
            shown += L"\\n";
        } else if (c == L'\r') {
            shown += L"\\r";
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            wchar_t code[8];
            std::swprintf(code, std::size(code), L"\\x%02X", static_cast<unsigned>(c));
            shown += code;
        } else {
            shown += c;
        }
    }
    return WideToUtf8(shown);
}

std::string PrintableText(const std::string& bytes) { return PrintableText(Utf8ToWide(bytes)); }
