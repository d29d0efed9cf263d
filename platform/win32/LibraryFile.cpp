#include "platform/win32/LibraryFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/PathWalk.h"

namespace {

// Why the walk's target is no file a loader may open; empty when it is a regular file.
std::string WhyNoLibrary(const FileTarget& target)
{
    if (target.kind == FileKind::Regular && target.unfollowedLink.empty() && target.lookError == 0 && target.handle)
        return {};
    if (target.kind == FileKind::Missing && !target.folderMissing && target.lookError == 0 && !target.endsInSlash)
        return target.linked ? "it leads to " + PrintableText(target.path) + ", which is not there"
                             : "there is no such file";
    const std::string why = WhyNotReplaceable(target);
    return why.empty() ? "it is not a regular file" : why;
}

// The descriptors libraries were loaded through: the loader knows each library by its descriptor's
// name, which stays the library's while the process lives.
void Keep(int fd)
{
    struct Kept {
        std::mutex lock;
        std::vector<int> descriptors;
    };
    static auto& kept = quillon::ProcessLifetime<Kept>("a library's static objects may still ask for its path at exit");
    const std::lock_guard<std::mutex> guard(kept.lock);
    kept.descriptors.push_back(fd);
}

// The loader's words name the descriptor's path; the user knows the file by its own name.
std::string LoaderReason(const std::string& through, const std::string& file)
{
    const char* said = ::dlerror();
    std::string reason = said ? said : "the loader gives no reason";
    for (std::size_t at; (at = reason.find(through)) != std::string::npos;) reason.replace(at, through.size(), file);
    return reason;
}

}  // namespace

LibraryFile::LibraryFile(const std::string& path)
{
    const FileTarget target = FindFileTarget(path);
    if (why_ = WhyNoLibrary(target); !why_.empty()) return;
    // Opened from the folder the walk reached, never following a link put there since; a pipe put
    // there would hold the open.
    fd_ = ::openat(target.handle->Get(), target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        why_ = errno == ELOOP ? "a symbolic link was put in its place"
                              : "it cannot be opened (" + std::string(std::strerror(errno)) + ")";
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        why_ = "what was put in its place is not a regular file";
        return;
    }
    file_ = KernelNameOf(fd_);
    if (file_.empty()) why_ = "the system does not say which file it is";
}

LibraryFile::~LibraryFile()
{
    if (fd_ >= 0) ::close(fd_);
}

void* LibraryFile::Load(std::string& why)
{
    if (!why_.empty()) {
        why = why_;
        return nullptr;
    }
    const std::string through = ThroughDescriptor(fd_);
    void* handle = ::dlopen(through.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        why = LoaderReason(through, PrintableText(file_));
        return nullptr;
    }
    // The loader keeps the descriptor's name as a name of the library, also of one it had loaded
    // by another: the descriptor stays open, so that its number never names another file to it.
    Keep(fd_);
    fd_ = -1;
    return handle;
}
