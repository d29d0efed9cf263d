// What the simulated device on the frame's HART channel holds, reported beside what the DTM shows:
// the device's own values, written as the DTM writes them (texts without their padding, dates as
// dates, whole numbers as integers), each with its unit named.
#pragma once

#include <string>
#include <vector>

#include "sim/DeviceParameters.h"

namespace sim {
class QuillonDevice;
}

namespace frame {

// The device's identity and its live gas reading, as the simulator holds them.
std::vector<std::string> DescribeDevice(sim::QuillonDevice& device, int shortAddress);
// One value as the device holds it; a text decoded as the DTM decodes it (Latin-1 up to the first
// zero byte, its fill bytes 0xFF left out).
std::string DeviceValueText(sim::QuillonDevice& device, const sim::ParameterDefinition& definition);
// The same for a value's bytes as a command carried them on the wire.
std::string WireValueText(const sim::ParameterDefinition& definition, sim::ByteView bytes);
// The name of a HART unit code ("%LEL"), else "unit code N".
std::string UnitName(int code);
// Whether the DTM's text of a value and the device's say the same: texts alike, numbers equal
// within the single precision the device keeps them in.
bool SameValue(const std::string& dtm, const std::string& device);

}  // namespace frame
