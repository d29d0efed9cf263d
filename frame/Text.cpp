#include "frame/Text.h"

#include <cwchar>
#include <cwctype>
#include <iterator>

#include "platform/com/Bstr.h"

namespace frame {

std::string Count(std::size_t n, const std::string& what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string JoinedText(const std::string& text, std::string next)
{
    if (text.empty() || next.empty()) return text + next;
    // The first letter, not the first byte: a letter beyond ASCII is several bytes of UTF-8.
    std::wstring wide = Utf8ToWide(next);
    if (!wide.empty()) wide.front() = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(wide.front())));
    return text + (text.back() == '.' ? " " : ". ") + WideToUtf8(wide);
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace frame
