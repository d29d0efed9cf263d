#include "platform/win32/AccessList.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// The kernel's form of the attribute: a 32-bit version 2, then entries of a 16-bit tag, 16-bit
// rights and a 32-bit id, little-endian (linux/posix_acl_xattr.h).
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeader = 4;
constexpr std::size_t kEntry = 8;
constexpr std::uint16_t kUser = 0x02;
constexpr std::uint16_t kGroupObject = 0x04;
constexpr std::uint16_t kGroup = 0x08;
constexpr std::uint16_t kMask = 0x10;
constexpr std::uint16_t kWrite = 0x02;
// A list holds one entry for each user and group it names; the kernel takes at most a few thousand.
constexpr std::size_t kMostBytes = 1 << 20;

std::uint32_t Little(const unsigned char* at, std::size_t bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = bytes; i-- > 0;) value = (value << 8) | at[i];
    return value;
}

struct Entry {
    std::uint16_t tag;
    std::uint16_t rights;
    std::uint32_t id;
};

}  // namespace

AccessList ReadAccessList(const std::string& through, bool follow)
{
    AccessList list;
    const char* name = "system.posix_acl_access";
    const auto get = [&](void* to, std::size_t size) {
        return follow ? ::getxattr(through.c_str(), name, to, size) : ::lgetxattr(through.c_str(), name, to, size);
    };
    ssize_t size = get(nullptr, 0);
    if (size < 0 && (errno == ENODATA || errno == ENOTSUP)) return list;
    std::vector<unsigned char> bytes;
    // The list may grow between the two questions: asked again until it fits.
    while (size >= 0 && static_cast<std::size_t>(size) <= kMostBytes) {
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t read = get(bytes.data(), bytes.size());
        if (read >= 0) {
            bytes.resize(static_cast<std::size_t>(read));
            break;
        }
        size = errno == ERANGE ? get(nullptr, 0) : -1;
    }
    if (size < 0 && (errno == ENODATA || errno == ENOTSUP)) return list;
    if (size < 0 || static_cast<std::size_t>(size) > kMostBytes) {
        list.why = "its access list cannot be read (" + std::string(size < 0 ? std::strerror(errno) : "too long") + ")";
        return list;
    }
    if (bytes.size() < kHeader || (bytes.size() - kHeader) % kEntry != 0 || Little(bytes.data(), 4) != kVersion) {
        list.why = "its access list has a form the system does not give";
        return list;
    }
    std::vector<Entry> entries;
    std::uint16_t mask = 0x07;  // no mask entry: nothing is masked (a list of the mode's three only)
    for (std::size_t at = kHeader; at < bytes.size(); at += kEntry) {
        const Entry entry{static_cast<std::uint16_t>(Little(&bytes[at], 2)),
                          static_cast<std::uint16_t>(Little(&bytes[at + 2], 2)), Little(&bytes[at + 4], 4)};
        if (entry.tag == kMask) mask = entry.rights;
        entries.push_back(entry);
    }
    for (const Entry& entry : entries) {
        const bool writes = (entry.rights & mask & kWrite) != 0;
        if (entry.tag == kUser || entry.tag == kGroup) list.present = true;
        if (!writes) continue;
        if (entry.tag == kUser) list.writingUsers.push_back(static_cast<uid_t>(entry.id));
        if (entry.tag == kGroup) list.writingGroups.push_back(static_cast<gid_t>(entry.id));
        if (entry.tag == kGroupObject) list.groupWrites = true;
    }
    // A list of the mode's three entries alone says what the mode says.
    list.present = list.present || entries.size() > 3;
    return list;
}
