#include "platform/win32/UnfinishedFiles.h"

#include <unistd.h>

#include <cerrno>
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

// Under FilesLock.
std::set<std::string>& Files()
{
    static std::set<std::string> files;
    return files;
}
bool removed = false;  // the files were removed: no more are made

// What the removing thread found, shared with a caller that may stop waiting for it.
struct Removal {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::vector<std::string> removed;
};

}  // namespace

UnfinishedFile::UnfinishedFile(std::string path, const std::function<int()>& make) : path_(std::move(path))
{
    // The file is made under the lock: a removal either finds it or comes before it and keeps it
    // from being made.
    const std::lock_guard<std::mutex> locked(FilesLock());
    if (removed) {
        error_ = ECANCELED;
        return;
    }
    fd_ = make();
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    Files().insert(path_);
}

UnfinishedFile::~UnfinishedFile()
{
    if (fd_ < 0) return;
    const std::lock_guard<std::mutex> locked(FilesLock());
    Files().erase(path_);
}

std::vector<std::string> RemoveUnfinishedFiles(std::chrono::milliseconds bound)
{
    // The removal runs on a thread of its own: a caller that must end the process in its time
    // waits neither on a file system that does not answer nor on a writer making its file in one.
    auto removal = std::make_shared<Removal>();
    std::thread([removal] {
        std::set<std::string> files;
        {
            const std::lock_guard<std::mutex> locked(FilesLock());
            removed = true;
            files = Files();
        }
        std::vector<std::string> gone;
        for (const std::string& file : files)
            if (::unlink(file.c_str()) == 0) gone.push_back(file);
        const std::lock_guard<std::mutex> locked(removal->lock);
        removal->removed = std::move(gone);
        removal->done = true;
        removal->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> locked(removal->lock);
    removal->ended.wait_for(locked, bound, [&] { return removal->done; });
    return removal->removed;
}
