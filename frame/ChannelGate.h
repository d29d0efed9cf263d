// The one way from the frame to the device, and its record of what went that way: every
// transaction the HART channel put on the wire, in order, with what came back. A stop (a signal,
// the watchdog, the window closing, the frame giving up on a request) closes it for good: the
// transaction on the wire ends as it would, and the channel answers every later request at once
// with a communication error, without a transaction. So "the device was asked for nothing after
// the stop" is a fact of the record, not a hope about the DTM's queue.
//
// Shared by the channel, the job's steps, its account and whoever stops the job, from any thread;
// it lives as long as any of them holds it.
//
// What the device may still hold from a device method (a fixed loop current, a calibration under
// way) is judged on this record alone, for every method's end: the DTM's word of how a method
// ended never overrides it.
//
// A stop while a device method runs keeps one way open: the requests of that method's abort, which
// put the device back as the method leaves it (see MethodAbort), pass until the method has ended or
// the gate is sealed; everything else is turned away.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Synchronization.h"

namespace frame {

class MethodAbort;

class ChannelGate {
public:
    // What came back for a transaction.
    enum class Came {
        Nothing,  // it is on the wire, or its answer reached no one
        Answer,   // the device answered, with a response code
        Broken,   // no answer the DTM could take: the device kept silent, or the link failed
    };
    struct Transaction {
        unsigned command = 0;
        // A command writes a value only with the value in its request; one without data wrote
        // nothing.
        bool carriesData = false;
        Came came = Came::Nothing;
        std::uint8_t code = 0;  // of an answer; bit 7: the device received the request garbled
        bool abort = false;     // one of the running method's abort requests
        std::vector<std::uint8_t> request{};   // the request's data, as the device received it
        std::vector<std::uint8_t> response{};  // an answer's data after its two status bytes, as sent
        // The device answered that it carried the command out (a success, or one of HART's warnings).
        bool CarriedOut() const;
    };

    ChannelGate();
    ~ChannelGate();
    ChannelGate(const ChannelGate&) = delete;
    ChannelGate& operator=(const ChannelGate&) = delete;

    // From any thread: nothing more goes to the device. The first stop's reason stays; true for the
    // call that closed the gate.
    bool Stop(const std::string& why);
    bool Stopped() const;
    std::string Why() const;
    // Nothing passes any more, not even a running method's abort: the job ends now.
    void Seal(const std::string& why);

    // A device method runs from now until MethodEnded, with this abort: a stop meanwhile passes the
    // abort's requests and no other.
    void MethodRuns(std::shared_ptr<const MethodAbort> abort);
    // The DTM said the method ended: how it ended does not change how the gate judges what it left
    // in the device, which the record alone says.
    void MethodEnded();
    bool MethodRunning() const;
    // A method runs whose abort has yet to have the answer to the request that puts the device
    // back (MethodAbort::PutBackDue): the body's request that put the device in its state is on the
    // wire or was carried out, and no request of the abort that takes it out of it has had its
    // answer since.
    bool PutBackDue() const;
    // Waits while PutBackDue, up to the longest an abort takes (against one that hangs): `slice`
    // waits a short while the caller's own way (serving its window, or watching for the job's end)
    // and says whether to go on waiting.
    void AwaitPutBack(const std::function<bool(std::chrono::milliseconds)>& slice) const;
    // MethodRuns is said as the method is being started: the DTM may run it as soon as it takes the
    // start. It took it (MethodStarted), or it never did: the gate is then as it was before
    // MethodRuns, and a stop meanwhile met no method.
    void MethodStarted();
    void MethodNotStarted();
    // Said, and not taken by the DTM yet.
    bool MethodStarting() const;
    // The states the device may still be in by the whole record (StatesLeft), whatever the DTM said
    // of its methods' ends, each as the account's line says it (StateLine): what put the device in
    // it, why it is still there and who takes it out of that. None when every request that put the
    // device in a state was followed by one the device carried out that took it out of it.
    std::vector<std::string> StateLines() const;
    // The same states, each with the method whose request put the device in it ("the loop current
    // may still be fixed at 4.000 mA (method transmitter_loop_test)").
    std::vector<std::string> DeviceLeftChanged() const;
    // While a method runs whose abort waits on a device that has not taken its request that puts
    // the device back, what it waits for (MethodAbort::WaitLine); none otherwise.
    std::optional<std::string> PutBackWait(std::chrono::milliseconds onTheWire) const;
    // The place in the record of the last transaction while it is on the wire without an answer;
    // none otherwise.
    std::optional<std::size_t> LastOnTheWire() const;
    // Each method run the DTM took, in order: its name and its transactions, from `from` up to `to`
    // (none: it runs on).
    struct MethodRecord {
        std::string method;
        std::size_t from = 0;
        std::optional<std::size_t> to;
        std::shared_ptr<const MethodAbort> abort;
    };
    std::vector<MethodRecord> MethodRecords() const;

