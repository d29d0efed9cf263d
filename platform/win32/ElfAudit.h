// Whether a library names audit libraries of the loader (DT_AUDIT, DT_DEPAUDIT), and which
// libraries it needs, read from its dynamic section as the loader reads it. The loader runs the
// audit libraries a program names before anything else of it; its dry run (LoaderDryRun) takes the
// library as the program, so a library that names one is not asked about. Only a file of the kind
// this process is (its class, byte order and machine, as this process's own header in memory says)
// is read: any other the loader refuses before it reads its dynamic section.
#pragma once

#include <string>
#include <vector>

struct ElfAudit {
    // The file is no library of this process's kind: the loader refuses it, in its own words.
    bool foreign = false;
    // Why a file of this process's kind cannot be read as the loader would read it; empty when read.
    std::string why;
    // The audit libraries it names, as written; empty when none.
    std::string audit;
    // The libraries it needs (DT_NEEDED), as written, where `needsRead`; and whether it asks for
    // auxiliary or filter libraries as well (DT_AUXILIARY, DT_FILTER).
    std::vector<std::string> needed;
    bool needsRead = false;
    bool filters = false;
};

// Reads the open file (from its start, with pread: the descriptor's position is left alone).
ElfAudit ReadElfAudit(int fd);
