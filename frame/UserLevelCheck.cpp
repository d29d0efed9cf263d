/*
 * Checks a job's options against its user level and gathers the reasons against its parameter
 * changes, its download and its device methods into one error. It has to run before the job
 * changes anything, since its text says that nothing was changed.
 */
#include "frame/UserLevelCheck.h"

#include <algorithm>

#include "frame/FrameError.h"
#include "frame/SetRules.h"

namespace frame {

void RefuseBeyondUserLevel(JobContext& job)
{
    const FrameOptions& options = job.options;
    if (LevelMayEdit(options.userLevel)) return;
    job.step = "checking what the user level " + options.userLevel + " may do";
    const std::string level = "the user level " + options.userLevel;
    std::string refused;
    const auto refuse = [&](const std::string& why) { refused += (refused.empty() ? "" : "; ") + why; };
    std::vector<std::string> names;
    // A parameter given several times is named once, in the order of first mention.
    for (const auto& change : options.changes)
        if (std::find(names.begin(), names.end(), change.first) == names.end()) names.push_back(change.first);
    if (!names.empty())
        refuse("--set refused, nothing changed: " + JoinedNames(names) + ": " + level +
               " may change no parameter in the DTM's views");
    if (options.download)
        refuse(std::string(options.day ? "--day's download" : "--download") + " refused: " + level +
               " may not write the data set to the device");
    if (!options.methods.empty())
        refuse("--method " + JoinedNames(options.methods) + " refused: " + level +
               " may run no device method (the DTM's online control locks its method buttons)");
    // A job that asks for none of these steps passes at any user level.
    if (!refused.empty()) throw FrameError(refused + " (--user-level names another)");
}

}  // namespace frame
