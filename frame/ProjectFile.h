// The project file a job holds from its opening to its end: the file is found (a symbolic link
// leads to its target, which is the file read and written), locked against other jobs, and read.
// A missing file is a new project; anything that is not a project the frame can read and write
// (damaged, foreign, empty, read-only, a folder, a device) and any file a save could not put in
// place (its folder's rules, its own marks) is refused with its reason at the opening, before the
// job does anything with it, and stays as it is. Saving keeps the other DTMs of the project and
// removes the temporary files a killed save left beside it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "frame/Project.h"
#include "platform/win32/FileLock.h"

namespace frame {

class ProjectFile {
public:
    // `holder` describes this job to the jobs that find the project taken; a second job waits at
    // most `wait` for the project, then gives up with a FrameError naming the holder.
    // `waiting` hears the holder's description once, when the wait begins. The lock and its
    // file go with the object.
    ProjectFile(const std::string& path, const std::string& holder, std::chrono::milliseconds wait,
                const std::function<void(const std::string&)>& waiting = {});

    // The file that is read and written (a link's target), absolute.
    const std::string& Path() const { return path_; }
    bool IsNew() const { return isNew_; }
    // The line of a job that ended without letting go of the project's lock, found in the lock
    // file when this job took the lock over; empty when there was none.
    const std::string& StaleLock() const { return lock_.Stale(); }
    Project& Contents() { return project_; }

    // `replacement` puts the file in place with what the caller records of it (ReplaceFileContents).
    void Save(const Replacement& replacement = {});
    // What the file holds now, read in the folder it was found in and is locked and saved in.
    Project Reread() const;

private:
    FileTarget target_;  // the file as the walk found it: read, locked and written in its folder
    std::string path_;
    FileLock lock_;
    bool isNew_ = false;
    Project project_;
};

// The file a path leads to as the kernel names it: its folder's real path, its links followed.
std::string ResolvedFile(const std::string& path);

}  // namespace frame
