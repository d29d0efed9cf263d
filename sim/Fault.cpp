/*
 * Builds fault descriptions: each static function sets a kind and the fields that kind uses, and
 * leaves the rest at their defaults, so the fault strikes one transaction of any command. The
 * const modifiers return changed copies, so they chain and the fault they start from stays as it
 * was.
 */
#include "sim/Fault.h"

namespace sim {

Fault Fault::WithResponseCode(std::uint8_t code)
{
    Fault f(FaultKind::ResponseCode);
    f.code = code;
    return f;
}

Fault Fault::WithCommunicationStatus(std::uint8_t statusByte)
{
    Fault f(FaultKind::CommunicationStatus);
    f.code = statusByte;
    return f;
}

Fault Fault::Delayed(std::chrono::milliseconds by)
{
    Fault f(FaultKind::Delay);
    f.delay = by;
    return f;
}

Fault Fault::WrongByteCount(int change)
{
    Fault f(FaultKind::WrongByteCount);
    f.byteCountChange = change;
    return f;
}

Fault Fault::WrongCommandNumber(std::uint8_t answered)
{
    Fault f(FaultKind::WrongCommandNumber);
    f.answeredCommand = answered;
    return f;
}

Fault Fault::WrongIdentity(std::uint16_t deviceType, std::uint8_t deviceRevision)
{
    Fault f(FaultKind::WrongIdentity);
    f.deviceType = deviceType;
    f.deviceRevision = deviceRevision;
    return f;
}

Fault Fault::Garbled(Bytes answer)
{
    Fault f(FaultKind::Garbled);
    f.garbled = std::move(answer);
    return f;
}

// With 2, two transactions go through and every later one fails, because passes runs down while
// times stays empty.
Fault Fault::LinkLostAfter(unsigned transactions) { return CommunicationError().Always().After(transactions); }

Fault Fault::ForCommand(std::uint8_t number) const
{
    Fault f = *this;
    f.command = number;
    return f;
}

Fault Fault::Times(unsigned n) const
{
    Fault f = *this;
    f.times = n;
    return f;
}

Fault Fault::After(unsigned transactions) const
{
    Fault f = *this;
    f.passes = transactions;
    return f;
}

// An empty count means no limit; a count of 0 would keep the fault from being queued.
Fault Fault::Always() const
{
    Fault f = *this;
    f.times.reset();
    return f;
}

}  // namespace sim
