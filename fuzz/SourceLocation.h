// Clang 14 with Debian's libstdc++ 12 has no std::source_location: the library's header wants a
// builtin that clang only gained in version 15. The fuzz build (clang is the only compiler with
// libFuzzer) takes this header before every source, and it supplies the class from the builtins
// clang 14 does have. Any other compiler gets the library's own class unchanged.
#pragma once

#include <cstdint>
#include <source_location>

#if !defined(__cpp_lib_source_location) && defined(__clang__)
namespace std {

struct source_location {
    static constexpr source_location current(const char* file = __builtin_FILE(),
                                             const char* function = __builtin_FUNCTION(),
                                             unsigned line = __builtin_LINE(), unsigned column = __builtin_COLUMN())
    {
        source_location location;
        location.file_ = file;
        location.function_ = function;
        location.line_ = line;
        location.column_ = column;
        return location;
    }
    constexpr source_location() = default;
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }
    constexpr std::uint_least32_t column() const noexcept { return column_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};

}  // namespace std
#endif
