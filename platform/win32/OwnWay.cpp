#include "platform/win32/OwnWay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/base/PrintableText.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/PathWalk.h"

std::string NotOwn(const struct stat& info, const std::string& shown, bool inSticky)
{
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return shown + " belongs to " + UserNameOf(info.st_uid) + ", not to this user";
    if (inSticky && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) return {};
    if ((info.st_mode & S_IWOTH) != 0) return shown + " may be written by every user";
    if ((info.st_mode & S_IWGRP) != 0) return shown + " may be written by its group";
    return {};
}

std::string NotOwnWay(const SharedFolder& folder, bool stickyHolds)
{
    struct stat info {};
    if (::fstat(folder->Get(), &info) != 0)
        return "its folder cannot be looked at (" + std::string(std::strerror(errno)) + ")";
    if (std::string why = NotOwn(info, PrintableText(KernelNameOf(folder->Get())), stickyHolds); !why.empty())
        return why;
    for (SharedFolder below = folder;;) {
        const int fd = ::openat(below->Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return "the folder above " + PrintableText(KernelNameOf(below->Get())) + " cannot be opened";
        const auto above = std::make_shared<const FolderHandle>(fd);
        struct stat up {};
        if (::fstat(fd, &up) != 0)
            return "the folder above " + PrintableText(KernelNameOf(below->Get())) + " cannot be looked at";
        // The root is its own parent.
        if (up.st_dev == info.st_dev && up.st_ino == info.st_ino) return {};
        if (std::string why = NotOwn(up, PrintableText(KernelNameOf(fd)) + ", a folder on the way to it,", true);
            !why.empty())
            return why;
        info = up;
        below = above;
    }
}
