#include "frame/PathText.h"

#include <cstdio>
#include <iterator>

#include "platform/base/Utf8.h"

namespace frame {

namespace {

std::string ByteCode(unsigned char byte)
{
    char code[8];
    std::snprintf(code, std::size(code), "\\x%02X", static_cast<unsigned>(byte));
    return code;
}

}  // namespace

std::string ShownPath(const std::string& path)
{
    const std::string_view bytes(path);
    std::string shown;
    for (std::size_t i = 0; i <= bytes.size();) {
        const std::size_t fault = FirstUntextualByte(bytes.substr(i));
        const std::size_t end = fault == std::string_view::npos ? bytes.size() : i + fault;
        // The characters before it are UTF-8: only those a terminal would act on become codes.
        std::string run;
        for (const wchar_t c : Utf8ToWide(bytes.substr(i, end - i))) {
            const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
            run += control ? ByteCode(static_cast<unsigned char>(c)) : WideToUtf8(std::wstring_view(&c, 1));
        }
        shown += run;
        if (end == bytes.size()) break;
        shown += ByteCode(static_cast<unsigned char>(bytes[end]));
        i = end + 1;
    }
    return shown;
}

std::string PathTextRefusal(const std::string& what, const std::string& path)
{
    const std::size_t fault = FirstUntextualByte(path);
    if (fault == std::string::npos) return {};
    const std::string byte = "byte " + std::to_string(fault + 1) + " (" + "0x" +
                             ByteCode(static_cast<unsigned char>(path[fault])).substr(2) + ")";
    const std::string reason = path[fault] == '\0'
                                   ? byte + " is a NUL, which ends a name at the system"
                                   : byte + " starts no character of UTF-8, the encoding the frame takes paths in";
    return what + " " + ShownPath(path) + ": " + reason + ", so the file used would not be the one the path names";
}

}  // namespace frame
