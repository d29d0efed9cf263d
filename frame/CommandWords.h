// The account's words for a command as the device received and answered it, read from the bytes
// the channel recorded by the device's own layout of the command, never from the DTM's image of
// its parameters (a method assigns them for its pages: the image holds what a page showed last).
// A command that keeps no value of its own (a fixed loop current, a trim, a calibration started or
// ended) is named by what it asked of the device; one that stores what it is sent, by its values.
#pragma once

#include <string>
#include <vector>

#include "frame/ChannelGate.h"

namespace frame {

// One value of the device as a command carried it.
struct WireValue {
    long id = 0;
    std::string text;
};

// What a command that keeps no value asked of the device by its request's data ("fixing the loop
// current at 4.000 mA", "trimming the loop current at its 4 mA point to the meter reading 44.000
// mA", "starting the zero calibration"); empty for a command that stores what it is sent, and for
// one outside the table.
std::string AskedOfTheDevice(const ChannelGate::Transaction& sent);
// The device's values the request carried, in its order; none for a request that carries none.
std::vector<WireValue> SentValues(const ChannelGate::Transaction& sent);
// What the device holds from a command it carried out that stores what it is sent, by its own
// answer: the values the answer repeats, and where it repeats none, those it was sent. None for a
// command that keeps no value, and for one the device did not carry out.
std::vector<WireValue> HeldValues(const ChannelGate::Transaction& answered);
// "command N answered with response code C", with HART's own words for a code that means the same
// for every command.
std::string AnswerWords(const ChannelGate::Transaction& answered);

}  // namespace frame
