// The simulated device on the frame's HART channel as the command line describes it, for the job
// and the window alike: its address, its device type and the commands it refuses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/CommandLine.h"
#include "sim/QuillonDevice.h"

namespace frame {

// A new device at the --address, of the --device-type, refusing the --device-fault commands.
std::shared_ptr<sim::QuillonDevice> MakeSimulatedDevice(const FrameOptions& options);
// A line for each --device-fault, saying what the device refuses.
std::vector<std::string> DeviceFaultLines(const FrameOptions& options);
// A line for each --device-fault whose command the device never received (`commands`: the
// transactions by command number), so that no one takes it for having been tried.
std::vector<std::string> UnsentFaultLines(const FrameOptions& options,
                                          const std::map<std::uint8_t, unsigned>& commands);

}  // namespace frame
