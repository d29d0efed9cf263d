// The frame's window on a display of its own (Xvfb), typed at by xdotool as a person types at it:
// what the runs through the X server's own keyboard share.
#pragma once

#include <string>

#include "tests/frame/TempFolder.h"

namespace frametest {

// Why the window cannot be run on Xvfb here; empty when it can.
std::string WhyNoXvfbWindow();

// A shell script's start: `program` (`environment` before it) with the Quillon libraries registered,
// --gui --wire-time, its output in $out (the folder's out.txt), its process in $frame, and `said
// LINE [N]`, which waits until the output holds LINE after its first N lines (false once the
// program has ended or a minute has gone by); then, once the window has said so, Down opens the
// offline control and F6 Down the online one. The script goes on with " &&".
std::string XvfbOnlineStart(const TempFolder& folder, const std::string& program, const std::string& environment = {});

// Runs the script on a display of its own; the program's output.
std::string RunOnXvfb(const TempFolder& folder, const std::string& script);

}  // namespace frametest
