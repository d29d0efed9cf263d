// The temporary files this process has made and not yet put in place or removed. A process that
// ends itself at once (its watchdog, a second interrupt) removes them first, so that no stop
// leaves one behind, even one whose writer is stuck in the file system.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/FolderHandle.h"

// While one lives, the name `name` in the folder is an unfinished temporary file of the process.
class UnfinishedFile {
public:
    // Makes the file with `make` (its descriptor, or -1 with errno set) and records it in the same
    // step, so that a removal finds every file made before it and none is made after it: once the
    // process's unfinished files were removed, nothing is made (Descriptor() -1, Error() ECANCELED).
    // The removal goes through the folder's descriptor, never through `path`, which names it.
    UnfinishedFile(SharedFolder folder, std::string name, std::string path, const std::function<int()>& make);
    ~UnfinishedFile();
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    int Descriptor() const { return fd_; }
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// Removes every unfinished temporary file of the process, from any thread, waiting at most
// `bound` for the file system (a file system that hangs keeps its file); the paths removed. A file
// removed so can no longer be put in place, and no writer makes one after it: the process is
// ending.
std::vector<std::string> RemoveUnfinishedFiles(std::chrono::milliseconds bound);
