// What a shared library asks of the loader, read from its dynamic section as the loader reads it:
// the libraries it needs (DT_NEEDED), where it tells the loader to look for them (DT_RUNPATH, and
// DT_RPATH, which the loader heeds only where there is no DT_RUNPATH), and the name it gives itself
// (DT_SONAME), by which the loader takes a library loaded already for one a later library needs.
// Only the kind of file this process is (ELF, 64-bit, of its byte order and machine) is read.
#pragma once

#include <string>
#include <vector>

struct ElfNeeds {
    // The file is no library of this system's kind (no ELF, another class, byte order or machine):
    // the loader passes such a file over where it looks for a library, and refuses it by name.
    bool foreign = false;
    // Why a file of this system's kind cannot be read as the loader would read it; empty when read.
    std::string why;
    std::vector<std::string> needed;
    std::string runPath;  // DT_RUNPATH, as written ("$ORIGIN/../lib:/opt/x/lib")
    std::string rPath;    // DT_RPATH
    std::string soName;
    bool hasRunPath = false;
    bool hasRPath = false;
    bool hasSoName = false;
};

// Reads the open file (from its start, with pread: the descriptor's position is left alone).
ElfNeeds ReadElfNeeds(int fd);
