// What the system grants that a test must arrange: another user's rights (a child process that
// drops root's rights to the unprivileged user nobody) and a file's own marks (immutable,
// append-only), which hold for root too.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace frametest {

constexpr uid_t kNobody = 65534;

// Runs the step in a child process (whose limits and user are its own); true when it returned true.
bool InChild(const std::function<bool()>& step);
// The child becomes the unprivileged user; false when it could not.
bool BecomeNobody();
// What the step gives, run in a child process as the unprivileged user when `asNobody`, else as
// this process's user; "(the child did not run)" when it could not be run so.
std::string ChildAnswer(bool asNobody, const std::function<std::string()>& step);
// Why a test that acts as another user cannot run here (it needs root to drop its rights or give
// files away); empty when it can.
std::string WhyNoOtherUser();

enum class Mark { Immutable, AppendOnly };
// Sets or clears the file's mark; why it could not (the file system or the rights), empty when it did.
std::string SetMark(const std::string& path, Mark mark, bool on);

}  // namespace frametest
