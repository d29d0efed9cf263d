#include "platform/win32/UnfinishedFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::mutex& FilesLock()
{
    static std::mutex lock;
    return lock;
}

// An unfinished file: the folder the writer made it in, its name there, and the path that names it.
struct Entry {
    SharedFolder folder;
    std::string name;
    std::string path;
};

// Under FilesLock, by the file's own record.
std::map<const UnfinishedFile*, Entry>& Files()
{
    static std::map<const UnfinishedFile*, Entry> files;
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

UnfinishedFile::UnfinishedFile(SharedFolder folder, std::string name, std::string path,
                               const std::function<int()>& make)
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
    Files().emplace(this, Entry{std::move(folder), std::move(name), std::move(path)});
}

UnfinishedFile::~UnfinishedFile()
{
    if (fd_ < 0) return;
    const std::lock_guard<std::mutex> locked(FilesLock());
    Files().erase(this);
}

std::vector<std::string> RemoveUnfinishedFiles(std::chrono::milliseconds bound)
{
    // The removal runs on a thread of its own: a caller that must end the process in its time
    // waits neither on a file system that does not answer nor on a writer making its file in one.
    auto removal = std::make_shared<Removal>();
    std::thread([removal] {
        std::map<const UnfinishedFile*, Entry> files;
        {
            const std::lock_guard<std::mutex> locked(FilesLock());
            removed = true;
            files = Files();
        }
        // In the folder the writer made it in: a folder swapped under the path since is never the one.
        std::vector<std::string> gone;
        for (const auto& [record, file] : files)
            if (::unlinkat(file.folder->Get(), file.name.c_str(), 0) == 0) gone.push_back(file.path);
        const std::lock_guard<std::mutex> locked(removal->lock);
        removal->removed = std::move(gone);
        removal->done = true;
        removal->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> locked(removal->lock);
    removal->ended.wait_for(locked, bound, [&] { return removal->done; });
    return removal->removed;
}
