/*
 * Holds, orders and reads four-part versions. Comparison goes from the major part down and stops
 * at the first difference, so later parts count only when the earlier ones tie. Reading splits the
 * text at its dots, picks one of two forms by the number of pieces, and stores the result only
 * once each piece has been read.
 */
#include "dtm/xml/SchemaVersion.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <vector>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/text/Conversions.h"

namespace {

constexpr LONG kLongMax = std::numeric_limits<LONG>::max();
constexpr LONG kLongMin = std::numeric_limits<LONG>::min();

[[noreturn]] void ThrowUnreadable(const _bstr_t& text)
{
    throw CBaseException(FixedLocation(L"SchemaVersion::Parse"), ErrorCode::SchemaVersionError, text);
}

// Empty pieces are kept: "1." gives "1" and "", and an empty text gives one empty piece. Parse
// relies on this when it counts the pieces.
std::vector<std::wstring> SplitAtDots(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (std::size_t dot = text.find(L'.'); dot != std::wstring::npos; dot = text.find(L'.', start)) {
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A part is a non-negative 32-bit number.
LONG ReadNumber(const std::wstring& part)
{
    ULONG value = CConversions::to_unsigned_long(part.c_str(), 10);
    // Checked before the cast, since 2147483648 would otherwise turn into a negative part.
    if (value > static_cast<ULONG>(kLongMax)) throw std::runtime_error("Value is out of range");
    return static_cast<LONG>(value);
}

}  // namespace

SchemaVersion::SchemaVersion(LONG major, LONG minor, LONG release, LONG build)
{
    Set(major, minor, release, build);
}

void SchemaVersion::Set(LONG major, LONG minor, LONG release, LONG build)
{
    m_major = major;
    m_minor = minor;
    m_release = release;
    m_build = build;
}

LONG SchemaVersion::Compare(LONG major, LONG minor, LONG release, LONG build) const
{
    const std::array<std::pair<LONG, LONG>, 4> parts = {
        {{m_major, major}, {m_minor, minor}, {m_release, release}, {m_build, build}}};
    for (const auto& [mine, theirs] : parts) {
        if (mine == theirs) continue;
        // The difference of two 32-bit parts may not fit; its sign always does.
        const std::int64_t difference = static_cast<std::int64_t>(mine) - theirs;
        // 2147483647 against -1 differs by 2147483648, which is cut to 2147483647 so that the sign
        // survives.
        if (difference > kLongMax) return kLongMax;
        if (difference < kLongMin) return kLongMin;
        return static_cast<LONG>(difference);
    }
    return 0;
}

LONG SchemaVersion::CompareWith(const SchemaVersion& other) const
{
    return Compare(other.m_major, other.m_minor, other.m_release, other.m_build);
}

void SchemaVersion::Parse(const _bstr_t& text)
{
    Set(0, 0, 0, 0);
    const std::vector<std::wstring> parts = SplitAtDots(std::wstring(text));
    if (parts.size() < 2 || parts.size() > 4) ThrowUnreadable(text);

    // Parts not given stay 0. The object itself keeps its zeros until the final Set, so a raise
    // halfway leaves no mixed version.
    std::array<LONG, 4> values = {ReadNumber(parts[0]), 0, 0, 0};
    if (parts.size() == 2) {
        const std::wstring& digits = parts[1];
        if (digits.empty() || digits.size() > 3) ThrowUnreadable(text);
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (digits[i] < L'0' || digits[i] > L'9') ThrowUnreadable(text);
            values[i + 1] = digits[i] - L'0';
        }
    } else {
        for (std::size_t i = 1; i < parts.size(); ++i) values[i] = ReadNumber(parts[i]);
    }
    Set(values[0], values[1], values[2], values[3]);
}
