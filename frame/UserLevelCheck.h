// What the user level lets a job do: the DTM's controls lock every edit, the apply of the offline
// data set and the method buttons for a user who may change nothing, and the frame does what they
// would let the user do, and nothing else.
#pragma once

#include "frame/JobContext.h"

namespace frame {

// A FrameError naming every step of the job the user level does not allow; nothing is done.
void RefuseBeyondUserLevel(JobContext& job);

}  // namespace frame
