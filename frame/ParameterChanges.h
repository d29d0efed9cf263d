// The --set changes of the device's parameters, made as the DTM's own controls make them. Each
// value is set from its text on the offline data set, where the DTM judges it (a parameter the
// device only reports, a value out of range or too long is refused with the DTM's reason), and
// applied. Once a download has run, a change the DTM's online image now holds went with it; any
// other is written through the online control's single write, and one the DTM cannot write (no
// write command of the device takes it, or the device refuses it) is refused, naming the device
// methods its view offers instead.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/fdt/IDtm.h"

namespace frame {

class ParameterChanges {
public:
    using Changes = std::vector<std::pair<std::string, std::string>>;
    // The device parameters' changes of the list (the DTM's tag is none of them), the last of
    // each parameter, in the order first named.
    ParameterChanges(IDtm* dtm, const std::string& tag, const Changes& changes);
    bool Empty() const { return changes_.empty(); }

    // Lines for the user, one per change. A FrameError naming the parameter with the DTM's reason
    // for the first value it refuses, before anything is applied.
    std::vector<std::string> SetOffline();
    // After a download: how each change reached the device, a line each; the refused ones are
    // in Refusals().
    std::vector<std::string> Deliver(std::chrono::milliseconds timeout);
    const std::vector<std::string>& Refusals() const { return refusals_; }

    struct Held {
        std::string name;
        long id = 0;
        std::string value;  // as the DTM's online image holds it
        std::string unit;
        bool refused = false;
    };
    // Each changed parameter as the DTM holds it now.
    std::vector<Held> HeldByDtm();

private:
    struct Change {
        std::string name;
        std::string value;
        long id = 0;
        bool refused = false;
    };
    // Each change's parameter id among the parameters the DTM's controls show.
    void FindParameters();

    IDtm* dtm_;
    std::string tag_;
    std::vector<Change> changes_;
    std::vector<std::string> refusals_;
};

// Lines for the user: every parameter the DTM's online and offline controls show (name, label,
// value and unit in the offline data set, the value the DTM last knew the device to hold where
// that differs, whether --set can change it).
std::vector<std::string> ListDtmParameters(IDtm* dtm, const std::string& tag);
// The device methods the DTM's online control offers.
std::vector<std::string> OfferedMethods(IDtm* dtm, const std::string& tag);

}  // namespace frame
