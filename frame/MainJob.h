// The main job of quillon-frame: a DTM taken through its life against the simulated Quillon,
// saved into a project and loaded back from it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

#include "frame/CommandLine.h"
#include "frame/HartChannel.h"

namespace sim {
class QuillonDevice;
}

namespace frame {

// What a build of the frame for the tests adds to a job, so that a test, not the machine's timing,
// decides when things happen; the installed program adds nothing.
struct JobProbes {
    // Called with each answer before the DTM hears it (HartChannel::Settings::holdAnswer).
    std::function<void(unsigned command, const ChannelGate& gate)> holdAnswer;
    // Called with each command and its request's data as it goes on the wire
    // (HartChannel::Settings::transacting).
    std::function<void(unsigned command, const std::vector<std::uint8_t>& data)> transacting;
    // Called just before the project file is put in place.
    std::function<void()> holdSave;
    // Called once the job's account is said and its exit code decided, its watchdog still watching.
    std::function<void()> holdEnd;
    // Called as a device method's start is about to be asked for: the gate knows the method, the
    // DTM has not taken its start.
    std::function<void(const ChannelGate& gate)> holdMethodStart;
    // Called with the simulated device before the job reaches it: a fault the command line cannot
    // give (one that meets only a later request of a command).
    std::function<void(sim::QuillonDevice& device)> device;
};

// Runs the job; the exit code: 0 done, 1 a step failed or the job was interrupted (the reason went
// to `errors`).
int RunMainJob(const FrameOptions& options, std::ostream& out, std::ostream& errors, std::istream& in,
               const JobProbes& probes = {});

}  // namespace frame
