/*
 * Takes one snapshot of the kernel's text list of this process's mappings in the constructor,
 * keeping an address range, device and inode for each file mapping, and answers FileAt from it
 * alone. What is mapped or unmapped later does not show, so a question about a library loaded
 * since needs a new object.
 */
#include "platform/win32/Mappings.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/win32/Descriptor.h"

Mappings::Mappings()
{
    const Descriptor maps(::open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
    if (maps.Get() < 0) return;
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(maps.Get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        // The text is parsed only once it is complete, so a failed read leaves the list empty,
        // never half filled.
        if (n < 0) return;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        Range range;
        unsigned int major = 0;
        unsigned int minor = 0;
        unsigned long long inode = 0;
        // "1000-3000 r-xp 0 08:01 42 /a" gives 0x1000 to 0x3000, device 8:1 (hexadecimal) and
        // inode 42 (decimal). Memory with no file behind it has inode 0.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %x:%x %llu", &range.from, &range.to, &major,
                        &minor, &inode) != 5 ||
            inode == 0)
            continue;
        range.device = makedev(major, minor);
        range.inode = static_cast<ino_t>(inode);
        ranges_.push_back(range);
    }
}

bool Mappings::FileAt(const void* address, dev_t& device, ino_t& inode) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const Range& range : ranges_)
        if (at >= range.from && at < range.to) {
            device = range.device;
            inode = range.inode;
            return true;
        }
    return false;
}
