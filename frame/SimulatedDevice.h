// The simulated device on the frame's HART channel as the command line describes it, for the job
// and the window alike: its address, its device type and the commands it refuses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
// The values a command writes into the device: its request's values, for a command that stores
// what it is sent and that write protection would refuse (a selection the device keeps for its
// next answer writes nothing). Empty for any other command.
std::vector<long> ValuesWritten(unsigned command);
// The one command that writes the value into the device; none when no command does, or several.
std::optional<unsigned> CommandWriting(long parameterId);

}  // namespace frame
