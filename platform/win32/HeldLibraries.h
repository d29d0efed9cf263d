// The libraries this process holds, each kept loaded by a reference of its own (a load that finds
// it loaded already: dlopen with RTLD_NOLOAD) while a load that took them as held is judged, made
// and checked: another thread's dlclose frees none of them meanwhile, so a name the loader's dry
// run took for a held library's is held still when the process's loader meets it.
//
// Each is the file the process maps: its path opened without blocking and without following a
// link another user could have put on the way (PathWalk's rule), confirmed a regular file with the
// device and inode of the process's mapping of it, and kept open while it stays loaded (the dry
// run's child is handed that descriptor, never the path). A library whose path no longer leads to
// the file mapped, or that was freed, is left out: the process's loader looks for its names then,
// as the dry run does.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

class Descriptor;

class HeldLibraries {
public:
    struct Library {
        std::string name;  // the loader's name of it
        int file;          // the file mapped, open (while this object lives)
    };

    // A reference taken on each library the process holds now.
    HeldLibraries();
    ~HeldLibraries();
    HeldLibraries(const HeldLibraries&) = delete;
    HeldLibraries& operator=(const HeldLibraries&) = delete;

    // The libraries held by a reference of their own, in the loader's order.
    const std::vector<Library>& Libraries() const { return libraries_; }
    // The names the process's loader takes for a library it holds, without looking for it: each
    // library's name and soname, held by a reference here or never freed (the program, its loader,
    // the system's page of code, and this library).
    const std::set<std::string>& Names() const { return names_; }

private:
    std::vector<void*> references_;
    std::vector<std::shared_ptr<Descriptor>> files_;
    std::vector<Library> libraries_;
    std::set<std::string> names_;
};
