// Libraries whose helpers leave a mark when their code runs, placed where a test needs them, and a
// job that registers one: what the loader took, and whether any code of it ran, as a user meets it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"

namespace frametest {

// The built library copied to `to` (its folders made), its run path made `runPath` ("{}" the
// folder); none: as built.
void Place(const TempFolder& folder, const char* library, const std::string& to, const char* runPath = nullptr);
// The marks the helpers' code left.
std::vector<std::string> Marks(const TempFolder& folder);
// The job registers the library beside the DTM and uploads.
Outcome Job(const TempFolder& folder, const std::string& library, const std::string& environment = "");

// A group of the system with no member at all (staff on most systems); `why` says why the system
// has none, when it has not.
gid_t MemberlessGroup(std::string& why);
// Why the unprivileged user's group is no group of several users here; empty when it is.
std::string WhyNoSharedGroup();

}  // namespace frametest
