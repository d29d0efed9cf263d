/*
 * Turns what the kernel reports of a name into a stamp; a failed look of whatever cause gives the
 * default stamp, so two failures compare equal.
 */
#include "platform/win32/FileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/base/Utf8.h"

namespace {
// Widened before the multiplication, so the product is 64-bit: 2 s and 5 ns give 2000000005.
std::int64_t Nanoseconds(const timespec& time) { return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

FileStamp StampOf(const struct stat& info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = Nanoseconds(info.st_mtim);
    stamp.changed = Nanoseconds(info.st_ctim);
    return stamp;
}
}  // namespace

FileStamp GetFileStamp(const std::wstring& path) { return GetFileStamp(WideToUtf8(path)); }

FileStamp GetFileStamp(const std::string& utf8Path)
{
    struct stat info {};
    // Follows links, so a link's stamp is that of the file it leads to.
    return ::stat(utf8Path.c_str(), &info) == 0 ? StampOf(info) : FileStamp{};
}

FileStamp GetFileStampIn(int folder, const std::string& name)
{
    struct stat info {};
    // An absolute name would make the kernel ignore the folder.
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? StampOf(info) : FileStamp{};
}
