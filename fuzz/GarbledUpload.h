// The run of the targets that garble what the DTM reads from its channel: a new, configured
// Quillon DTM goes online to the simulated Quillon and uploads its data set while one answer on
// the way is garbled (by the frame's setup, before the run). The connect and the upload end,
// successful or failed; after a failed one the stored data set is the one before it, never part
// of a run; the DTM gives the communication back, and once the answers are sound again
// (`Restore`) it goes online and uploads; it releases.
#pragma once

#include <functional>

#include "fuzz/FuzzFrame.h"

namespace fuzz {

// Transactions of a connect and an upload of the Quillon, rounded up: the garbled one is chosen
// among them.
constexpr unsigned kUploadTransactions = 16;

void RunGarbledUpload(FuzzFrame& fuzzFrame, const std::function<void()>& restore);

}  // namespace fuzz
