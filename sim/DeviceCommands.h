// The HART commands the simulated Quillon answers, as one table: the layout of each request
// and response, whether the command stores what it is sent, raises the configuration-changed
// flag or is refused under write protection, and a handler for what the layout cannot say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "hart/ResponseClass.h"
#include "sim/Answer.h"
#include "sim/DeviceState.h"

namespace sim {

// Response codes the device answers with. Codes 8 to 14 mean different things per command.
namespace rc {
constexpr std::uint8_t kSuccess = quillon::hart::kSuccess, kInvalidSelection = 2, kTooLarge = 3, kTooSmall = 4,
                       kTooFewDataBytes = 5, kWriteProtected = 7, kCommandSpecific9 = 9, kCommandSpecific10 = 10,
                       kCommandSpecific11 = 11, kCommandSpecific12 = 12, kBothRangeValuesOutOfLimits = 13,
                       kSpanTooSmall = 14, kAccessRestricted = quillon::hart::kAccessRestricted,
                       kInvalidDeviceVariable = 17, kInvalidUnits = 18, kInvalidSpan = 29, kBusy = quillon::hart::kBusy,
                       kNotImplemented = quillon::hart::kCommandNotImplemented;
// The device carries a command out exactly when HART's class of the code says so: a warning comes
// with the command carried out and its response data, every other code but success without.
constexpr bool IsWarning(std::uint8_t code) { return quillon::hart::IsWarning(code); }
constexpr bool IsError(std::uint8_t code) { return !quillon::hart::IsCarriedOut(code); }
}  // namespace rc

// One field of a request or response layout: a whole value, a constant byte, or a value in
// the bits of a byte it shares with the masked fields next to it.
struct Field {
    ParameterId id = 0;
    std::uint8_t mask = 0;
    std::optional<std::uint8_t> constant;
    std::uint8_t invalidCode = 0;  // answer to a written value the device refuses; 0: the usual code
};

// One request being answered: what was sent, the values decoded from it, and what the
// handler decided beyond the layout.
struct Exchange {
    std::uint8_t command = 0;
    ByteView request;
    std::vector<std::pair<ParameterId, Bytes>> written;
    std::optional<Bytes> response;  // response data of the handler's own making
    bool silent = false;            // the device keeps quiet (a request meant for another device)
    bool resetAfterAnswer = false;

    const Bytes* Written(ParameterId id) const;
    double WrittenNumber(ParameterId id) const;  // the value must have been written
};

using Handler = std::uint8_t (*)(DeviceState& state, Exchange& exchange);

namespace flag {
constexpr unsigned kStores = 1, kConfiguration = 2, kWriteProtected = 4;
}

struct CommandEntry {
    constexpr CommandEntry(std::uint8_t commandNumber, std::span<const Field> requestLayout,
                           std::span<const Field> responseLayout, unsigned commandFlags = 0,
                           Handler commandHandler = nullptr, std::optional<std::size_t> shortestRequest = {})
        : number(commandNumber),
          request(requestLayout),
          response(responseLayout),
          flags(commandFlags),
          handler(commandHandler),
          minimumRequest(shortestRequest)
    {
    }

    std::uint8_t number;
    std::span<const Field> request;
    std::span<const Field> response;
    unsigned flags;
    Handler handler;
    std::optional<std::size_t> minimumRequest;  // fewer request bytes than the layout that are accepted
};

std::span<const CommandEntry> DeviceCommands();
const CommandEntry* FindCommand(std::uint8_t number);
// Bytes a layout takes.
std::size_t LayoutSize(std::span<const Field> layout);

// Answers one request from the state, as the device would with no fault in the way.
Answer ExecuteCommand(DeviceState& state, std::uint8_t command, ByteView request);

}  // namespace sim
