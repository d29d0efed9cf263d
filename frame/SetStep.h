// --set: the DTM's own tag changed through its parameter document, the device's parameters set
// in the offline data set and brought to the device (with the download, or each by its single
// write), and what the device then holds compared with what the DTM shows.
#pragma once

#include <string>
#include <utility>

#include "frame/JobContext.h"

namespace frame {

// A --set change of the DTM's own tag, which its parameter document carries (no device parameter).
bool IsTagChange(const std::pair<std::string, std::string>& change);

// The --set changes of the DTM's tag through the DTM's parameter document.
void ChangeTag(JobContext& job, DtmSession& session);
// The --set changes of device parameters, set offline through the DTM's parameter access.
void ChangeDevice(JobContext& job, DtmSession& session);
// The changes a download does not carry written on their own, or refused; after the download,
// whether it carried the others.
void DeliverChanges(JobContext& job, DtmSession& session, bool downloaded);
// Each device parameter changed (the last change of each) as the device holds it beside the
// DTM's value; a device that holds another value than the DTM shows fails the job.
void CompareDeviceParameters(JobContext& job);
// A FrameError naming every change the DTM could not bring to the device.
void ThrowRefusals(JobContext& job);

}  // namespace frame
