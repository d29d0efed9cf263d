#include "platform/win32/UnfinishedFiles.h"

#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

std::mutex& FilesLock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string>& Files()
{
    static std::set<std::string> files;
    return files;
}

// What the removing thread found, shared with a caller that may stop waiting for it.
struct Removal {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::vector<std::string> removed;
};

}  // namespace

UnfinishedFile::UnfinishedFile(std::string path) : path_(std::move(path))
{
    const std::lock_guard<std::mutex> locked(FilesLock());
    Files().insert(path_);
}

UnfinishedFile::~UnfinishedFile()
{
    const std::lock_guard<std::mutex> locked(FilesLock());
    Files().erase(path_);
}

std::vector<std::string> RemoveUnfinishedFiles(std::chrono::milliseconds bound)
{
    std::set<std::string> files;
    {
        const std::lock_guard<std::mutex> locked(FilesLock());
        files = Files();
    }
    if (files.empty()) return {};
    // The removal runs on a thread of its own: a caller that must end the process in its time
    // does not wait on a file system that does not answer.
    auto removal = std::make_shared<Removal>();
    std::thread([removal, files] {
        std::vector<std::string> removed;
        for (const std::string& file : files)
            if (::unlink(file.c_str()) == 0) removed.push_back(file);
        const std::lock_guard<std::mutex> locked(removal->lock);
        removal->removed = std::move(removed);
        removal->done = true;
        removal->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> locked(removal->lock);
    removal->ended.wait_for(locked, bound, [&] { return removal->done; });
    return removal->removed;
}
