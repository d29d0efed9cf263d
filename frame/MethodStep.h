// The --method device methods, run as the DTM's online control runs them: each page printed with
// the answer given, then whether the method did its work.
#pragma once

#include <chrono>

#include "frame/JobContext.h"

namespace frame {

// The time a method's cut-off leaves before the job's time ends: for the cancelled method to end
// (it is cancelled `end + release` before the end) and for the DTM's release (the frame stops
// serving the method `release` before the end).
struct MethodRoom {
    std::chrono::milliseconds end;
    std::chrono::milliseconds release;
};
MethodRoom MethodRoomOf(std::chrono::milliseconds timeout, std::chrono::milliseconds jobTimeout);

// A FrameError for a method the control does not offer, or one that did not do its work.
void RunMethods(JobContext& job, DtmSession& session);

}  // namespace frame
