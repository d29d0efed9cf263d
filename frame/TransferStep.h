// The upload and the download of the DTM's data set, each first cancelled once when asked, and
// the question before a download of values never read from the device.
#pragma once

#include <string>
#include <vector>

#include "frame/FdtDocuments.h"
#include "frame/JobContext.h"

namespace frame {

// The upload or the download; a FrameError with the DTM's words when it fails.
void Transfer(JobContext& job, DtmSession& session, bool upload);
// Before a download of values never read from the device nor given by the user: says which it
// would write and asks; FrameError when the user does not agree (the default).
void ConfirmDownload(JobContext& job, DtmSession& session);
// The offline views' parameters: the values a download writes.
std::vector<ViewParameter> DownloadedValues(JobContext& job, DtmSession& session);
// A value as the download writes it: "name = value unit", on one line.
std::string ValueText(const ViewParameter& value);

}  // namespace frame
