// An open folder: the descriptor a walk ended at, through which the files in it are looked at,
// made, renamed and removed, so that a folder swapped under its name later is never the one used.
// Shared by whoever holds what the walk found (a target, a lock); closed with its last holder.
#pragma once

#include <memory>

class FolderHandle {
public:
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

using SharedFolder = std::shared_ptr<const FolderHandle>;
