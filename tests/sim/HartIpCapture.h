// HART frames wrapped as HART-IP pass-through messages and written as a capture file (pcap), as
// if a host at 127.0.0.1 had talked over UDP to a HART-IP device at 127.0.0.2, port 5094. The
// packets exist only in the file: nothing is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/HartCoding.h"

namespace simtest {

class HartIpCapture {
public:
    static constexpr std::uint16_t kHartIpPort = 5094;

    // A request opens a transaction with the next sequence number; its answer carries the same.
    void AddRequest(sim::ByteView frame);
    void AddResponse(sim::ByteView frame);
    std::size_t Packets() const { return packets_.size(); }
    // The HART-IP message of a packet: header and frame.
    std::size_t MessageLength(std::size_t packet) const;
    std::uint16_t SequenceNumber(std::size_t packet) const;

    // std::runtime_error when the file cannot be written.
    void Write(const std::string& path) const;

private:
    void Add(bool fromHost, std::uint8_t messageType, sim::ByteView frame);

    std::vector<sim::Bytes> packets_;  // IPv4 packets
    std::vector<std::size_t> messageLengths_;
    std::vector<std::uint16_t> sequenceNumbers_;
    std::uint16_t sequence_ = 0;
};

}  // namespace simtest
