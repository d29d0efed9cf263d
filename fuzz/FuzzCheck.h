// What every fuzz target shares: the entry points libFuzzer (or the replay driver) calls, and
// the check of a rule an input must never break. A broken rule aborts the process with the
// rule and the place it was checked: libFuzzer keeps the input as a crash, a replay fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

[[noreturn]] void Fail(const std::string& rule, std::source_location where = std::source_location::current());

inline void Check(bool holds, const char* rule, std::source_location where = std::source_location::current())
{
    if (!holds) Fail(rule, where);
}

inline std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }
inline std::string Text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
