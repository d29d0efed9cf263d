// A fault the simulated device can be told to show, for one command or for any, on the next
// n transactions or until the faults are cleared.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "hart/ResponseClass.h"
#include "sim/HartCoding.h"

namespace sim {

enum class FaultKind {
    Busy,                 // response code 32; the command is not carried out
    ResponseCode,         // another response code: an error's command is not carried out, a
                          // warning's is, and its answer carries its data with the code
    NoAnswer,             // nothing comes back; the command is not carried out
    CommunicationError,   // the link fails; the command is not carried out
    CommunicationStatus,  // the device answers with a communication status byte (bit 7 set)
    Delay,                // the answer comes late by `delay`
    WrongByteCount,       // the answer has `byteCountChange` bytes more (or fewer) than it should
    WrongCommandNumber,   // the answer carries `answeredCommand` instead of the command asked
    WrongIdentity,        // commands 0, 11 and 21 report `deviceType` and `deviceRevision`
    Garbled,              // the answer's status bytes and data are `garbled` instead of the device's own
};

struct Fault {
    explicit Fault(FaultKind faultKind = FaultKind::Busy) : kind(faultKind) {}

    FaultKind kind;
    std::optional<std::uint8_t> command;  // only transactions of this command; none: any command
    std::optional<unsigned> times = 1;    // transactions it affects; none: until cleared
    unsigned passes = 0;                  // transactions it meets and lets through before it acts
    std::uint8_t code = quillon::hart::kBusy;  // ResponseCode: the code; CommunicationStatus: the status byte
    std::chrono::milliseconds delay{0};
    int byteCountChange = 0;
    std::uint8_t answeredCommand = 0;
    std::uint16_t deviceType = 0;
    std::uint8_t deviceRevision = 0;
    // Garbled: the first status byte (response code or communication status), the device status
    // and the data, as far as there are bytes; missing status bytes are zero.
    Bytes garbled;

    static Fault Busy() { return Fault(FaultKind::Busy); }
    static Fault WithResponseCode(std::uint8_t code);
    static Fault NoAnswer() { return Fault(FaultKind::NoAnswer); }
    static Fault CommunicationError() { return Fault(FaultKind::CommunicationError); }
    // 0x82: the device received the request with a buffer overflow.
    static Fault WithCommunicationStatus(std::uint8_t statusByte = 0x82);
    static Fault Delayed(std::chrono::milliseconds by);
    static Fault WrongByteCount(int change);
    static Fault WrongCommandNumber(std::uint8_t answered);
    static Fault WrongIdentity(std::uint16_t deviceType, std::uint8_t deviceRevision);
    // Any bytes at all in the answer, as a damaged device or line may give them.
    static Fault Garbled(Bytes answer);
    // The link fails for good after `transactions` more have gone through: a cable pulled in the
    // middle of a run.
    static Fault LinkLostAfter(unsigned transactions);

    Fault ForCommand(std::uint8_t number) const;
    Fault Times(unsigned n) const;
    Fault Always() const;
    Fault After(unsigned transactions) const;
};

}  // namespace sim
