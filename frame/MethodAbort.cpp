#include "frame/MethodAbort.h"

#include <algorithm>

#include "frame/CommandWords.h"
#include "sim/HartCoding.h"

namespace frame {

namespace {

constexpr unsigned kReadDeviceVariables = 9;
constexpr unsigned kReadAdditionalStatus = 48;
constexpr unsigned kFixLoopCurrent = 40;
constexpr unsigned kStartCalibration = 182;
constexpr unsigned kAbortCalibration = 183;

std::optional<float> CurrentOf(const std::vector<std::uint8_t>& data)
{
    if (data.size() < 4) return std::nullopt;
    return sim::DecodeFloat(sim::ByteView(data).first(4));
}

// 0 mA ends fixed current mode: a body fixes the loop at 4 mA or more, never at 0.
bool LeavesFixedCurrent(const std::vector<std::uint8_t>& data) { return CurrentOf(data) == 0.0F; }

// The abort's command carries the flag that ends the calibration.
bool EndsCalibration(const std::vector<std::uint8_t>& data) { return !data.empty() && data.front() != 0; }

const MethodAbort::Step kLeaveFixedCurrent{kFixLoopCurrent, &LeavesFixedCurrent, std::nullopt,
                                           "leaving fixed current mode at 0 mA"};
// The DTM reads the additional status right after an answer that says more is available.
const MethodAbort::Step kReadStatus{kReadAdditionalStatus, nullptr, std::nullopt,
                                    "reading the device's additional status its answer announced"};
const MethodAbort::Hold kFixedCurrent{kFixLoopCurrent, "the loop current may still be fixed",
                                      "the online control's Loop test (transmitter_loop_test) leaves it at its end"};

std::string Sent(const ChannelGate::Transaction& transaction)
{
    switch (transaction.came) {
    case ChannelGate::Came::Answer: return AnsweredText(transaction);
    case ChannelGate::Came::Broken:
        return "command " + std::to_string(transaction.command) + " had no answer (the link to the device broke)";
    case ChannelGate::Came::Nothing: break;
    }
    return "command " + std::to_string(transaction.command) + " was on the wire without an answer when the job ended";
}

// The DTM's own wait for a device's answer, and its retries of a device that answers busy (ten,
// 200 ms apart, each answered at once by a device that is there).
constexpr std::chrono::milliseconds kAnswerWait{10000};
constexpr std::chrono::milliseconds kBusyRetries{2500};

// The methods whose aborts ask the device for something.
constexpr const char* kAbortingMethods[] = {"transmitter_loop_test", "transmitter_dac_trim", "device_variable_trim"};

}  // namespace

std::chrono::milliseconds MethodAbort::LongestServing()
{
    std::chrono::milliseconds longest{0};
    for (const char* method : kAbortingMethods) {
        const std::shared_ptr<const MethodAbort> abort = Of(method);
        // Each request may be followed by the read of the additional status its answer announces.
        const auto requests = static_cast<long>(2 * abort->steps_.size());
        longest = std::max(longest, abort->waits_ + requests * (kAnswerWait + kBusyRetries));
    }
    return longest;
}

MethodAbort::MethodAbort(std::string method, std::vector<Step> steps, std::optional<Hold> hold,
                         std::chrono::milliseconds waits)
    : method_(std::move(method)), steps_(std::move(steps)), hold_(hold), waits_(waits)
{
}

std::shared_ptr<const MethodAbort> MethodAbort::Of(const std::string& method)
{
    // Once a loop test or an output trim has fixed the current, its abort list leaves fixed current
    // mode; a sensor trim's ends each calibration it started and reads the device variables.
    std::vector<Step> steps;
    std::optional<Hold> hold;
    // The abort's own waits: the loop's three seconds before its command 40, the calibration's two
    // of five seconds after its command 9.
    std::chrono::milliseconds waits{0};
    if (method == "transmitter_loop_test" || method == "transmitter_dac_trim") {
        steps = {kLeaveFixedCurrent};
        hold = kFixedCurrent;
        waits = std::chrono::milliseconds{3000};
    } else if (method == "device_variable_trim") {
        steps = {{kAbortCalibration, &EndsCalibration, std::nullopt, "ending the calibration"},
                 {kReadDeviceVariables, nullptr, kAbortCalibration, "reading the device variables"}};
        hold = Hold{kStartCalibration, "the device may still be in its calibration",
                    "the online control's Sensor trim (device_variable_trim) ends it when it is cancelled"};
        waits = std::chrono::milliseconds{10000};
    }
    return std::shared_ptr<const MethodAbort>(new MethodAbort(method, std::move(steps), hold, waits));
}

const MethodAbort::Step* MethodAbort::StepOf(unsigned command) const
{
    if (Completes(command)) return &kReadStatus;
    const auto found = std::find_if(steps_.begin(), steps_.end(), [&](const Step& s) { return s.command == command; });
    return found == steps_.end() ? nullptr : &*found;
}

bool MethodAbort::Completes(unsigned command) const { return command == kReadAdditionalStatus && !steps_.empty(); }

bool MethodAbort::Admits(unsigned command, const std::vector<std::uint8_t>& data, std::optional<unsigned> last) const
{
    if (Completes(command)) return last.has_value();
    const Step* step = StepOf(command);
    if (!step || (step->dataFits && !step->dataFits(data))) return false;
    // A request that follows another of the abort's passes only right after it: the same command
    // from the body, sent before the abort began, does not.
    return !step->after || last == step->after;
}

bool MethodAbort::PutBackDue(const std::vector<ChannelGate::Transaction>& run) const
{
    if (!hold_ || steps_.empty()) return false;
    // A state the device confirmed, or one whose request is still on the wire: its answer decides
    // whether the DTM's abort takes the device out of it, and that answer is waited for too.
    bool due = false;
    for (const ChannelGate::Transaction& sent : run) {
        if (!sent.abort && sent.command == hold_->command &&
            (sent.came == ChannelGate::Came::Nothing || sent.CarriedOut()))
            due = true;
        if (sent.abort && sent.command == steps_.front().command && sent.came != ChannelGate::Came::Nothing)
            due = false;
    }
    return due;
}

MethodAbort::Judged MethodAbort::Judge(const std::vector<ChannelGate::Transaction>& run) const
{
    // The body puts the device in the state unless the device refuses its command; the abort's
    // first step takes it out only where the device carries it out.
    Judged judged;
    if (!hold_) return judged;
    const unsigned undo = steps_.empty() ? 0 : steps_.front().command;
    for (const ChannelGate::Transaction& sent : run) {
        if (!sent.abort) {
            if (sent.command == hold_->command && (sent.came != ChannelGate::Came::Answer || sent.CarriedOut())) {
                judged.held = true;
                judged.put = &sent;
            }
            continue;
        }
        if (sent.command != undo) continue;
        judged.lastUndo = &sent;
        if (sent.CarriedOut()) judged.held = false;
    }
    return judged;
}

std::string MethodAbort::StateWords(const ChannelGate::Transaction& put) const
{
    const std::string current = SentCurrent(put);
    return std::string(hold_->state) + (current.empty() ? "" : " at " + current);
}

std::optional<std::string> MethodAbort::StillHeld(const std::vector<ChannelGate::Transaction>& run) const
{
    const Judged judged = Judge(run);
    if (!judged.held) return std::nullopt;
    return StateWords(*judged.put);
}

std::vector<std::string> MethodAbort::HoldLine(const std::vector<ChannelGate::Transaction>& run, bool ended) const
{
    const Judged judged = Judge(run);
    if (!judged.held) return {};
    const std::string why = judged.lastUndo ? "did not take it out of that: " + Sent(*judged.lastUndo)
                            : ended         ? "asked the device for nothing"
                                            : "did not reach the device before the job ended";
    return {StateWords(*judged.put) + ": method " + method_ + " sent command " + std::to_string(hold_->command) +
            " and its abort " + why + "; " + hold_->leavesIt};
}

std::vector<std::string> MethodAbort::Account(const std::vector<ChannelGate::Transaction>& run, bool ended) const
{
    std::vector<std::string> lines;
    for (const ChannelGate::Transaction& sent : run) {
        if (!sent.abort) continue;
        const Step* step = StepOf(sent.command);
        lines.push_back("method " + method_ + "'s abort sent command " + std::to_string(sent.command) + " (" +
                        (step ? step->does : "") + "): " + Sent(sent));
    }
    lines = CountedLines(lines);
    const std::vector<std::string> hold = HoldLine(run, ended);
    lines.insert(lines.end(), hold.begin(), hold.end());
    return lines;
}

}  // namespace frame
