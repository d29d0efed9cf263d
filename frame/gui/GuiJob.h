// quillon-frame --gui: the project's DTM (or a new one) on the simulated device, shown in the
// frame's window until the user closes it; with a screenshot folder, every user-interface
// function is opened in turn and written as a picture instead.
#pragma once

#include <functional>
#include <iosfwd>

#include "frame/CommandLine.h"
#include "frame/MainJob.h"

namespace frame {

class FrameHost;
class GuiFrame;

// The exit code: 0 done, 1 a step failed (the reason went to `errors`).
int RunGuiJob(const FrameOptions& options, std::ostream& out, std::ostream& errors);

// For tests: a hand at the window in place of the person's, given the window once it is shown and
// the host with its simulated device. The job goes on as after the person's session when it
// returns (the window is closed first if it is still open): the window's account, the save.
using WindowHand = std::function<void(GuiFrame& window, FrameHost& host)>;
// With probes, of which the window takes the channel's record of each command as it goes on the
// wire (JobProbes::transacting) alone.
int RunGuiJob(const FrameOptions& options, std::ostream& out, std::ostream& errors, const WindowHand& hand,
              const JobProbes& probes = {});

}  // namespace frame
