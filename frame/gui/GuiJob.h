// quillon-frame --gui: the project's DTM (or a new one) on the simulated device, shown in the
// frame's window until the user closes it; with a screenshot folder, every user-interface
// function is opened in turn and written as a picture instead.
#pragma once

#include <iosfwd>

#include "frame/CommandLine.h"

namespace frame {

// The exit code: 0 done, 1 a step failed (the reason went to `errors`).
int RunGuiJob(const FrameOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace frame
