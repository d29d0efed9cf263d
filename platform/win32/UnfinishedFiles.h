// The temporary files this process has made and not yet put in place or removed. A process that
// ends itself at once (its watchdog, a second interrupt) removes them first, so that no stop
// leaves one behind, even one whose writer is stuck in the file system.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// While one lives, its path is an unfinished temporary file of the process.
class UnfinishedFile {
public:
    explicit UnfinishedFile(std::string path);
    ~UnfinishedFile();
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

private:
    std::string path_;
};

// Removes every unfinished temporary file of the process, from any thread, waiting at most
// `bound` for the file system (a file system that hangs keeps its file); the paths removed. A file
// removed so can no longer be put in place.
std::vector<std::string> RemoveUnfinishedFiles(std::chrono::milliseconds bound);
