#include "frame/WindowRecord.h"

#include <utility>

#include "frame/CommandWords.h"
#include "frame/ControlWrites.h"
#include "frame/JobAccount.h"
#include "frame/Locked.h"
#include "frame/Text.h"

namespace frame {

namespace {

// Where a write the device did not plainly take leaves its value, in the console's terms: one the
// device refused or the DTM never sent is not held; one without an answer the DTM took may be.
ChangeFate FateOf(DtmControl::WriteAnswer::Outcome outcome)
{
    using Outcome = DtmControl::WriteAnswer::Outcome;
    switch (outcome) {
    case Outcome::Taken: return ChangeFate::Held;
    case Outcome::Refused:
    case Outcome::NotSent: return ChangeFate::Refused;
    case Outcome::Withheld: return ChangeFate::Unsent;
    case Outcome::Unconfirmed:
    case Outcome::Unanswered: break;
    }
    return ChangeFate::Unanswered;
}

// A command of the channel's record outside every device method's run that changed the device and
// is no ended write's: a write whose end the job did not hear. It is named by what the record's
// bytes say it asked or carried: the DTM is not asked.
std::string UnheardLine(const ChannelGate::Transaction& command)
{
    std::string asked = AskedOfTheDevice(command);
    if (asked.empty()) {
        std::vector<std::string> values;
        for (const WireValue& value : SentValues(command))
            values.push_back(DeviceParameterName(value.id) + " = " + value.text);
        asked = Joined(values);
    }
    const std::string what = "what command " + std::to_string(command.command) + " carried" +
                             (asked.empty() ? "" : " (" + asked + ")") + ", a write whose end the job did not hear";
    if (command.came != ChannelGate::Came::Answer)
        return DeviceFateLine(ChangeFate::Unanswered, what, "it brought no answer the DTM could take");
    if (!command.CarriedOut()) return DeviceFateLine(ChangeFate::Refused, what, AnsweredText(command));
    return "the device took " + what + ": " + AnsweredText(command);
}

}  // namespace

std::vector<std::string> EndedWriteLines(const std::vector<EndedWrite>& writes)
{
    using Outcome = DtmControl::WriteAnswer::Outcome;
    std::vector<std::string> written;
    std::vector<std::string> lines;
    for (const EndedWrite& write : writes) {
        const DtmControl::WriteAnswer& answer = write.answer;
        if (answer.outcome == Outcome::Taken) {
            written.push_back(write.name + " = " + write.value + (answer.code == 0 ? "" : " (" + answer.Said() + ")"));
            continue;
        }
        // A value the DTM holds as the device's last answer gave it (read again after a refusal)
        // is the device's, not the one sent; any other it holds is the write's own.
        const bool sent = !write.current || answer.outcome == Outcome::Unconfirmed;
        lines.push_back(DeviceFateLine(
            FateOf(answer.outcome), "the window's write of " + write.name + (sent ? " = " + write.value : ""),
            answer.Said() + (sent ? "" : "; the DTM shows the device's " + write.value + " again")));
    }
    if (!written.empty()) lines.insert(lines.begin(), "the window wrote to the device: " + Joined(written));
    return lines;
}

WindowRecord::WindowRecord(std::shared_ptr<const ChannelGate> wire)
    : wire_(std::move(wire)), wireFrom_(wire_ ? wire_->Mark() : 0)
{
    InitializeCriticalSection(&lock_);
}

WindowRecord::~WindowRecord() { DeleteCriticalSection(&lock_); }

void WindowRecord::Writes(std::vector<EndedWrite> writes)
{
    const Locked locked(lock_);
    writes_ = std::move(writes);
}

void WindowRecord::Applied(std::vector<std::string> values)
{
    const Locked locked(lock_);
    applied_ = std::move(values);
}

void WindowRecord::Discarded(const std::vector<std::string>& values)
{
    const Locked locked(lock_);
    discarded_.insert(discarded_.end(), values.begin(), values.end());
}

std::vector<std::string> WindowRecord::DiscardedLines() const
{
    const Locked locked(lock_);
    return DiscardedLocked();
}

std::vector<std::string> WindowRecord::DiscardedLocked() const
{
    if (discarded_.empty()) return {};
    return {"the offline edits that were not applied were discarded as their control closed: " + Joined(discarded_)};
}

std::vector<std::string> WindowRecord::Lines(bool projectSaved) const
{
    const Locked locked(lock_);
    std::vector<std::string> lines = EndedWriteLines(writes_);
    std::vector<std::pair<long, DtmControl::WriteAnswer>> singles;
    for (const EndedWrite& write : writes_) singles.emplace_back(write.id, write.answer);
    // A device method's command by its method's run; any other is a write whose end the job did
    // not hear.
    std::vector<std::string> sent;
    for (const SentCommand& command : MethodCommands(wire_.get(), wireFrom_, singles))
        sent.push_back(command.run ? SentCommandLine(command, &DeviceParameterName) : UnheardLine(command.sent));
    const std::vector<std::string> counted = CountedLines(sent);
    lines.insert(lines.end(), counted.begin(), counted.end());
    const std::vector<std::string> discarded = DiscardedLocked();
    lines.insert(lines.end(), discarded.begin(), discarded.end());
    if (!projectSaved && !applied_.empty())
        lines.push_back("the offline edits the project does not keep are lost with it: " + Joined(applied_));
    return lines;
}

}  // namespace frame
