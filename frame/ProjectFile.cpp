#include "frame/ProjectFile.h"

#include <cerrno>
#include <filesystem>

#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "frame/PathText.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "platform/win32/FileReplace.h"

namespace frame {

namespace fs = std::filesystem;

namespace {

std::string Refused(const std::string& path, const std::string& reason)
{
    return PrintableText(path) + ": " + reason + "; the file is left as it is";
}

}  // namespace

std::string ResolvedFile(const std::string& path) { return FindFileTarget(path).path; }

ProjectFile::ProjectFile(const std::string& path, const std::string& holder, std::chrono::milliseconds wait,
                         const std::function<void(const std::string&)>& waiting)
{
    // The rules of every file the frame writes: a project is read where it will be written.
    target_ = FindFileTarget(path);
    const FileTarget& target = target_;
    path_ = target.path;
    // The file is read and written through wide text: a folder on the way whose name is no UTF-8
    // (a link's end, the working folder) would make it another file than the one checked and locked.
    if (const std::string refusal = PathTextRefusal("the project", path_); !refusal.empty()) throw FrameError(refusal);
    if (target.folderMissing && target.folderError == ENOENT)
        throw FrameError("cannot create " + PrintableText(path_) + ": the folder " + PrintableText(target.folder) +
                         " does not exist");
    if (const std::string reason = WhyNotReplaceable(target); !reason.empty()) throw FrameError(Refused(path, reason));
    const FileTarget lockFile = LockFileOf(target_);
    // An interrupt ends the wait at once: the job stops as a failed step does, in its grace time.
    switch (lock_.Acquire(lockFile, holder, wait, waiting, [] { return AnyWaitsInterrupted(); })) {
    case FileLock::Result::Taken: break;
    case FileLock::Result::Stopped:
        ThrowIfInterrupted();
        throw JobInterrupted("the wait for " + PrintableText(path_) + " ended: the job was interrupted");
    case FileLock::Result::Busy:
        throw FrameError(PrintableText(path_) + " is in use by " +
                         (lock_.Detail().empty() ? "another job" : lock_.Detail()) + "; gave up after waiting " +
                         std::to_string(wait.count()) + " ms");
    case FileLock::Result::Failed:
        throw FrameError("cannot lock " + PrintableText(path_) + " (" + PrintableText(lockFile.path) +
                         "): " + lock_.Detail());
    }
    // Another job may have made the file while this one waited.
    target_ = AsItIsNow(target_);
    isNew_ = !target_.exists;
    if (isNew_) return;
    try {
        project_ = Reread();
    } catch (const FrameError& e) {
        throw FrameError(std::string(e.what()) + "; the file is left as it is");
    }
}

Project ProjectFile::Reread() const
{
    std::string bytes;
    if (const std::string why = ReadWholeFile(AsItIsNow(target_), Project::kSizeLimit, bytes); !why.empty())
        throw FrameError("cannot open the project " + PrintableText(path_) + ": " + why);
    try {
        return Project::Parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } catch (const FrameError& e) {
        throw FrameError(PrintableText(path_) + ": " + e.what());
    }
}

void ProjectFile::Save(const Replacement& replacement)
{
    // What is there now, in the folder locked: a save keeps the access of the file it replaces.
    target_ = AsItIsNow(target_);
    ReplaceFile(target_, project_.Serialize(), replacement);
    isNew_ = false;
    // The lock is held, so no other save is writing one now.
    RemoveStaleTemporaries(target_);
}

}  // namespace frame
