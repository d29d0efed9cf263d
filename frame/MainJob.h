// The main job of quillon-frame: a DTM taken through its life against the simulated Quillon,
// saved into a project and loaded back from it.
#pragma once

#include <iosfwd>

#include "frame/CommandLine.h"

namespace frame {

// Runs the job; the exit code: 0 done, 1 a step failed (the reason went to `errors`).
int RunMainJob(const FrameOptions& options, std::ostream& out, std::ostream& errors, std::istream& in);

}  // namespace frame
