// What a day shows of the DTM beside the device: its parameter document, the values of its offline
// views, and the device read back after the day's transfers beside what the DTM reads.
#pragma once

#include <string>
#include <vector>

#include "frame/JobContext.h"

namespace frame {

// The DTM's parameter document, line by line.
void ShowParameters(JobContext& job, DtmSession& session, const std::string& heading);
// The parameters the offline control's views show, with values, units and states.
void ShowViewParameters(JobContext& job, DtmSession& session);
// The offline views' parameters with their values, as the DTM's view data gives them; empty for
// a DTM that offers its controls no parameter access.
std::vector<std::string> ViewParameters(JobContext& job, DtmSession& session, const std::string& controlName);
// The simulated device's own state after the download, compared with the changes asked for.
void ReadBack(JobContext& job, DtmSession& session);

}  // namespace frame
