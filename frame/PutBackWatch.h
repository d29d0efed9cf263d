// Says what a running device method's abort waits for while the device does not take the request
// that puts it back (the release of the loop current refused and asked again every few seconds, or
// a try without an answer): a person at the console sees why the job has not ended, at least every
// few seconds, not only in the account at its end. Looked at from the job's own loop, as often as
// it likes; it reads only the channel's record.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frame/ChannelGate.h"

namespace frame {

class PutBackWatch {
public:
    using Clock = std::chrono::steady_clock;
    // How often the wait is said while it lasts.
    static constexpr std::chrono::seconds kEvery{3};

    PutBackWatch(std::shared_ptr<const ChannelGate> gate, std::function<void(const std::string&)> say);
    // Says the wait when there is one and it was not said within kEvery.
    void Look();

private:
    std::shared_ptr<const ChannelGate> gate_;
    std::function<void(const std::string&)> say_;
    std::optional<std::size_t> onTheWire_;  // the transaction on the wire when last looked
    Clock::time_point onTheWireSince_;
    std::optional<Clock::time_point> saidAt_;
};

}  // namespace frame
