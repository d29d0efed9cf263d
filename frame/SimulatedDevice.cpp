#include "frame/SimulatedDevice.h"

#include "sim/DeviceCommands.h"
#include "sim/DeviceParameters.h"
#include "sim/Fault.h"

namespace frame {

namespace {
std::string Fault(const std::pair<int, int>& fault)
{
    return std::to_string(fault.first) + ":" + std::to_string(fault.second);
}
}  // namespace

std::shared_ptr<sim::QuillonDevice> MakeSimulatedDevice(const FrameOptions& options)
{
    auto device = std::make_shared<sim::QuillonDevice>();
    device->SetNumber(sim::id::polling_address, options.shortAddress);
    if (options.deviceType >= 0) device->SetNumber(sim::id::device_type, options.deviceType);
    for (const auto& [command, code] : options.deviceFaults)
        device->InjectFault(sim::Fault::WithResponseCode(static_cast<std::uint8_t>(code))
                                .ForCommand(static_cast<std::uint8_t>(command))
                                .Always());
    return device;
}

std::vector<std::string> DeviceFaultLines(const FrameOptions& options)
{
    std::vector<std::string> lines;
    for (const auto& [command, code] : options.deviceFaults)
        lines.push_back((sim::rc::IsWarning(static_cast<std::uint8_t>(code))
                             ? "it carries out every request of command " + std::to_string(command) +
                                   " and answers it with the warning "
                             : "it refuses every request of command " + std::to_string(command) +
                                   " with response code ") +
                        std::to_string(code) + " (--device-fault)");
    return lines;
}

std::vector<std::string> UnsentFaultLines(const FrameOptions& options, const std::map<std::uint8_t, unsigned>& commands)
{
    std::vector<std::string> lines;
    for (const auto& fault : options.deviceFaults)
        if (!commands.count(static_cast<std::uint8_t>(fault.first)))
            lines.push_back("--device-fault " + Fault(fault) + " had no effect: the device received no command " +
                            std::to_string(fault.first));
    return lines;
}

}  // namespace frame