    // The channel's side. A transaction about to go on the wire: its place in the record, or none
    // when the gate is closed (the request is then turned away).
    std::optional<std::size_t> Pass(unsigned command, bool carriesData);
    std::optional<std::size_t> Pass(unsigned command, const std::vector<std::uint8_t>& data);
    void Answered(std::size_t transaction, Came came, std::uint8_t code = 0, std::vector<std::uint8_t> data = {});
    // A request answered with a communication error because the gate was closed.
    void TurnedAway();

    // The record: how many transactions went on the wire so far, and those from a mark on.
    std::size_t Mark() const;
    std::vector<Transaction> Since(std::size_t mark) const;

    // The stop as the record shows it.
    struct Standing {
        bool stopped = false;
        std::string why;
        bool underWay = false;    // a transaction was on the wire when the gate closed
        unsigned turnedAway = 0;  // requests answered with an error since
        std::string method;       // the method that ran at the stop; empty: none
        unsigned abortPassed = 0;  // of its abort's requests, passed since
    };
    Standing AtStop() const;

private:
    // One method run, from MethodRuns on.
    struct Run {
        std::shared_ptr<const MethodAbort> abort;
        std::size_t from = 0;
        std::optional<std::size_t> to;  // once it ended
        bool starting = true;           // the DTM has not taken the start yet
        bool atStop = false;            // it ran when the gate closed
        std::optional<unsigned> lastAbort;  // the command of its abort's last request
    };

    std::optional<std::size_t> PassLocked(unsigned command, bool carriesData, const std::vector<std::uint8_t>& data);
    Run* RunningLocked();
    const Run* RunningLocked() const;
    std::vector<Transaction> RecordOf(const Run& run) const;
    // The run whose transactions hold the one at this place; none.
    const Run* RunOf(std::size_t transaction) const;

    mutable CRITICAL_SECTION lock_;
    // Guarded by lock_.
    std::vector<Transaction> transactions_;
    bool stopped_ = false;
    std::string why_;
    bool underWayAtStop_ = false;
    unsigned turnedAway_ = 0;
    bool sealed_ = false;
    std::vector<Run> runs_;     // every method run, the last one the running one unless it ended
    unsigned abortPassed_ = 0;  // of the abort's requests after the stop
};

// What the record since a write began says of the write: its command never went on the wire, it
// went and no answer came back for some try (the device may have taken it), or every try was
// answered (the last answer decides). With the write's command known (the DTM names it when the
// write ends) its tries are that command's; without it, every transaction that carried data.
struct WireVerdict {
    enum class Kind { NotSent, Unanswered, Answered };
    Kind kind = Kind::NotSent;
    ChannelGate::Transaction last;  // the last try
    unsigned tries = 0;
};
WireVerdict WriteOnTheWire(const std::vector<ChannelGate::Transaction>& since, std::optional<unsigned> command);

// "command N answered with response code C" for a try that was answered.
std::string AnsweredText(const ChannelGate::Transaction& transaction);
// The same with the words for a code the DTM gave no word on, as no table of its command defines it.
std::string UndefinedAnswerText(const ChannelGate::Transaction& transaction);

}  // namespace frame
