#include "frame/PutBackWatch.h"

#include <utility>

namespace frame {

PutBackWatch::PutBackWatch(std::shared_ptr<const ChannelGate> gate, std::function<void(const std::string&)> say)
    : gate_(std::move(gate)), say_(std::move(say))
{
}

void PutBackWatch::Look()
{
    if (!gate_) return;
    const Clock::time_point now = Clock::now();
    // How long the transaction on the wire has been there, as far as the looks saw it.
    const std::optional<std::size_t> onTheWire = gate_->LastOnTheWire();
    if (onTheWire != onTheWire_) {
        onTheWire_ = onTheWire;
        onTheWireSince_ = now;
    }
    const auto waited = onTheWire ? std::chrono::duration_cast<std::chrono::milliseconds>(now - onTheWireSince_)
                                  : std::chrono::milliseconds::zero();
    const std::optional<std::string> line = gate_->PutBackWait(waited);
    if (!line) {
        saidAt_.reset();
        return;
    }
    if (saidAt_ && now - *saidAt_ < kEvery) return;
    saidAt_ = now;
    say_(*line);
}

}  // namespace frame
