// The account's words for a command as the device received and answered it, read from the bytes
// the channel recorded by the device's own layout of the command, never from the DTM's image of
// its parameters (a method assigns them for its pages: the image holds what a page showed last).
// A command that keeps no value of its own (a fixed loop current, a trim, a calibration started or
// ended, a reset) is named by what it asked of the device; one that stores what it is sent, by its
// values.
//
// Here is also the one list of every command the DTM can send the device and what each does
// there: the accounts find the commands that changed the device by it, and a test walks the DTM's
// own command table against it, so that a command the DTM is given later is not left out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"

namespace frame {

// What a command does to the device.
enum class DeviceChange {
    None,    // it reads, or selects what the device answers next
    Stores,  // the device keeps the values its request carries
    Asks,    // it keeps no value of its own: it asks the device to act (fix the loop current, reset)
};

struct DeviceCommand {
    unsigned number = 0;
    DeviceChange change = DeviceChange::None;
};

// Every command the DTM can send, by number.
std::vector<DeviceCommand> DeviceCommands();
// What the command does to the device; None for one the DTM does not send.
DeviceChange ChangeOf(unsigned command);
bool ChangesTheDevice(unsigned command);

// One value of the device as a command carried it.
struct WireValue {
    long id = 0;
    std::string text;
};

// What a command that keeps no value asked of the device by its request's data ("fixing the loop
// current at 4.000 mA", "trimming the loop current at its 4 mA point to the meter reading 44.000
// mA", "starting the zero calibration", "resetting the device"); empty for a command that stores
// what it is sent, and for one outside the list.
std::string AskedOfTheDevice(const ChannelGate::Transaction& sent);
// The loop current a request of command 40, 45 or 46 carried ("4.000 mA"); empty for another.
std::string SentCurrent(const ChannelGate::Transaction& sent);
// What the device did by carrying out such a command that the words of the asking leave open ("the
// device was reset"); empty for most.
std::string CarriedOutWords(unsigned command);
// The device's values the request carried, in its order; none for a request that carries none.
std::vector<WireValue> SentValues(const ChannelGate::Transaction& sent);
// What the device holds from a command it carried out that stores what it is sent, by its own
// answer: the values the answer repeats, and where it repeats none, those it was sent. None for a
// command that keeps no value, and for one the device did not carry out.
std::vector<WireValue> HeldValues(const ChannelGate::Transaction& answered);
// The device's value of the parameter as the last answer of the record that carried it gave it (a
// read's, or a write's echo), by the device's own layout of the answer; none where no answer of a
// command the device carried out carried it.
std::optional<std::string> AnsweredValue(const std::vector<ChannelGate::Transaction>& record, long id);
// "command N answered with response code C", with HART's own words for a code that means the same
// for every command.
std::string AnswerWords(const ChannelGate::Transaction& answered);
// The account's lines with each line that comes again right after itself said once, with how many
// times it came in a row ("... (19 times)"): a request the DTM repeats every few seconds is one
// line, and the lines keep their order.
std::vector<std::string> CountedLines(const std::vector<std::string>& lines);

}  // namespace frame
