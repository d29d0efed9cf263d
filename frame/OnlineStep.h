// The DTM taken online: the frame asks for the connection as the DTM's online control does when
// it opens, and waits until the DTM says it is online.
#pragma once

#include <chrono>
#include <string>

#include "frame/JobContext.h"

namespace frame {

// Serves the frame thread until the DTM reports that it went online, up to the time-out; a DTM
// that does not go online is only noted. DeviceNotConfirmed for a device the DTM refuses.
void WaitUntilOnline(JobContext& job, DtmSession& session);
// The DTM's own words for a device it did not confirm: the stop message it shows the user with
// its refusal, which may reach the frame just after the refusal itself.
std::string StopMessageOf(const FrameEvents& events, const std::wstring& tag, std::chrono::milliseconds timeout);

}  // namespace frame
