/*
 * Keeps one growing list of transactions under lock_ and judges writes, methods and the stop from
 * it. The channel asks Pass before it sends, which adds an entry and returns its place or refuses,
 * and later reports to Answered with that place. Method runs are ranges of places in the same
 * list: MethodRuns opens one, MethodStarted confirms it or MethodNotStarted drops it, and
 * MethodEnded closes it. The public methods take the lock themselves; PassLocked, RunningLocked,
 * RecordOf and RunOf expect it to be held. WriteOnTheWire works on a copy from Since and needs no
 * lock.
 */
#include "frame/ChannelGate.h"

#include <algorithm>

#include "frame/Locked.h"
#include "frame/MethodAbort.h"
#include "hart/ResponseClass.h"

namespace frame {

bool ChannelGate::Transaction::CarriedOut() const
{
    // A request the device received garbled was not carried out, whatever the rest of the byte.
    return came == Came::Answer && (code & 0x80) == 0 && quillon::hart::IsCarriedOut(code);
}

ChannelGate::ChannelGate() { InitializeCriticalSection(&lock_); }

ChannelGate::~ChannelGate() { DeleteCriticalSection(&lock_); }

bool ChannelGate::Stop(const std::string& why)
{
    const Locked locked(lock_);
    // A later stop must not touch the reason or the marks below, which describe the moment the
    // gate closed.
    if (stopped_) return false;
    stopped_ = true;
    why_ = why;
    // Taken now, because Answered may fill in that last entry as soon as the lock is free.
    underWayAtStop_ = !transactions_.empty() && transactions_.back().came == Came::Nothing;
    if (Run* running = RunningLocked()) running->atStop = true;
    return true;
}

void ChannelGate::Seal(const std::string& why)
{
    // Keeps the reason of an earlier stop. Between the two locks the gate is already stopped, so
    // at most the running method's abort requests still pass.
    Stop(why);
    const Locked locked(lock_);
    sealed_ = true;
}

// Looks at the last run alone: without an end it is the running one. The pointer holds until runs_
// next grows or shrinks, so it must not outlive the lock.
ChannelGate::Run* ChannelGate::RunningLocked() { return runs_.empty() || runs_.back().to ? nullptr : &runs_.back(); }

const ChannelGate::Run* ChannelGate::RunningLocked() const
{
    return runs_.empty() || runs_.back().to ? nullptr : &runs_.back();
}

std::vector<ChannelGate::Transaction> ChannelGate::RecordOf(const Run& run) const
{
    // The end is exclusive, and a running method's range reaches to the newest entry: with from 3
    // and five entries, the copy holds places 3 and 4.
    const std::size_t to = run.to.value_or(transactions_.size());
    return {transactions_.begin() + static_cast<std::ptrdiff_t>(run.from),
            transactions_.begin() + static_cast<std::ptrdiff_t>(to)};
}

const ChannelGate::Run* ChannelGate::RunOf(std::size_t transaction) const
{
    // A run the DTM has not taken yet is passed over, so a transaction recorded meanwhile counts
    // as no method's until MethodStarted.
    for (const Run& run : runs_)
        if (!run.starting && transaction >= run.from && transaction < run.to.value_or(transactions_.size()))
            return &run;
    return nullptr;
}

// The abort must not be null: PassLocked, PutBackDue and the record methods use it without a
// check.
void ChannelGate::MethodRuns(std::shared_ptr<const MethodAbort> abort)
{
    const Locked locked(lock_);
    Run run;
    run.abort = std::move(abort);
    // The next free place: what is already recorded stays outside the run.
    run.from = transactions_.size();
    runs_.push_back(std::move(run));
}

void ChannelGate::MethodStarted()
{
    const Locked locked(lock_);
    if (Run* running = RunningLocked()) running->starting = false;
}

void ChannelGate::MethodNotStarted()
{
    // A stop while the start was asked for met no method: the one before it had ended.
    const Locked locked(lock_);
    // A run already confirmed stays. Dropping the run drops its atStop mark too, so AtStop then
    // names no method.
    if (const Run* running = RunningLocked(); running && running->starting) runs_.pop_back();
}

bool ChannelGate::MethodStarting() const
{
    const Locked locked(lock_);
    const Run* running = RunningLocked();
    return running && running->starting;
}

void ChannelGate::MethodEnded()
{
    const Locked locked(lock_);
    // The run stays in runs_ for the records. A second call finds no running method and leaves the
    // first end as it is.
    if (Run* running = RunningLocked()) running->to = transactions_.size();
}

bool ChannelGate::MethodRunning() const
{
    const Locked locked(lock_);
    return RunningLocked() != nullptr;
}

bool ChannelGate::PutBackDue() const
{
    const Locked locked(lock_);
    const Run* running = RunningLocked();
    return running && running->abort->PutBackDue(RecordOf(*running));
}

// The answer comes on the channel's thread, and the record has no event of its own: it is looked at
// between slices.
void ChannelGate::AwaitPutBack(const std::function<bool(std::chrono::milliseconds)>& slice) const
{
    constexpr std::chrono::milliseconds kSlice{20};
    const auto until = std::chrono::steady_clock::now() + MethodAbort::LongestServing();
    // PutBackDue takes and frees the lock on each pass, so the channel's thread can record the
    // answer while slice waits.
    while (PutBackDue() && std::chrono::steady_clock::now() < until)
        if (!slice(kSlice)) return;
}

std::vector<std::string> ChannelGate::StateLines() const
{
    const Locked locked(lock_);
    std::vector<std::string> lines;
    for (const StateLeft& state : StatesLeft(transactions_)) {
        const Run* run = RunOf(state.put);
        lines.push_back(StateLine(state, transactions_, run ? run->abort->Method() : "", run && run->to));
    }
    return lines;
}

std::vector<std::string> ChannelGate::DeviceLeftChanged() const
{
    const Locked locked(lock_);
    std::vector<std::string> states;
    for (const StateLeft& state : StatesLeft(transactions_)) {
        const Run* run = RunOf(state.put);
        states.push_back(StateWords(state, transactions_) +
                         (run ? " (method " + run->abort->Method() + ")" : " (outside a device method)"));
    }
    return states;
}

std::optional<std::string> ChannelGate::PutBackWait(std::chrono::milliseconds onTheWire) const
{
    const Locked locked(lock_);
    const Run* running = RunningLocked();
    if (!running || running->starting) return std::nullopt;
    return running->abort->WaitLine(RecordOf(*running), onTheWire);
}

std::optional<std::size_t> ChannelGate::LastOnTheWire() const
{
    const Locked locked(lock_);
    if (transactions_.empty() || transactions_.back().came != Came::Nothing) return std::nullopt;
    return transactions_.size() - 1;
}

std::vector<ChannelGate::MethodRecord> ChannelGate::MethodRecords() const
{
    const Locked locked(lock_);
    std::vector<MethodRecord> records;
    for (const Run& run : runs_)
        if (!run.starting) records.push_back({run.abort->Method(), run.from, run.to, run.abort});
    return records;
}

bool ChannelGate::Stopped() const
{
    const Locked locked(lock_);
    return stopped_;
}

std::string ChannelGate::Why() const
{
    const Locked locked(lock_);
    return why_;
}

std::optional<std::size_t> ChannelGate::Pass(unsigned command, bool carriesData)
{
    const Locked locked(lock_);
    // The request's bytes are not known here, so Admits judges the command with empty data and the
    // record keeps none.
    return PassLocked(command, carriesData, {});
}

std::optional<std::size_t> ChannelGate::Pass(unsigned command, const std::vector<std::uint8_t>& data)
{
    const Locked locked(lock_);
    return PassLocked(command, !data.empty(), data);
}

std::optional<std::size_t> ChannelGate::PassLocked(unsigned command, bool carriesData,
                                                   const std::vector<std::uint8_t>& data)
{
    // The check and the entry are one step under the lock a stop takes: every transaction either
    // went on the wire before the stop or never. A running method's abort request is marked as
    // such whenever it comes (the DTM runs the abort after a failed step too); after a stop only
    // it passes, until the method has ended.
    Run* running = RunningLocked();
    // lastAbort tells Admits which command the abort sent before, so a request is judged by how
    // far the abort has come.
    const bool abort = running && running->abort->Admits(command, data, running->lastAbort);
    // sealed_ counts only together with stopped_, which Seal sees to by calling Stop first.
    if (stopped_ && (!abort || sealed_)) return std::nullopt;
    // A command for which Completes holds is not remembered: the next request is still judged
    // against the one before it.
    if (abort && !running->abort->Completes(command)) running->lastAbort = command;
    if (abort && stopped_) ++abortPassed_;
    transactions_.push_back({command, carriesData, Came::Nothing, 0, abort, data});
    // The place stays good as a handle for Answered, because entries are never removed.
    return transactions_.size() - 1;
}

void ChannelGate::Answered(std::size_t transaction, Came came, std::uint8_t code, std::vector<std::uint8_t> data)
{
    const Locked locked(lock_);
    if (transaction >= transactions_.size()) return;
    // A stop does not keep this out: the transaction on the wire when the gate closed still gets
    // its answer into the record.
    transactions_[transaction].came = came;
    transactions_[transaction].code = code;
    transactions_[transaction].response = std::move(data);
}

void ChannelGate::TurnedAway()
{
    const Locked locked(lock_);
    ++turnedAway_;
}

std::size_t ChannelGate::Mark() const
{
    const Locked locked(lock_);
    return transactions_.size();
}

std::vector<ChannelGate::Transaction> ChannelGate::Since(std::size_t mark) const
{
    const Locked locked(lock_);
    // A mark at the end of the record means nothing was sent since; a larger one would start the
    // copy past the end.
    if (mark >= transactions_.size()) return {};
    return {transactions_.begin() + static_cast<std::ptrdiff_t>(mark), transactions_.end()};
}

ChannelGate::Standing ChannelGate::AtStop() const
{
    const Locked locked(lock_);
    // The call that closed the gate marks at most one run, so the first match is the only one.
    const auto atStop = std::find_if(runs_.begin(), runs_.end(), [](const Run& run) { return run.atStop; });
    const std::string method = atStop != runs_.end() ? atStop->abort->Method() : "";
    return {stopped_, why_, underWayAtStop_, turnedAway_, method, abortPassed_};
}

WireVerdict WriteOnTheWire(const std::vector<ChannelGate::Transaction>& since, std::optional<unsigned> command)
{
    WireVerdict verdict;
    bool unanswered = false;
    std::optional<ChannelGate::Transaction> carriedOut;
    for (const ChannelGate::Transaction& transaction : since) {
        if (command ? transaction.command != *command : !transaction.carriesData) continue;
        ++verdict.tries;
        verdict.last = transaction;
        // A try without the device's answer may have been carried out, whatever came of the others.
        if (transaction.came != ChannelGate::Came::Answer) unanswered = true;
        if (transaction.CarriedOut()) carriedOut = transaction;
    }
    // A try the device carried out wrote the value: a later one of the same write without an
    // answer (a download's command sent again) leaves it written.
    if (carriedOut && command) {
        // With the command sent twice, carried out the first time and unanswered the second, the
        // verdict is Answered with two tries, and last is the first try. Without a named command
        // the tries may belong to different writes, so one carried out says nothing of another.
        verdict.last = *carriedOut;
        unanswered = false;
    }
    verdict.kind = verdict.tries == 0 ? WireVerdict::Kind::NotSent
                   : unanswered       ? WireVerdict::Kind::Unanswered
                                      : WireVerdict::Kind::Answered;
    return verdict;
}

std::string AnsweredText(const ChannelGate::Transaction& transaction)
{
    return "command " + std::to_string(transaction.command) + " answered with response code " +
           std::to_string(transaction.code);
}

std::string UndefinedAnswerText(const ChannelGate::Transaction& transaction)
{
    return AnsweredText(transaction) + ": Response code the command does not define";
}

}  // namespace frame
