// What the simulated device gives back for one request.
#pragma once

#include <chrono>
#include <cstdint>

#include "sim/HartCoding.h"

namespace sim {

enum class AnswerKind {
    Response,            // the device answered (possibly with a communication status, see Answer::status)
    NoAnswer,            // nothing came back: the host's own time-out decides what happens
    CommunicationError,  // the link failed: the host reports a communication error instead of an answer
};

struct Answer {
    AnswerKind kind = AnswerKind::Response;
    std::uint8_t command = 0;  // the command number the answer carries
    // First status byte: the response code, or with bit 7 set the communication status of a
    // request the device received garbled.
    std::uint8_t status = 0;
    std::uint8_t deviceStatus = 0;  // second status byte (bits in sim::status)
    Bytes data;                     // response data bytes after the two status bytes
    // How long the device takes before this answer is on the wire; the caller waits, the
    // device does not.
    std::chrono::milliseconds delay{0};

    bool IsCommunicationStatus() const { return (status & 0x80) != 0; }
};

}  // namespace sim
