// The files a job holds while it runs: its class registry, its project and the lock file of each.
// A file the job writes for its user (--output, a picture, a print to a file) is never one of them,
// by whatever spelling its path takes (a link, "..", a second hard link): written over, the
// project would lose its DTMs, the registry every later job, the lock the document it then held.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace frame {

class OwnFiles {
public:
    // The file `path` leads to, and its lock file beside it; `what` names it ("the job's project").
    void Add(const std::string& what, const std::string& path);
    // Why the file `path` leads to is none the job may write ("it is the job's project /p/q.qfp,
    // ..."): the same file where both are there, the same folder and name where either is not;
    // empty when it is none of them.
    std::string WhyOwn(const std::string& path) const;
    // The refusal of `path` as the output `what` names ("--output"); empty when it is none of them.
    std::string Refusal(const std::string& what, const std::string& path) const;

private:
    std::vector<std::pair<std::string, std::string>> files_;  // what, the file as the kernel names it
};

}  // namespace frame
