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
const MethodAbort::Hold kCalibration{
    kStartCalibration, "the device may still be in its calibration",
    "the online control's Sensor trim (device_variable_trim) ends it when it is cancelled"};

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
    // The abort's own waits: the loop's three seconds before each try after the device refused its
    // command 40, the calibration's two of five seconds after its command 9.
    std::chrono::milliseconds waits{0};
    if (method == "transmitter_loop_test" || method == "transmitter_dac_trim") {
        steps = {kLeaveFixedCurrent};
        hold = kFixedCurrent;
        waits = std::chrono::milliseconds{3000};
    } else if (method == "device_variable_trim") {
        steps = {{kAbortCalibration, &EndsCalibration, std::nullopt, "ending the calibration"},
                 {kReadDeviceVariables, nullptr, kAbortCalibration, "reading the device variables"}};
        hold = kCalibration;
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

std::string MethodAbort::RequestLine(const ChannelGate::Transaction& sent) const
{
    const Step* step = StepOf(sent.command);
    return "method " + method_ + "'s abort sent command " + std::to_string(sent.command) + " (" +
           (step ? step->does : "") + "): " + Sent(sent);
}

std::optional<std::string> MethodAbort::WaitLine(const std::vector<ChannelGate::Transaction>& run,
                                                 std::chrono::milliseconds onTheWire) const
{
    if (!hold_ || steps_.empty()) return std::nullopt;
    const Step& putBack = steps_.front();
    // The tries of the abort's put-back since the body's last request that put the device in the
    // state: those the device did not carry out, and whether one is on the wire.
    const ChannelGate::Transaction* notTaken = nullptr;
    unsigned tries = 0;
    bool pending = false;
    bool put = false;
    for (const ChannelGate::Transaction& sent : run) {
        if (!sent.abort && sent.command == hold_->command) {
            put = true;
            tries = 0;
            pending = false;
            continue;
        }
        if (!put || !sent.abort || sent.command != putBack.command) continue;
        pending = sent.came == ChannelGate::Came::Nothing;
        if (sent.CarriedOut()) return std::nullopt;
        if (!pending) {
            ++tries;
            notTaken = &sent;
        }
    }
    // A try on the wire is waited for quietly while an answer may still come in the device's time.
    constexpr std::chrono::seconds kQuiet{2};
    const bool silent = pending && onTheWire >= kQuiet;
    if (tries == 0 && !silent) return std::nullopt;
    std::string line = "method " + method_ + "'s abort waits for the device to take command " +
                       std::to_string(putBack.command) + " (" + putBack.does + "): ";
    if (tries > 0)
        line += "it did not take it " + std::string(tries == 1 ? "once" : std::to_string(tries) + " times") +
                " (the last: " + Sent(*notTaken) + ")";
    if (silent)
        line += std::string(tries > 0 ? ", and " : "") + "the try on the wire has had no answer for " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(onTheWire).count()) + " s";
    return line;
}

