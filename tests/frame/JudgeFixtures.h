// Libraries whose helpers leave a mark when their code runs, placed where a test needs them, and a
// job that registers one: what the loader took, and whether any code of it ran, as a user meets it.
#pragma once

#include <sys/types.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"

namespace frametest {

// The built library copied to `to` (its folders made), its run path made `runPath` and the
// auxiliary or filter library it names by its path `auxiliary` ("{}" the folder); none: as built.
void Place(const TempFolder& folder, const char* library, const std::string& to, const char* runPath = nullptr,
           const char* auxiliary = nullptr);
// The marks the helpers' code left.
std::vector<std::string> Marks(const TempFolder& folder);
// The job registers the library beside the DTM and uploads.
Outcome Job(const TempFolder& folder, const std::string& library, const std::string& environment = "");
// The job registered the carrier, and the user's own helper ran, no other.
void ExpectLoaded(const Outcome& run, const TempFolder& folder, const std::string& carrier);

// The job run as the user and group, from the folder (which they may write then), its marks where
// they may leave them; its exit code, output and errors.
Outcome JobAs(uid_t user, gid_t group, const TempFolder& folder, const std::function<Outcome()>& job);
// The folders of `path` below `from` made, each given to `owner` where it is new.
void MakeFolders(const std::filesystem::path& from, const std::filesystem::path& path, uid_t owner, mode_t mode);

// The command's standard output (its errors too), and its exit code.
std::string Output(const std::string& command);
int Shell(const std::string& command);
// The loader this process runs under: the library of its list at the base the system gave it.
std::string Interpreter();
// Where the system's loader looks for `needed` when it loads `library`, in its order, as its own
// search trace says (its dry run, in a child: nothing of the library runs): the places of its first
// search for that name.
std::vector<std::string> LoaderTries(const std::string& library, const std::string& needed,
                                     const std::string& environment);

// A group of the system with no member at all (staff on most systems); `why` says why the system
// has none, when it has not.
gid_t MemberlessGroup(std::string& why);
// Why the unprivileged user's group is no group of several users here; empty when it is.
std::string WhyNoSharedGroup();

}  // namespace frametest
