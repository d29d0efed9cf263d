// A simulated Quillon on a manual clock, with request and response bytes written as hex text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "sim/QuillonDevice.h"

namespace sim {
// Lets failures name the kind of answer.
void PrintTo(AnswerKind kind, std::ostream* out);
}  // namespace sim

namespace simtest {

// "41 48 00 00" (spaces optional) as bytes.
sim::Bytes Hex(std::string_view text);
// Bytes as "41 48 00 00", so that a failing comparison shows the wire.
std::string Spaced(sim::ByteView bytes);
// Hex text in the spaced form, whatever its spacing.
inline std::string Spaced(std::string_view text) { return Spaced(Hex(text)); }

sim::GasSensor::Profile Constant(double concentration);

// A device with the gas steady at 12.5 %LEL whose power-up answer has been collected, so the
// cold-start bit is gone and every status bit a test sees is its own doing.
class SimDevice : public ::testing::Test {
protected:
    SimDevice();

    sim::Answer Send(std::uint8_t command, std::string_view requestHex = "");
    // Sends and expects the given response code, returning the answer.
    sim::Answer Expect(std::uint8_t command, std::string_view requestHex, std::uint8_t code);

    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::QuillonDevice device{clock, Constant(12.5)};
};

}  // namespace simtest
