// The --method device methods, run as the DTM's online control runs them: each page printed with
// the answer given, then whether the method did its work.
#pragma once

#include "frame/JobContext.h"

namespace frame {

// A FrameError for a method the control does not offer, or one that did not do its work.
void RunMethods(JobContext& job, DtmSession& session);

}  // namespace frame
