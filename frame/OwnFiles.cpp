/*
 * Decides whether a path may be written, or take another role, while a job holds its files. Add
 * fills a list of descriptions and targets, and Holding compares a candidate with each entry. The
 * public checks wrap the answers of Holding and TemporaryNameRefusal in a sentence, and an empty
 * string means no objection. A check sees only what was added before it, so Add has to come first.
 */
#include "frame/OwnFiles.h"

#include "frame/Text.h"
#include "platform/win32/FileLock.h"

namespace frame {

namespace {

// The next save of a file beside it would take a file of that name for a killed save's leftover.
std::string TemporaryNameRefusal(const FileTarget& file)
{
    if (!IsTemporaryName(file.name)) return {};
    return (file.linked ? "it leads to " + PrintableText(file.path) + ", whose name" : std::string("its name")) +
           " has the form of the temporary files the frame writes beside a file it saves "
           "(.qf-, 16 hexadecimal digits, \"-\", 16 more, .tmp), which a save removes as a killed save's leftover";
}

}  // namespace

void OwnFiles::Add(const std::string& what, const std::string& path)
{
    const FileTarget file = FindFileTarget(path);
    files_.emplace_back(what, file);
    // Each Add makes two entries, so an output aimed at the lock file is refused just as one aimed
    // at the document.
    files_.emplace_back("the lock file of " + what, LockFileOf(file));
}

std::string OwnFiles::Holding(const FileTarget& target) const
{
    // The first match in the order of adding gives the reason. The test for an empty path keeps
    // two targets without one from counting as equal.
    for (const auto& [what, file] : files_) {
        // A second hard link, a second mount of the folder: the device and inode say so.
        if ((!target.path.empty() && target.path == file.path) || SameFile(target, AsItIsNow(file)))
            return what + " " + PrintableText(file.path) + ", which the job holds while it runs";
    }
    return {};
}

std::string OwnFiles::WhyOwn(const FileTarget& target) const
{
    // The name goes first here, so a held file with such a name is refused for its name;
    // RoleRefusal asks in the opposite order.
    if (std::string why = TemporaryNameRefusal(target); !why.empty()) return why;
    const std::string why = Holding(target);
    return why.empty() ? why : "it is " + why;
}

FileTarget OwnFiles::Output(const std::string& what, const std::string& path, std::string& refusal) const
{
    FileTarget target = FindFileTarget(path);
    const std::string why = WhyOwn(target);
    // Overwrites whatever the caller's string held, and the target is returned even when refused,
    // so the caller must test refusal before writing.
    refusal = why.empty() ? why : what + " " + PrintableText(path) + " cannot be written: " + why;
    return target;
}

std::string OwnFiles::Refusal(const std::string& what, const std::string& path) const
{
    const std::string why = WhyOwn(FindFileTarget(path));
    return why.empty() ? why : what + " " + PrintableText(path) + " cannot be written: " + why;
}

std::string OwnFiles::NameRefusal(const std::string& what, const std::string& path)
{
    const std::string why = TemporaryNameRefusal(FindFileTarget(path));
    return why.empty() ? why : what + " " + PrintableText(path) + " cannot be written: " + why;
}

std::string OwnFiles::RoleRefusal(const std::string& what, const std::string& path) const
{
    const FileTarget file = FindFileTarget(path);
    const std::string why = [&]() -> std::string {
        if (std::string own = Holding(file); !own.empty()) return "it is " + own;
        if (std::string name = TemporaryNameRefusal(file); !name.empty()) return name;
        // The path itself may be free while the lock file beside it would fall on a file already
        // held.
        const FileTarget lock = LockFileOf(file);
        const std::string own = Holding(lock);
        return own.empty() ? own : "its lock file " + PrintableText(lock.path) + " would be " + own;
    }();
    if (why.empty()) return why;
    return what + " " + PrintableText(path) + " cannot be used: " + why + "; nothing was read, locked or written";
}

}  // namespace frame
