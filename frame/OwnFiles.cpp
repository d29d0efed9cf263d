#include "frame/OwnFiles.h"

#include "frame/Text.h"
#include "platform/win32/FileLock.h"

namespace frame {

void OwnFiles::Add(const std::string& what, const std::string& path)
{
    const FileTarget file = FindFileTarget(path);
    files_.emplace_back(what, file);
    files_.emplace_back("the lock file of " + what, LockFileOf(file));
}

std::string OwnFiles::WhyOwn(const FileTarget& target) const
{
    for (const auto& [what, file] : files_) {
        // A second hard link, a second mount of the folder: the device and inode say so.
        if ((!target.path.empty() && target.path == file.path) || SameFile(target, AsItIsNow(file)))
            return what + " " + PrintableText(file.path) + ", which the job holds while it runs";
    }
    return {};
}

std::string OwnFiles::WhyOwn(const std::string& path) const
{
    const std::string why = WhyOwn(FindFileTarget(path));
    return why.empty() ? why : "it is " + why;
}

std::string OwnFiles::Refusal(const std::string& what, const std::string& path) const
{
    const std::string why = WhyOwn(path);
    return why.empty() ? why : what + " " + PrintableText(path) + " cannot be written: " + why;
}

std::string OwnFiles::RoleRefusal(const std::string& what, const std::string& path) const
{
    const FileTarget file = FindFileTarget(path);
    std::string why = WhyOwn(file);
    if (!why.empty()) {
        why = "it is " + why;
    } else {
        const FileTarget lock = LockFileOf(file);
        why = WhyOwn(lock);
        if (why.empty()) return why;
        why = "its lock file " + PrintableText(lock.path) + " would be " + why;
    }
    return what + " " + PrintableText(path) + " cannot be used: " + why + "; nothing was read, locked or written";
}

}  // namespace frame
