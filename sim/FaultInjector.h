// The faults waiting for their transactions, and what each does to an answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/Answer.h"
#include "sim/Fault.h"

namespace sim {

class FaultInjector {
public:
    void Add(const Fault& fault);
    void Clear() { faults_.clear(); }
    std::size_t Pending() const { return faults_.size(); }

    // The faults a transaction of `command` meets, in the order they were added, each with one
    // of its uses taken. At most one of them keeps the command from being carried out, and it
    // comes first; after a lost answer or a failed link nothing else applies.
    std::vector<Fault> Take(std::uint8_t command);

    // Whether the fault stands in for the device's answer instead of changing it.
    static bool Replaces(const Fault& fault);
    // The answer a replacing fault gives; the device status is the device's own.
    static Answer Replacement(const Fault& fault, std::uint8_t command, std::uint8_t deviceStatus);
    // Changes an answer the way a distorting fault does.
    static void Distort(const Fault& fault, Answer& answer);

private:
    static bool Meets(const Fault& fault, std::uint8_t command);

    std::vector<Fault> faults_;
};

}  // namespace sim
