// --list: every value the DTM's views show, read from the device first, with what --set does with
// it, and the device methods the DTM's online control offers.
#pragma once

#include "frame/JobContext.h"

namespace frame {

void ListParameters(JobContext& job, DtmSession& session);

}  // namespace frame
