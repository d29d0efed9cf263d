// The helper libraries a library makes the loader map: those it needs (DT_NEEDED), found as the
// loader finds them (its DT_RPATH where it has no DT_RUNPATH, with those of the libraries that
// needed it; LD_LIBRARY_PATH; its DT_RUNPATH; the loader's cache of the system's libraries; the
// system's library folders), "$ORIGIN" being the folder of the library that names it; then theirs,
// each once. Each file found is judged by the rule the library itself is (LibraryFile), and so is
// each folder looked in before it, where another user could put a file the loader would take
// first. A name the process has loaded already (a loaded library's own name, DT_SONAME, or its
// path) is the loader's to take; nothing of it is mapped again.
//
// What was judged is what is mapped: a helper outside the system's library folders that names
// itself as it is needed is loaded first, helpers of helpers before, from the descriptor it was
// judged on, so the loader takes it for the name and never looks for a file there again; the
// descriptor stays open while the process lives (one for each file), for the name the loader
// knows it by (/proc/PID/fd/N) names it then. The library holds its helpers; freed, it takes them
// along. The system's own helpers (root's folders no one else may write) are left to the loader,
// as they are found there. A helper that names itself otherwise is loaded by its path, and the
// library's load then confirms by device and inode that each file mapped was one judged.
#pragma once

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct ElfNeeds;

class HelperLibraries {
public:
    // The helpers of the library `shown` (its kernel name), whose folder is `origin`.
    HelperLibraries(const ElfNeeds& needs, const std::string& origin, const std::string& shown);
    ~HelperLibraries();
    HelperLibraries(const HelperLibraries&) = delete;
    HelperLibraries& operator=(const HelperLibraries&) = delete;

    // Why one of them may not be loaded, naming it; empty when all may.
    const std::string& Why() const { return why_; }
    // Loads the helpers that are loaded ahead of the library, deepest first; false with why.
    bool Preload(std::string& why);
    // Lets go of the helpers loaded ahead, once the library holds them (or failed to load).
    void Release();
    // Whether the file (device, inode) is one judged here.
    bool Judged(dev_t device, ino_t inode) const { return judged_.contains({device, inode}); }

    struct Helper;
    struct Needer;

private:
    void Need(const Needer& needer, const std::string& needed);
    std::string Find(const Needer& needer, const std::string& name, std::string& file, bool& system);
    std::string JudgedAbsence(const std::string& folder);

    std::string why_;
    std::vector<std::unique_ptr<Helper>> helpers_;  // deepest first
    std::set<std::string> loadedNames_;             // the names the loader takes as loaded
    std::set<std::string> seen_;                    // needed names looked for already
    std::set<std::pair<dev_t, ino_t>> judged_;
    std::vector<std::pair<std::string, std::string>> absences_;  // a folder looked in, and why not
    std::vector<void*> preloaded_;
};
