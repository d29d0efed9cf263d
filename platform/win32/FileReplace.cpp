#include "platform/win32/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/base/Utf8.h"
#include "platform/com/Guid.h"

namespace fs = std::filesystem;

namespace {

// A link's target may be a link again; a loop ends at the system's own limit of hops.
constexpr int kMostLinks = 40;

FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

std::string SystemText(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string TemporaryBeside(const std::string& path)
{
    GUID unique{};
    CoCreateGuid(&unique);
    return path + "." + WideToUtf8(GuidToString(unique)) + ".tmp";
}

}  // namespace

FileTarget FindFileTarget(const std::string& path)
{
    FileTarget target;
    std::error_code error;
    fs::path file = fs::absolute(path, error).lexically_normal();
    struct stat info {};
    int hop = 0;
    for (; ::lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && hop < kMostLinks; ++hop) {
        const fs::path next = fs::read_symlink(file, error);
        if (error) break;
        file = (next.is_absolute() ? next : file.parent_path() / next).lexically_normal();
        target.linked = true;
    }
    target.path = file.string();
    if (::lstat(file.c_str(), &info) != 0) {
        target.kind = FileKind::Missing;
        target.folderMissing = !fs::is_directory(file.parent_path(), error);
    } else if (S_ISLNK(info.st_mode)) {
        target.kind = FileKind::LinkLoop;
    } else {
        target.kind = KindOf(info.st_mode);
        // The file's own mark counts, also for a user whom the system would let write anyway.
        target.readOnly = target.kind == FileKind::Regular && (info.st_mode & S_IWUSR) == 0;
    }
    return target;
}

std::string WhyNotReplaceable(const FileTarget& target)
{
    const std::string subject = target.linked ? "it leads to " + target.path + ", which" : "it";
    switch (target.kind) {
    case FileKind::Missing:
        return target.folderMissing ? "there is no folder " + fs::path(target.path).parent_path().string() : "";
    case FileKind::Regular: return target.readOnly ? subject + " is read-only" : "";
    case FileKind::Folder: return subject + " is a folder";
    case FileKind::Device: return subject + " is a device";
    case FileKind::Pipe: return subject + " is a pipe";
    case FileKind::Socket: return subject + " is a socket";
    case FileKind::LinkLoop: return "its symbolic links do not end at a file";
    case FileKind::Other: break;
    }
    return subject + " is not a regular file";
}

std::string ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const FileTarget target = FindFileTarget(path);
    if (std::string why = WhyNotReplaceable(target); !why.empty()) return why;
    // The replacement keeps the access the file had; a new file gets the usual one.
    mode_t mode = 0644;
    if (struct stat info{}; target.kind == FileKind::Regular && ::stat(target.path.c_str(), &info) == 0)
        mode = info.st_mode & 07777;
    const std::string temporary = TemporaryBeside(target.path);
    const auto failed = [&](const std::string& file, int error) {
        ::unlink(temporary.c_str());
        return "cannot write " + file + ": " + SystemText(error);
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return failed(temporary, errno);
    int error = 0;
    // A full disk may show only at the flush or the close: the file counts as written after both.
    if (!WriteAll(fd, bytes, error) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        if (error == 0) error = errno;
        ::close(fd);
        return failed(temporary, error);
    }
    if (::close(fd) != 0) return failed(temporary, errno);
    if (std::rename(temporary.c_str(), target.path.c_str()) != 0) return failed(target.path, errno);
    return {};
}
