// What the system's loader would do to load a library into this process, asked of the loader
// itself: its dry run (`ld.so --list`, with its search trace LD_DEBUG=libs,files) in a child
// process, which maps the library and the files it brings in there, runs none of their code and
// leaves this process as it was. The child is given what this process's loader was started with
// (its library path, $ORIGIN in it as this process's loader put it in, the tunables and mask that
// pick the hardware subfolders it looks in, its audit modules, the options it was given where it was
// started as the program) and holds what this process holds: every library of this process's list is
// loaded there first, from the file this process maps, handed over as a descriptor (HeldLibraries),
// so that a name this process's loader takes for a library it holds the child's takes so too, and
// looks for no other. Its search is then the one this process's load makes: what it tells is the
// loader's own search, every place in it, whatever the machine; no rule of the loader is copied.
// What the libraries held need is theirs, not the load's, and is left out.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class HeldLibraries;

// One place the loader looked at, or one file it maps, for a library that another one needs (its
// DT_NEEDED), or asks for as an auxiliary or filter library (DT_AUXILIARY, DT_FILTER).
struct LoaderLook {
    std::string path;      // as the loader tried it ("$ORIGIN" put in; relative to the working folder)
    std::string needed;    // the name it looked for
    std::string neededBy;  // the loader's name of the library that needs it
};

struct LoaderDryRun {
    // Why the loader could not be asked, or gave no account of its search; empty when it did.
    std::string why;
    // Every place the loader tried, in order (an auxiliary or filter library named by its path is
    // one), and every file it maps besides the library, each once.
    std::vector<LoaderLook> looks;
    std::vector<LoaderLook> mapped;
    // The loader's own words where it would not load the library ("libx.so: cannot open shared
    // object file: No such file or directory"); empty when it would.
    std::string refusal;
    // It did not end in time: a place it looked at held its open. That is its answer, as a refusal
    // is; only a loader that could not be asked (or was cut short otherwise) may be asked again.
    bool stalled = false;
};

// The dry run of loading the library `path`: its real path, absolute, whose dynamic section names
// no audit library (the dry run takes it as the program, whose audit libraries the loader would
// run); or a name without a folder, looked for as the platform's library, which loads it, has the
// loader look for it (the dry run's program is then the platform's library, and the name is loaded
// first, as that library's dlopen loads it).
// `held`: the libraries the process holds, which the dry run holds too (they stay held until the
// load it judges and its check end); `folder`: the library's folder, open (a folder whose name holds
// a line break is given to the loader through it); -1 for a name. The loader's trace is read from a
// file of its own (LD_DEBUG_OUTPUT in a folder of this user's), its list from its standard output;
// its standard error gives only its refusal (its words, a version it does not find among them).
LoaderDryRun AskLoader(const std::string& path, const HeldLibraries& held, int folder = -1);

// One library of the process's loader's list, read under the loader's own lock (another thread may
// load or free a library meanwhile).
struct LoadedObject {
    std::string name;            // the loader's name of it; empty for the program
    std::string soName;          // the name it gives itself (DT_SONAME); empty when none
    std::uintptr_t dynamic = 0;  // its dynamic section, where the process maps it
    std::uintptr_t base = 0;     // where the process maps its first byte
    // The names it has the loader bring in: its needed, auxiliary and filter libraries.
    std::vector<std::string> needs;
};
std::vector<LoadedObject> LoadedObjects();
