/*
 * Gives GUIDs a strict order and a hash, so that they can be keys of ordered and unordered
 * containers.
 */
#include "platform/base/BaseTypes.h"

#include <cstring>

bool operator<(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    // Reached only when the three numeric fields are equal; the bytes compare as unsigned.
    return std::memcmp(a.Data4, b.Data4, 8) < 0;
}

std::size_t std::hash<GUID>::operator()(const GUID& g) const noexcept
{
    std::uint64_t tail = 0;
    std::memcpy(&tail, g.Data4, 8);
    std::uint64_t head = (std::uint64_t{g.Data1} << 32) | (std::uint64_t{g.Data2} << 16) | g.Data3;
    return std::hash<std::uint64_t>{}(head * 0x9E3779B97F4A7C15ull ^ tail);
}
