/*
 * Sets up the simulated device from the options and words the lines about its injected faults. It
 * also reads the simulator's command table in both directions: ValuesWritten goes from a command
 * to its values, and CommandWriting runs it over the table to go back. Nothing is kept between
 * calls.
 */
#include "frame/SimulatedDevice.h"

#include <algorithm>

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
    // A negative type means none was given, and the device keeps its own.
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
    // A warning code still lets the command take effect, so it must not be worded as a refusal.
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

std::vector<long> ValuesWritten(unsigned command)
{
    // Without the range check the cast would turn 256 into 0 and answer for another command.
    const sim::CommandEntry* entry = command <= 255 ? sim::FindCommand(static_cast<std::uint8_t>(command)) : nullptr;
    constexpr unsigned kWrites = sim::flag::kStores | sim::flag::kWriteProtected;
    std::vector<long> ids;
    // Both flags must be set; a command with just one of them writes nothing here.
    if (!entry || (entry->flags & kWrites) != kWrites) return ids;
    // Constants and fields with id 0 name no value, and an id the request repeats is listed once.
    for (const sim::Field& field : entry->request)
        if (!field.constant && field.id != 0 && std::find(ids.begin(), ids.end(), field.id) == ids.end())
            ids.push_back(field.id);
    return ids;
}

std::optional<unsigned> CommandWriting(long parameterId)
{
    std::optional<unsigned> writing;
    for (const sim::CommandEntry& entry : sim::DeviceCommands()) {
        const std::vector<long> values = ValuesWritten(entry.number);
        if (std::find(values.begin(), values.end(), parameterId) == values.end()) continue;
        // A second writer makes the answer ambiguous, so the search ends with none instead of
        // favouring the first.
        if (writing) return std::nullopt;
        writing = entry.number;
    }
    return writing;
}

}  // namespace frame
