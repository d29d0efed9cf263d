// What a device method's abort path asks of the device once the method is cancelled: the requests
// that put the device back (leave fixed current mode, end a calibration under way) and the state
// the method may have left the device in when they do not reach it. A stop during a method lets
// these requests, and no other, pass the channel's gate, so the device is not left as the method's
// body put it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"

namespace frame {

class MethodAbort {
public:
    // One request of the abort: its command, what its data must say, and the request it follows
    // (none: it may come first). A body's request of the same command is told apart by its data
    // or by what went before it.
    struct Step {
        unsigned command = 0;
        bool (*dataFits)(const std::vector<std::uint8_t>& data) = nullptr;  // none: any data
        std::optional<unsigned> after;
        const char* does = "";  // "leaving fixed current mode (0 mA)"
    };
    // The state the method's body puts the device in, with the command that puts it there, and who
    // takes the device out of it when the abort could not.
    struct Hold {
        unsigned command = 0;
        const char* state = "";     // "the loop current may still be fixed", followed by the current it was fixed at
        const char* leavesIt = "";  // "the online control's Loop test (transmitter_loop_test) leaves it at its end"
    };

    // The abort of the named method: the requests of the abort methods its body adds to its list.
    // A method whose abort asks the device for nothing has no steps.
    static std::shared_ptr<const MethodAbort> Of(const std::string& method);

    // The longest the abort of any method takes on its own: its waits, and each of its requests
    // with the read of additional status its answer may announce, each within the DTM's own wait
    // for an answer and its retries of a busy device. The window's close and an interrupt serve a
    // cancelled method this long before they take its abort for hung: no shorter time, and no
    // --timeout, would do, since the sensor trim's abort waits ten seconds after its requests.
    static std::chrono::milliseconds LongestServing();

    const std::string& Method() const { return method_; }
    // Whether the request is one of this abort's, after the abort's last admitted command (none
    // yet: nullopt).
    bool Admits(unsigned command, const std::vector<std::uint8_t>& data, std::optional<unsigned> last) const;
    // Whether the request completes the exchange of the abort's request before it (the read of the
    // device's additional status its answer announced) rather than being a request of its own:
    // the request after it is judged by the one before.
    bool Completes(unsigned command) const;
    // The account of the abort from the channel's record of the method's run (its abort's
    // transactions marked), and whether the method ended: a line for each request the abort sent
    // and how the device answered, and a line for the state the device may be left in where the
    // abort did not take it out of it. None for a method whose abort had nothing to do.
    // A request of the abort the device answered the same way again and again (the release of the
    // loop current retried every three seconds) is one line with its count.
    std::vector<std::string> Account(const std::vector<ChannelGate::Transaction>& run, bool ended) const;
    // Only the line for the state the device may be left in; none when the abort took it out of it
    // (or the body never put it there).
    std::vector<std::string> HoldLine(const std::vector<ChannelGate::Transaction>& run, bool ended) const;
    // The state the device may still be in by the record ("the loop current may still be fixed at
    // 4.000 mA"): the body put it there (its request carried out, or without an answer) and no
    // request of the abort took it out of it since. None otherwise.
    std::optional<std::string> StillHeld(const std::vector<ChannelGate::Transaction>& run) const;
    // Whether the body's request that puts the device in the state is on the wire, or the device
    // carried it out, and no request of the abort that takes it out of that has had its answer
    // since: a job that ends now, without the rest of the abort, still waits for both answers.
    bool PutBackDue(const std::vector<ChannelGate::Transaction>& run) const;

private:
    // The record judged for the state: whether the device may be in it, the body's last request
    // that put it there, and the abort's last request that was to take it out of it.
    struct Judged {
        bool held = false;
        const ChannelGate::Transaction* put = nullptr;
        const ChannelGate::Transaction* lastUndo = nullptr;
    };
    Judged Judge(const std::vector<ChannelGate::Transaction>& run) const;
    std::string StateWords(const ChannelGate::Transaction& put) const;

    MethodAbort(std::string method, std::vector<Step> steps, std::optional<Hold> hold, std::chrono::milliseconds waits);
    const Step* StepOf(unsigned command) const;

    std::string method_;
    std::vector<Step> steps_;
    std::optional<Hold> hold_;
    std::chrono::milliseconds waits_;  // the abort's own waits, besides its requests
};

}  // namespace frame
