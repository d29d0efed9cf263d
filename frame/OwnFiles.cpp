#include "frame/OwnFiles.h"

#include <filesystem>

#include "frame/PathText.h"
#include "platform/win32/FileLock.h"
#include "platform/win32/FileReplace.h"

namespace frame {

void OwnFiles::Add(const std::string& what, const std::string& path)
{
    const std::string file = FindFileTarget(path).path;
    files_.emplace_back(what, file);
    files_.emplace_back("the lock file of " + what, LockFileBeside(file));
}

std::string OwnFiles::WhyOwn(const std::string& path) const
{
    const std::string target = FindFileTarget(path).path;
    for (const auto& [what, file] : files_) {
        // A second hard link is another name of the same file: the device and inode say so.
        std::error_code absent;
        if (target == file || std::filesystem::equivalent(target, file, absent))
            return "it is " + what + " " + ShownPath(file) + ", which the job holds while it runs";
    }
    return {};
}

std::string OwnFiles::Refusal(const std::string& what, const std::string& path) const
{
    const std::string why = WhyOwn(path);
    return why.empty() ? why : what + " " + ShownPath(path) + " cannot be written: " + why;
}

}  // namespace frame
