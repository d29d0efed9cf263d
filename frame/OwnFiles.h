// The files a job holds while it runs: its class registry, its project and the lock file of each,
// four distinct files. A file the job writes for its user (--output, a picture, a print to a file)
// is never one of them, and none of them is another in a second role, by whatever spelling its path
// takes (a link, "..", a second hard link, a second mount of its folder): written over, the project
// would lose its DTMs, the registry every later job, the lock the document it then held. Nor is a
// file the job is named one whose name has the form of the writer's temporary files: a save beside
// it would remove it as a killed save's leftover.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/FileReplace.h"

namespace frame {

class OwnFiles {
public:
    // The file `path` leads to, and its lock file beside it; `what` names it ("the job's project").
    void Add(const std::string& what, const std::string& path);
    // Why the file the target found is none the job may write ("it is the job's project /p/q.qfp,
    // ..."): the same file (its device and inode), or the same folder and name where either is not
    // there, or a name of the temporaries' form; empty when it is none of them. Asked of the
    // target the write then goes through: the file judged is the file written, whatever is put
    // under its path meanwhile.
    std::string WhyOwn(const FileTarget& target) const;
    // The output `what` names ("--output") at `path`, walked once: the target the write goes
    // through, never the path again. `refusal` says why it is no output (one of these files, or a
    // name of the temporaries' form), naming `what` and the path; empty when it is none of them.
    FileTarget Output(const std::string& what, const std::string& path, std::string& refusal) const;
    // The refusal of `path` as the output `what` names ("--output"); empty when it is none of them.
    std::string Refusal(const std::string& what, const std::string& path) const;
    // The same, asked only of its name's form, before the job knows its other files: the first
    // save sweeps its folder before the project is opened.
    static std::string NameRefusal(const std::string& what, const std::string& path);
    // The refusal of `path` as another of the job's files, `what` naming its role ("--project"):
    // it, or the lock file it would have, is one of the files the job holds already, or its name
    // has the temporaries' form; empty when none of these. Asked before the file is read, locked
    // or written.
    std::string RoleRefusal(const std::string& what, const std::string& path) const;

private:
    std::string Holding(const FileTarget& target) const;

    std::vector<std::pair<std::string, FileTarget>> files_;  // what, the file as the walk found it
};

}  // namespace frame
