/*
 * Holds the queued faults and applies them to transactions. Take picks the faults that act on a
 * command and uses them up. Replaces then tells a fault that needs an answer from Replacement from
 * one that changes an existing answer through Distort. Only Add, Clear and Take change the queue;
 * the other functions work on their arguments alone.
 */
#include "sim/FaultInjector.h"

#include <algorithm>

#include "sim/DeviceCommands.h"

namespace sim {

namespace {
bool IsIdentityCommand(std::uint8_t command) { return command == 0 || command == 11 || command == 21; }

bool EndsTransaction(const Fault& fault)
{
    return fault.kind == FaultKind::NoAnswer || fault.kind == FaultKind::CommunicationError;
}
}  // namespace

void FaultInjector::Add(const Fault& fault)
{
    if (!fault.times || *fault.times > 0) faults_.push_back(fault);
}

bool FaultInjector::Meets(const Fault& fault, std::uint8_t command)
{
    if (fault.command && *fault.command != command) return false;
    // An identity fault skips other commands altogether, so they use up neither its passes nor its
    // times.
    return fault.kind != FaultKind::WrongIdentity || IsIdentityCommand(command);
}

bool FaultInjector::Replaces(const Fault& fault)
{
    switch (fault.kind) {
    // A device that warns has carried the command out: the warning rides on its own answer.
    case FaultKind::ResponseCode: return !rc::IsWarning(fault.code);
    case FaultKind::Busy:
    case FaultKind::NoAnswer:
    case FaultKind::CommunicationError:
    case FaultKind::CommunicationStatus: return true;
    default: return false;
    }
}

std::vector<Fault> FaultInjector::Take(std::uint8_t command)
{
    // Pointers into faults_ hold only while the vector keeps its size, so spent faults are erased
    // at the very end.
    std::vector<Fault*> met;
    Fault* replacing = nullptr;
    for (Fault& fault : faults_) {
        if (!Meets(fault, command)) continue;
        if (fault.passes > 0) {
            // Passes count down even when another fault decides this transaction.
            --fault.passes;
            continue;
        }
        // Only the first replacing fault acts. A second one is not taken, keeps its uses and waits
        // for a later transaction.
        if (!Replaces(fault)) met.push_back(&fault);
        else if (!replacing) replacing = &fault;
    }
    // With no answer left to change, the distorting faults are dropped here before their uses are
    // counted, so they remain queued.
    if (replacing && EndsTransaction(*replacing)) met.clear();
    if (replacing) met.insert(met.begin(), replacing);

    std::vector<Fault> taken;
    for (Fault* fault : met) {
        taken.push_back(*fault);
        if (fault->times) --*fault->times;
    }
    std::erase_if(faults_, [](const Fault& f) { return f.times && *f.times == 0; });
    return taken;
}

Answer FaultInjector::Replacement(const Fault& fault, std::uint8_t command, std::uint8_t deviceStatus)
{
    Answer answer;
    answer.command = command;
    answer.deviceStatus = deviceStatus;
    switch (fault.kind) {
    case FaultKind::NoAnswer: answer.kind = AnswerKind::NoAnswer; break;
    case FaultKind::CommunicationError: answer.kind = AnswerKind::CommunicationError; break;
    case FaultKind::Busy: answer.status = rc::kBusy; break;
    // An error response code and a communication status byte both travel in the first status byte.
    default: answer.status = fault.code; break;
    }
    return answer;
}

void FaultInjector::Distort(const Fault& fault, Answer& answer)
{
    switch (fault.kind) {
    case FaultKind::Delay: answer.delay += fault.delay; break;
    case FaultKind::WrongByteCount: {
        // Signed arithmetic lets the size go below zero before it is clamped: 3 bytes changed by
        // -5 give -2, hence an empty answer. Added bytes are zero.
        auto size = static_cast<long>(answer.data.size()) + fault.byteCountChange;
        answer.data.resize(static_cast<std::size_t>(std::max(0L, size)), 0);
        break;
    }
    case FaultKind::ResponseCode:
        // Only over a success: a command the device refused on its own stays refused.
        if (answer.status == rc::kSuccess) answer.status = fault.code;
        break;
    case FaultKind::WrongCommandNumber: answer.command = fault.answeredCommand; break;
    case FaultKind::WrongIdentity:
        // Bytes 1 and 2 carry the expanded device type, byte 5 the device revision.
        if (answer.data.size() > 5) {
            answer.data[1] = static_cast<std::uint8_t>(fault.deviceType >> 8);
            answer.data[2] = static_cast<std::uint8_t>(fault.deviceType);
            answer.data[5] = fault.deviceRevision;
        }
        break;
    case FaultKind::Garbled: {
        const Bytes& bytes = fault.garbled;
        answer.status = bytes.size() > 0 ? bytes[0] : 0;
        answer.deviceStatus = bytes.size() > 1 ? bytes[1] : 0;
        // The min keeps the start iterator within the buffer when fewer than two bytes were given;
        // the data is then empty.
        answer.data.assign(bytes.begin() + std::min<std::size_t>(bytes.size(), 2), bytes.end());
        break;
    }
    default: break;
    }
}

}  // namespace sim
