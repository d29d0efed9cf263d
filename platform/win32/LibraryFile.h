// A library file as the walk of every file the frame touches finds it: each link on the way judged
// by the link rule, the file looked at in the folder the walk reached, and judged with every folder
// from it up to the root: each must belong to this user or root and be writable by no one else (a
// sticky folder all may write may hold one). No other user can then put another file under any
// name of that way, so the file is loaded by its real, link-free path, the one name the loader,
// a debugger, the process's list of mappings and the library's own run path ($ORIGIN) all read
// alike; and that the file loaded is the file judged is confirmed by its device and inode. Nothing
// of a file that is refused runs. The helper libraries it makes the loader map are judged by the
// same rule before any of them is loaded (HelperLibraries); only those loaded ahead of it keep a
// descriptor.
#pragma once

#include <sys/types.h>

#include <link.h>

#include <memory>
#include <set>
#include <string>

#include "platform/win32/FolderHandle.h"

class HelperLibraries;

// A library file judged: the walk of its path, the file looked at in the folder the walk reached,
// and the rule. `why` says why it may not be loaded; empty when it may.
struct JudgedFile {
    std::string file;  // the kernel's own name of it, free of links; empty when refused
    std::string why;
    bool missing = false;  // the path leads to no file (the loader would look on)
    SharedFolder folder;   // the folder the walk reached, and the file's name in it
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};
JudgedFile JudgeLibraryFile(const std::string& path);
// The end of a refusal by the rule: what it lets happen.
extern const char* const kAnotherUsersLibrary;

class LibraryFile {
public:
    // Walks `path` and judges the file it leads to; Why() says why it may not be loaded.
    explicit LibraryFile(const std::string& path);
    ~LibraryFile();
    LibraryFile(LibraryFile&&) noexcept;

    // The kernel's own name of the file judged, free of links; empty when it is refused.
    const std::string& File() const { return file_; }
    // Why the path leads to no library that may be loaded ("it is a folder", a link not followed
    // and the rule, a folder another user may write); empty when it may be loaded.
    const std::string& Why() const { return why_; }
    // Whether the path leads to no file at all (Why() then says so).
    bool Missing() const { return missing_; }
    // Loads the file by its real path, its symbols resolved at once; a library loaded already is
    // counted again. Null with the reason, in the user's words, in `why`.
    void* Load(std::string& why);

    // Whether the loader's name `name` is a real path a library was loaded by here: it names that
    // library as it was judged, and needs no walk to say which file it is.
    static bool LoadedByRealPath(const std::string& name);

private:
    void JudgeHelpers();
    std::string Unjudged(void* handle, const void* probe, const std::set<const link_map*>& before) const;
    bool LoadedAlready() const;

    std::string file_;
    std::string why_;
    bool missing_ = false;
    SharedFolder folder_;  // the folder the walk reached, and the file's name in it
    std::string name_;
    dev_t device_ = 0;  // which file was judged
    ino_t inode_ = 0;
    std::unique_ptr<HelperLibraries> helpers_;  // null when it is loaded already or needs none
};
