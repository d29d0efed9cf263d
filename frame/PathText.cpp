/*
 * Says in words why a path's bytes cannot be carried as text, or that the path is too long.
 * FirstUntextualByte finds the first bad byte, and the helpers turn its position into a reason
 * that tells a NUL, a surrogate and other bytes apart. PathTextRefusal looks at the length only
 * when the bytes raise no objection.
 */
#include "frame/PathText.h"

#include <cstdio>
#include <iterator>

#include "platform/base/PrintableText.h"
#include "platform/base/Utf8.h"
#include "platform/win32/SystemInfo.h"

namespace frame {

namespace {

std::string Hex(unsigned char byte)
{
    char code[8];
    std::snprintf(code, std::size(code), "0x%02X", static_cast<unsigned>(byte));
    return code;
}

// The code point of the surrogate that UTF-8's form of it would start at `at` (0xED 0xA0..0xBF
// ...); 0 when none starts there.
unsigned SurrogateAt(const std::string& path, std::size_t at)
{
    // Past the end reads as 0, which fails the tests below, so a path cut off after 0xED needs no
    // length check.
    const auto byte = [&](std::size_t i) { return i < path.size() ? static_cast<unsigned char>(path[i]) : 0u; };
    if (byte(at) != 0xED || byte(at + 1) < 0xA0 || byte(at + 1) > 0xBF) return 0;
    const unsigned last = (byte(at + 2) & 0xC0) == 0x80 ? (byte(at + 2) & 0x3F) : 0;
    // 0xED 0xA0 0x80 gives 0xD000 | 0x20 << 6 | 0 = 0xD800, and 0xED 0xBF 0xBF gives 0xDFFF. A
    // missing third byte counts as 0.
    return 0xD000 | ((byte(at + 1) & 0x3F) << 6) | last;
}

std::string Untextual(const std::string& path, std::size_t fault)
{
    // Counted from 1 for the user: a fault at index 4 is byte 5.
    const std::string byte = "byte " + std::to_string(fault + 1) + " (" + Hex(path[fault]) + ")";
    if (path[fault] == '\0') return byte + " is a NUL, which ends a name at the system";
    if (const unsigned surrogate = SurrogateAt(path, fault); surrogate != 0) {
        char code[8];
        std::snprintf(code, std::size(code), "U+%04X", surrogate);
        return byte + " starts the surrogate " + code +
               ", half of a UTF-16 pair, which UTF-8 (the encoding the frame takes paths in) never holds";
    }
    return byte + " starts no character of UTF-8, the encoding the frame takes paths in";
}

}  // namespace

std::string UntextualReason(const std::string& path)
{
    const std::size_t fault = FirstUntextualByte(path);
    return fault == std::string::npos ? std::string() : Untextual(path, fault);
}

std::string PathTextRefusal(const std::string& what, const std::string& path)
{
    if (const std::string reason = UntextualReason(path); !reason.empty())
        return what + " " + PrintableText(path) + ": " + reason +
               ", so the file used would not be the one the path names";
    // The whole path, not one of its names: the system takes no path of this length at all.
    if (path.size() > LongestPath())
        return what + " " + PrintableText(path.substr(0, 40)) + "... is too long: the path is " +
               std::to_string(path.size()) + " bytes, and the system takes paths of at most " +
               std::to_string(LongestPath()) + " bytes";
    return {};
}

}  // namespace frame
