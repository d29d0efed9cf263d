// A library file as the walk of every file the frame touches finds it: each link on the way judged
// by the link rule, the file looked at in the folder the walk reached, and judged with every folder
// from it up to the root: each must belong to this user or root and be writable by no one else,
// by its mode or its access list (a sticky folder all may write may hold one). No other user can
// then put another file under any name of that way, so the file is loaded by its real, link-free
// path, the one name the loader, a debugger, the process's list of mappings and the library's own
// run path ($ORIGIN) all read alike; and that the file loaded is the file judged is confirmed by its
// device and inode. Nothing of a file that is refused runs.
//
// The files the library makes the loader map (the helpers it needs, their helpers, its auxiliary
// and filter libraries, wherever the loader finds them), and every place the loader looks at before
// each, are the loader's own answer: its dry run in a child process (LoaderDryRun), judged
// (LoaderPlaces) before anything of the library is loaded here; the load then confirms that every
// file it mapped is one judged. What the dry run took as held stays held by a reference of the
// load's own until the load and its check end (HeldLibraries), and a judgement is kept for the
// process only while the ways it judged are as they were (WayStamp). A name without a folder is the
// loader's to look for: the files and places of its search are judged the same way, the library
// found among them.
#pragma once

#include <sys/types.h>

#include <link.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/FolderHandle.h"

class HeldLibraries;
class LoaderPlaces;
class WayJudgements;
struct LoaderDryRun;

// A library file judged: the walk of its path, the file looked at in the folder the walk reached,
// and the rule. `why` says why it may not be loaded; empty when it may.
struct JudgedFile {
    std::string file;   // the kernel's own name of it, free of links; empty when refused
    std::string shown;  // the file as a refusal names it: the kernel's name where the walk reached
                        // its folder, else the path given (printable)
    std::string why;
    // What another user could change, each with what mends it (the rule's part of `why`, which
    // then ends with kAnotherUsersLibrary).
    std::vector<std::string> causes;
    bool missing = false;  // the path leads to no file (the loader would look on)
    // This user may not look there (a folder it may not search): neither may its loader.
    bool unreachable = false;
    // The folder the walk reached, and the file's name in it (where a missing file would be, when
    // the walk reached that folder).
    SharedFolder folder;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};
// `ways`: the judgements of folders kept across the files of one judgement; none: each file's own.
JudgedFile JudgeLibraryFile(const std::string& path, WayJudgements* ways = nullptr);
// The end of a refusal by the rule: what it lets happen.
extern const char* const kAnotherUsersLibrary;

class LibraryFile {
public:
    // Walks `path` and judges the file it leads to; Why() says why it may not be loaded. What the
    // loader would map with it is judged when it is loaded.
    explicit LibraryFile(const std::string& path);
    ~LibraryFile();
    LibraryFile(LibraryFile&&) noexcept;

    // The kernel's own name of the file judged, free of links (the name itself for one the loader
    // looks for); empty when it is refused.
    const std::string& File() const { return file_; }
    // Why the path leads to no library that may be loaded ("it is a folder", a link not followed
    // and the rule, a folder another user may write; after a load, each helper of another user's
    // and where it lies); empty when it may be loaded.
    const std::string& Why() const { return why_; }
    // Whether the path leads to no file at all (Why() then says so).
    bool Missing() const { return missing_; }
    // Judges what the loader would map with it (once), then loads the file by its real path, its
    // symbols resolved at once; a library loaded already is counted again. Null with the reason, in
    // the user's words, in `why`.
    void* Load(std::string& why);

    // Whether the loader's name `name` is a real path a library was loaded by here: it names that
    // library as it was judged, and needs no walk to say which file it is.
    static bool LoadedByRealPath(const std::string& name);

private:
    // Judges what the loader would map with it, once, with the libraries `held` held.
    void Judge(const HeldLibraries& held);
    void JudgeLoad(const HeldLibraries& held);
    // Judges what the dry run tells; false where the loader gave no answer to keep.
    bool JudgeSearch(const LoaderDryRun& run);
    // Each loads and confirms the load; `heldBefore`: whether the library was in the loader's list
    // before it.
    void* LoadByPath(std::string& why, bool& heldBefore);
    void* LoadByName(std::string& why, bool& heldBefore);
    // A reference on the library where the process holds it already; null where it does not.
    void* LoadedAlready() const;

    std::string file_;
    std::string why_;
    bool missing_ = false;
    bool byName_ = false;  // a name the loader looks for, not a path
    SharedFolder folder_;  // the folder the walk reached, and the file's name in it
    std::string name_;
    dev_t device_ = 0;  // which file was judged
    ino_t inode_ = 0;
    std::shared_ptr<const LoaderPlaces> places_;  // null when it is loaded already
};
