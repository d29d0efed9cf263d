// Every place the system's loader looks at and every file it maps to load a library, as its dry run
// tells them (LoaderDryRun), judged by the rule a library itself is judged by (LibraryFile): a file
// there, whether the loader takes it or passes it over, must be one no other user can change; where
// nothing is, no other user may be able to put a file before the loader looks. What fails is named
// all at once, each file or folder once, with what mends it.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/FolderHandle.h"
#include "platform/win32/OwnWay.h"
#include "platform/win32/PathWalk.h"

struct LoaderDryRun;

class LoaderPlaces {
public:
    // The places of the dry run of the library `library` (its real path).
    LoaderPlaces(const LoaderDryRun& run, const std::string& library);
    // The places of a load whose every needed name (`needed`) is one the process's loader takes for
    // a library it holds, held until the load ends: it looks nowhere and maps nothing else. A
    // library under one of those names new after the load is none judged.
    explicit LoaderPlaces(const std::vector<std::string>& needed) : names_(needed.begin(), needed.end()) {}

    // Why the load may not go on, naming each place that fails; empty when all pass.
    const std::string& Why() const { return why_; }
    // Whether the file (device, inode) was judged and passed.
    bool Judged(dev_t device, ino_t inode) const { return judged_.contains({device, inode}); }
    // The file judged under the loader's name `name`; false when none was.
    bool JudgedAs(const std::string& name, dev_t& device, ino_t& inode) const;
    // A library the load needs, by the loader's name of it, as a refusal names it: "the library
    // libx.so that /a/lib.so needs, /a/libx.so," where the dry run looked at it, else "the library
    // /a/libx.so it needs".
    std::string Named(const std::string& name) const;
    // Whether a library the process's loader lists under `name`, giving itself `soName`, is one this
    // load looks for or maps: a place it tried or a file it mapped, or a name it looked for. What
    // another thread loads meanwhile is none.
    bool OfTheLoad(const std::string& name, const std::string& soName) const;

private:
    // Whether nothing is at the path (the loader's, as it tried it), with the folder it would be in
    // where that is there.
    bool Absent(const std::string& path, SharedFolder& reached);
    // What lets another user put a file where this user may not look now, behind `folder` or a
    // folder above it: the last folder on the way this user reaches, which keeps it out, judged
    // itself (its owner may open it at will), and its way from the folder above.
    std::vector<std::string> ClosedCauses(const std::string& folder);
    // The folder as the loader names it, walked once in this judgement.
    const FolderWalk& Walked(const std::string& folder);
    // What lets another user put a file where nothing is: the folder the walk reached, or the path's
    // folder where the walk did not reach it (the nearest folder there on its way is judged).
    std::vector<std::string> AbsenceCauses(const SharedFolder& reached, const std::string& folder);
    std::string Shown(const std::string& loaderName) const;
    void Fail(const std::string& what, std::vector<std::string> causes, bool anotherUsers);

    std::string why_;
    std::vector<std::string> items_;
    std::set<std::string> named_;  // the causes said already
    bool anotherUsers_ = false;    // an item says what another user could change
    std::set<std::pair<dev_t, ino_t>> judged_;
    std::map<std::string, std::pair<dev_t, ino_t>> byName_;     // the loader's name of a file judged
    std::map<std::string, std::string> shown_;                  // the loader's name, the kernel's
    std::map<std::string, std::string> needs_;                  // the loader's name, what needs it
    std::map<std::string, std::vector<std::string>> absences_;  // a folder looked in, and its causes
    std::map<std::string, FolderWalk> walks_;                   // a folder as the loader names it, walked
    std::set<std::string> paths_;                               // the places tried and the files mapped
    std::set<std::string> names_;                               // the names looked for
    WayJudgements ways_;
};
