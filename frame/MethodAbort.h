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
    // The abort's request as the account names it, with how the device answered: "method
    // transmitter_loop_test's abort sent command 40 (leaving fixed current mode at 0 mA): command 40
    // answered with response code 0".
    std::string RequestLine(const ChannelGate::Transaction& sent) const;
    // Whether the body's request that puts the device in the state is on the wire, or the device
    // carried it out, and no request of the abort that takes it out of that has had its answer
    // since: a job that ends now, without the rest of the abort, still waits for both answers.
    bool PutBackDue(const std::vector<ChannelGate::Transaction>& run) const;
    // While the abort waits on a device that has not taken its request that puts the device back
    // (refused it, or not answered it yet after `unanswered` and more), what it waits for, from
    // the run's record ("method transmitter_loop_test's abort waits for the device to leave fixed
    // current mode at 0 mA: it refused command 40 3 times (command 40 answered with response code
    // 7)"); none while the abort has met no such wait.
    std::optional<std::string> WaitLine(const std::vector<ChannelGate::Transaction>& run,
                                        std::chrono::milliseconds onTheWire) const;

private:
    MethodAbort(std::string method, std::vector<Step> steps, std::optional<Hold> hold, std::chrono::milliseconds waits);
    const Step* StepOf(unsigned command) const;

    std::string method_;
    std::vector<Step> steps_;
    std::optional<Hold> hold_;
    std::chrono::milliseconds waits_;  // the abort's own waits, besides its requests
};

// A state a request put the device in that no request after it took the device out of, judged on
// the whole record of the wire, whatever the DTM says of its methods' ends: each request that fixes
// the loop current (command 40 at a current) or starts a calibration (182) that the device carried
// out or may have (no answer came), against the requests after it that take the device out of that
// (40 at 0 mA; 183 ending the calibration, or the device's additional status reporting as ended the
// calibration it had reported running) that the device carried out.
struct StateLeft {
    std::size_t put = 0;                 // the request that put the device in it: its place in the record
    std::optional<std::size_t> lastTry;  // the last request after it that was to take it out of it
    const MethodAbort::Hold* hold = nullptr;
};
std::vector<StateLeft> StatesLeft(const std::vector<ChannelGate::Transaction>& record);
// "the loop current may still be fixed at 4.000 mA"
std::string StateWords(const StateLeft& state, const std::vector<ChannelGate::Transaction>& record);
// The account's line on the state: the words, the method whose request put the device in it (empty:
// none ran) and why it is still there (what the last request to take it out of that met, or that the
// abort asked for nothing, or did not reach the device when the method had not `ended`), and who
// takes the device out of it.
std::string StateLine(const StateLeft& state, const std::vector<ChannelGate::Transaction>& record,
                      const std::string& method, bool ended);

}  // namespace frame
