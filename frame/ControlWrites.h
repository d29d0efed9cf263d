// The single writes the DTM's own controls make while the frame watches (the window's online
// control), each judged by the device's answer as the DTM tells it when the write ends; and where
// the device and the project then differ. A write of the online control reaches the device, not
// the offline data set the project keeps.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "frame/DtmControl.h"
#include "platform/fdt/IDtm.h"

namespace frame {

class ControlWrites {
public:
    // Watches from now on, registered with the DTM under a key of its own: it hears what the DTM
    // tells every control, never a notice meant for the window's control. With the channel's
    // record, a write whose command never went on the wire is said never sent.
    ControlWrites(IDtm* dtm, const std::string& tag, std::shared_ptr<const ChannelGate> wire = nullptr);

    // Where the DTM's notices stand now; after the DTM has let its communication go, AwaitRelease
    // waits (up to the time-out) for its notice of the state it moved to, which it sends after the
    // end of every write it carried out before: none is missing from the account then.
    std::size_t Mark() const { return watch_.NoticeCount(); }
    bool AwaitRelease(std::size_t mark, std::chrono::milliseconds timeout);
    // Lines for the account: what the controls wrote to the device (or tried to, and why not),
    // and each value the device now holds from them that the project does not keep, with how to
    // keep it.
    std::vector<std::string> Lines(const std::string& userLevel);

private:
    IDtm* dtm_;
    std::string tag_;
    DtmControl watch_;
};

}  // namespace frame
