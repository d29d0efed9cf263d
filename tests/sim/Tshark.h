// Wireshark's command-line decoder, run as a program of its own on capture files: an independent
// reading of what the simulated device puts on the wire.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace simtest {

class Tshark {
public:
    // One packet as the decoder shows it: field name to shown value, for the fields it decoded.
    using Packet = std::map<std::string, std::string>;

    // The program on the PATH; nothing when it is not installed.
    static std::optional<Tshark> Find();

    // Every field of a protocol ("hart_ip") with its type ("FT_UINT8", "FT_FLOAT", ...).
    // std::runtime_error when tshark fails.
    std::map<std::string, std::string> Fields(const std::string& protocol) const;

    // The packets of a capture file with the given fields, UDP port `port` read as `protocol`.
    // Runs without name resolution, so decoding sends nothing anywhere. std::runtime_error when
    // tshark fails.
    std::vector<Packet> Decode(const std::string& capture, const std::string& protocol, int port,
                               const std::vector<std::string>& fields) const;

private:
    explicit Tshark(std::string program) : program_(std::move(program)) {}
    static std::string Run(const std::string& command);

    std::string program_;
};

}  // namespace simtest
