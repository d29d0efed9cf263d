/*
 * Splits the system's release string into three numbers and builds display texts from the facts.
 * Both constructors go through Read; a null pointer or an empty system name leaves the object not
 * valid, and the getters then return empty text.
 */
#include "dtm/runtime/environment/WinOSInfo.h"

#include <cwchar>
#include <cwctype>
#include <string_view>

#include "dtm/runtime/text/StringUtilities.h"

namespace {

// The leading decimal number of the text, and what follows it.
DWORD TakeNumber(std::wstring_view& text)
{
    DWORD value = 0;
    std::size_t i = 0;
    // The limit keeps the value within 32 bits: 99999999 may still take a digit, giving at most
    // 999999999.
    for (; i < text.size() && std::iswdigit(static_cast<wint_t>(text[i])) && value < 100000000; ++i)
        value = value * 10 + static_cast<DWORD>(text[i] - L'0');
    text.remove_prefix(i);
    return value;
}

// The next field of a dotted release: skips the dot, then reads the number.
DWORD TakeField(std::wstring_view& text)
{
    // Without a dot nothing is consumed and the field is 0, so "6.1" reads as 6, 1, 0.
    if (text.empty() || text.front() != L'.') return 0;
    text.remove_prefix(1);
    return TakeNumber(text);
}

const wchar_t* Bitness(const std::wstring& machine)
{
    const _bstr_t name(machine);
    if (CStringUtilities::Contains(name, L"64")) return L", 64-bit";
    // Fits i386 and i686. The test for 64 has to come first, or "arm64" would match the arm prefix
    // below.
    const bool x86 = name == _bstr_t(L"x86") ||
                     (CStringUtilities::StartsWith(name, L"i") && CStringUtilities::EndsWith(name, L"86"));
    if (x86 || CStringUtilities::StartsWith(name, L"arm")) return L", 32-bit";
    return L"";
}

}  // namespace

CWinOSInfo::CWinOSInfo()
{
    OS_RELEASE_INFO info;
    Read(::GetOsReleaseInfo(&info) ? &info : nullptr);
}

CWinOSInfo::CWinOSInfo(const OS_RELEASE_INFO* info) { Read(info); }

void CWinOSInfo::Read(const OS_RELEASE_INFO* info)
{
    valid_ = info != nullptr && !info->systemName.empty();
    if (!valid_) return;
    info_ = *info;
    std::wstring_view release = info_.release;
    // Each call shortens the view, so the order matters: "6.1.0-18-amd64" gives 6, 1 and 0 and
    // leaves "-18-amd64".
    major_ = TakeNumber(release);
    minor_ = TakeField(release);
    build_ = TakeField(release);
}

_bstr_t CWinOSInfo::GetOSName() const
{
    if (!valid_) return _bstr_t(L"");
    std::wstring name = info_.systemName;
    if (!info_.release.empty()) name += L" " + info_.release;
    return _bstr_t(name + Bitness(info_.machine));
}

_bstr_t CWinOSInfo::GetOSVersion() const
{
    if (!valid_) return _bstr_t(L"");
    wchar_t text[64];
    std::swprintf(text, 64, L"%u.%u.%u build %u", major_, minor_, build_, build_);
    return _bstr_t(text);
}
