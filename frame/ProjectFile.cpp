#include "frame/ProjectFile.h"

#include <filesystem>

#include "frame/FrameError.h"
#include "platform/com/Bstr.h"
#include "platform/com/Guid.h"

namespace frame {

namespace fs = std::filesystem;

namespace {

// Where a kind of file that is no project is refused, the reason.
std::string Unusable(const fs::file_status& status)
{
    switch (status.type()) {
    case fs::file_type::regular:
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) return "the file is read-only";
        return {};
    case fs::file_type::directory: return "it is a folder, not a project file";
    case fs::file_type::character:
    case fs::file_type::block: return "it is a device, not a project file";
    case fs::file_type::fifo: return "it is a pipe, not a project file";
    case fs::file_type::socket: return "it is a socket, not a project file";
    default: return "it is not a regular file";
    }
}

std::string Refused(const std::string& path, const std::string& reason)
{
    return path + ": " + reason + "; the file is left as it is";
}

}  // namespace

std::string ResolvedFile(const std::string& path)
{
    std::error_code error;
    fs::path file = fs::absolute(path, error).lexically_normal();
    // A link's target may be a link again; a loop ends at the system's own limit of hops.
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(file, error)); ++hop) {
        const fs::path target = fs::read_symlink(file, error);
        if (error) break;
        file = (target.is_absolute() ? target : file.parent_path() / target).lexically_normal();
    }
    return file.string();
}

ProjectFile::ProjectFile(const std::string& path, const std::string& holder, std::chrono::milliseconds wait,
                         const std::function<void(const std::string&)>& waiting)
    : path_(ResolvedFile(path))
{
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path_, error)))
        throw FrameError(Refused(path, "its symbolic links do not end at a file"));
    const fs::file_status status = fs::status(path_, error);
    if (status.type() == fs::file_type::not_found) {
        const fs::path folder = fs::path(path_).parent_path();
        if (!fs::is_directory(folder, error))
            throw FrameError("cannot create " + path_ + ": the folder " + folder.string() + " does not exist");
        isNew_ = true;
    } else if (const std::string reason = Unusable(status); !reason.empty()) {
        throw FrameError(Refused(path_, reason));
    }
    switch (lock_.Acquire(path_ + ".lock", holder, wait, waiting)) {
    case FileLock::Result::Taken: break;
    case FileLock::Result::Busy:
        throw FrameError(path_ + " is in use by " + (lock_.Detail().empty() ? "another job" : lock_.Detail()) +
                         "; gave up after waiting " + std::to_string(wait.count()) + " ms");
    case FileLock::Result::Failed:
        throw FrameError("cannot lock " + path_ + " (" + path_ + ".lock): " + lock_.Detail());
    }
    // Another job may have made the file while this one waited.
    isNew_ = !fs::exists(fs::symlink_status(path_, error));
    if (isNew_) return;
    try {
        project_ = Project::LoadFrom(Utf8ToWide(path_));
    } catch (const FrameError& e) {
        throw FrameError(std::string(e.what()) + "; the file is left as it is");
    }
}

void ProjectFile::Save()
{
    project_.SaveTo(Utf8ToWide(path_));
    isNew_ = false;
    RemoveStaleTemporaries();
}

// A save writes "<project>.{GUID}.tmp" and renames it; a save that was killed on the way leaves it.
// The lock is held, so no other save is writing one now.
void ProjectFile::RemoveStaleTemporaries() const
{
    const fs::path project(path_);
    const std::string prefix = project.filename().string() + ".";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(project.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.rfind(prefix, 0) != 0 || !name.ends_with(".tmp")) continue;
        GUID unique{};
        if (!GuidFromString(Utf8ToWide(name.substr(prefix.size(), name.size() - prefix.size() - 4)), unique)) continue;
        std::error_code ignored;
        if (entry.is_regular_file(ignored)) fs::remove(entry.path(), ignored);
    }
}

}  // namespace frame
