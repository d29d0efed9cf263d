/*
 * Turns hex text into request bytes, sends them to a simulated device and turns bytes back into
 * evenly spaced text for comparison. Hex ignores spacing and Spaced always writes the same form,
 * so both sides of a comparison can be brought to one shape. Expect builds on Send and checks the
 * kind of answer and its response code, leaving the data to the caller.
 */
#include "tests/sim/SimTestSupport.h"

#include <cctype>
#include <stdexcept>

namespace sim {
void PrintTo(AnswerKind kind, std::ostream* out)
{
    // Indexed by the enumerator's value, so the order must follow that of AnswerKind and a new
    // kind needs an entry.
    static constexpr const char* kNames[] = {"Response", "NoAnswer", "CommunicationError"};
    *out << kNames[static_cast<int>(kind)];
}
}  // namespace sim

namespace simtest {

sim::Bytes Hex(std::string_view text)
{
    sim::Bytes bytes;
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) digits.push_back(c);
    if (digits.size() % 2 != 0) throw std::invalid_argument("odd number of hex digits");
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string Spaced(sim::ByteView bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text.push_back(' ');
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

sim::GasSensor::Profile Constant(double concentration)
{
    return [concentration](std::chrono::milliseconds) { return concentration; };
}

SimDevice::SimDevice() { device.Transact(0, {}); }

sim::Answer SimDevice::Send(std::uint8_t command, std::string_view requestHex)
{
    sim::Bytes request = Hex(requestHex);
    return device.Transact(command, request);
}

sim::Answer SimDevice::Expect(std::uint8_t command, std::string_view requestHex, std::uint8_t code)
{
    sim::Answer answer = Send(command, requestHex);
    EXPECT_EQ(answer.kind, sim::AnswerKind::Response) << "command " << int(command);
    EXPECT_EQ(int(answer.status), int(code)) << "command " << int(command) << " request " << requestHex;
    return answer;
}

}  // namespace simtest
