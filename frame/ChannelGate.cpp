#include "frame/ChannelGate.h"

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
    if (stopped_) return false;
    stopped_ = true;
    why_ = why;
    underWayAtStop_ = !transactions_.empty() && transactions_.back().came == Came::Nothing;
    methodAtStop_ = method_ && !methodTo_;
    return true;
}

void ChannelGate::Seal(const std::string& why)
{
    Stop(why);
    const Locked locked(lock_);
    sealed_ = true;
}

void ChannelGate::MethodRuns(std::shared_ptr<const MethodAbort> abort)
{
    const Locked locked(lock_);
    beforeStart_ = {method_, methodFrom_, methodTo_, lastAbort_, stopped_, methodCancelled_};
    method_ = std::move(abort);
    methodFrom_ = transactions_.size();
    methodTo_.reset();
    methodCancelled_ = false;
    lastAbort_.reset();
    methodStarting_ = true;
}

void ChannelGate::MethodStarted()
{
    const Locked locked(lock_);
    methodStarting_ = false;
}

void ChannelGate::MethodNotStarted()
{
    const Locked locked(lock_);
    if (!methodStarting_) return;
    methodStarting_ = false;
    method_ = std::move(beforeStart_.method);
    methodFrom_ = beforeStart_.from;
    methodTo_ = beforeStart_.to;
    lastAbort_ = beforeStart_.lastAbort;
    methodCancelled_ = beforeStart_.cancelled;
    // A stop while the start was asked for met the method before it, which had ended.
    if (stopped_ && !beforeStart_.stopped) methodAtStop_ = method_ && !methodTo_;
    beforeStart_ = {};
}

bool ChannelGate::MethodStarting() const
{
    const Locked locked(lock_);
    return methodStarting_ && method_ && !methodTo_;
}

void ChannelGate::MethodEnded()
{
    const Locked locked(lock_);
    if (method_ && !methodTo_) methodTo_ = transactions_.size();
}

void ChannelGate::MethodCancelled()
{
    const Locked locked(lock_);
    if (method_ && !methodTo_) methodCancelled_ = true;
}

bool ChannelGate::MethodRunning() const
{
    const Locked locked(lock_);
    return method_ && !methodTo_;
}

bool ChannelGate::PutBackDue() const
{
    const Locked locked(lock_);
    if (!method_ || methodTo_) return false;
    return method_->PutBackDue({transactions_.begin() + static_cast<std::ptrdiff_t>(methodFrom_), transactions_.end()});
}

// The answer comes on the channel's thread, and the record has no event of its own: it is looked at
// between slices.
void ChannelGate::AwaitPutBack(const std::function<bool(std::chrono::milliseconds)>& slice) const
{
    constexpr std::chrono::milliseconds kSlice{20};
    const auto until = std::chrono::steady_clock::now() + MethodAbort::LongestServing();
    while (PutBackDue() && std::chrono::steady_clock::now() < until)
        if (!slice(kSlice)) return;
}

std::vector<std::string> ChannelGate::MethodAccount() const
{
    const Locked locked(lock_);
    if (!MethodAccountedLocked()) return {};
    const std::size_t to = methodTo_.value_or(transactions_.size());
    return method_->Account({transactions_.begin() + static_cast<std::ptrdiff_t>(methodFrom_),
                             transactions_.begin() + static_cast<std::ptrdiff_t>(to)},
                            methodTo_.has_value());
}

bool ChannelGate::NamedByMethodAccount(std::size_t transaction) const
{
    const Locked locked(lock_);
    // The job's account names the method's abort only once the gate is closed (JobAccount).
    return stopped_ && MethodAccountedLocked() && transaction >= methodFrom_ &&
           transaction < methodTo_.value_or(transactions_.size()) && transactions_[transaction].abort;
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
    const bool running = method_ && !methodTo_;
    const bool abort = running && method_->Admits(command, data, lastAbort_);
    if (stopped_ && (!abort || sealed_)) return std::nullopt;
    if (abort && !method_->Completes(command)) lastAbort_ = command;
    if (abort && stopped_) ++abortPassed_;
    transactions_.push_back({command, carriesData, Came::Nothing, 0, abort, data});
    return transactions_.size() - 1;
}

void ChannelGate::Answered(std::size_t transaction, Came came, std::uint8_t code, std::vector<std::uint8_t> data)
{
    const Locked locked(lock_);
    if (transaction >= transactions_.size()) return;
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
    if (mark >= transactions_.size()) return {};
    return {transactions_.begin() + static_cast<std::ptrdiff_t>(mark), transactions_.end()};
}

ChannelGate::Standing ChannelGate::AtStop() const
{
    const Locked locked(lock_);
    return {stopped_, why_, underWayAtStop_, turnedAway_, methodAtStop_ ? method_->Method() : "", abortPassed_};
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