namespace {

// A state a request puts the device in, and the requests that take it out of it: the loop current
// fixed at a current (command 40 at 0 mA leaves it), a calibration started (command 183 with its
// flag ends it, and so does the device itself, which its additional status then says).
struct StateRule {
    bool (*puts)(const ChannelGate::Transaction& sent);
    bool (*takesOut)(const ChannelGate::Transaction& sent);
    bool endedByTheDevice;  // the device's additional status may say it left the state by itself
    const MethodAbort::Hold* hold;
};

bool FixesTheCurrent(const ChannelGate::Transaction& sent)
{
    const std::optional<float> current = CurrentOf(sent.request);
    return sent.command == kFixLoopCurrent && current && *current != 0.0F;
}

bool ReleasesTheCurrent(const ChannelGate::Transaction& sent)
{
    return sent.command == kFixLoopCurrent && LeavesFixedCurrent(sent.request);
}

bool StartsCalibration(const ChannelGate::Transaction& sent)
{
    return sent.command == kStartCalibration && !sent.request.empty() && sent.request[0] != 0;
}

bool EndsTheCalibration(const ChannelGate::Transaction& sent)
{
    return sent.command == kAbortCalibration && EndsCalibration(sent.request);
}

// The calibration step the device's additional status reports: its third data byte.
std::optional<std::uint8_t> CalibrationStep(const ChannelGate::Transaction& sent)
{
    if (sent.command != kReadAdditionalStatus || !sent.CarriedOut() || sent.response.size() < 3) return std::nullopt;
    return sent.response[2];
}

// The steps of a calibration under way (settling or ready, first or second reading); the others
// (aborted, failed, complete, none) say that none runs.
bool CalibrationRuns(std::uint8_t step) { return step == 0x01 || step == 0x02 || step == 0x04 || step == 0x08; }

// The one state of the rule still held at the record's end, with the request that put the device
// in it and the last request after it that was to take it out of it.
std::optional<StateLeft> JudgeState(const std::vector<ChannelGate::Transaction>& record, const StateRule& rule)
{
    std::optional<StateLeft> state;
    bool reportedRunning = false;
    for (std::size_t at = 0; at < record.size(); ++at) {
        const ChannelGate::Transaction& sent = record[at];
        // A request the device refused changed nothing; one without an answer may have.
        const bool mayHaveActed = sent.came != ChannelGate::Came::Answer || sent.CarriedOut();
        if (rule.puts(sent)) {
            if (mayHaveActed) {
                state = StateLeft{at, std::nullopt, rule.hold};
                reportedRunning = false;
            }
            continue;
        }
        if (!state) continue;
        if (rule.takesOut(sent)) {
            state->lastTry = at;
            if (sent.CarriedOut()) state.reset();
            continue;
        }
        // The device reports the calibration it started running, and later that none runs: it
        // ended it itself (complete, failed or aborted).
        if (!rule.endedByTheDevice) continue;
        if (const std::optional<std::uint8_t> step = CalibrationStep(sent)) {
            if (CalibrationRuns(*step))
                reportedRunning = true;
            else if (reportedRunning)
                state.reset();
        }
    }
    return state;
}

}  // namespace

std::vector<StateLeft> StatesLeft(const std::vector<ChannelGate::Transaction>& record)
{
    const StateRule rules[] = {{&FixesTheCurrent, &ReleasesTheCurrent, false, &kFixedCurrent},
                               {&StartsCalibration, &EndsTheCalibration, true, &kCalibration}};
    std::vector<StateLeft> states;
    for (const StateRule& rule : rules)
        if (std::optional<StateLeft> state = JudgeState(record, rule)) states.push_back(*state);
    std::sort(states.begin(), states.end(), [](const StateLeft& a, const StateLeft& b) { return a.put < b.put; });
    return states;
}

std::string StateWords(const StateLeft& state, const std::vector<ChannelGate::Transaction>& record)
{
    const std::string current = SentCurrent(record.at(state.put));
    return std::string(state.hold->state) + (current.empty() ? "" : " at " + current);
}

std::string StateLine(const StateLeft& state, const std::vector<ChannelGate::Transaction>& record,
                      const std::string& method, bool ended)
{
    const std::string command = "command " + std::to_string(state.hold->command);
    std::string line = StateWords(state, record) + ": ";
    if (state.lastTry) {
        const ChannelGate::Transaction& tried = record.at(*state.lastTry);
        line += (method.empty() ? command + " went to the device outside a device method"
                                : "method " + method + " sent " + command) +
                " and " + (tried.abort ? "its abort" : "the request after it") +
                " did not take it out of that: " + Sent(tried);
    } else if (method.empty()) {
        line += command + " went to the device outside a device method, and nothing took it out of that";
    } else {
        line += "method " + method + " sent " + command + " and its abort " +
                (ended ? "asked the device for nothing" : "did not reach the device before the job ended");
    }
    return line + "; " + state.hold->leavesIt;
}

}  // namespace frame
