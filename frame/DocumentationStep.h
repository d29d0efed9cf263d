// --documentation: a function's documentation from the DTM, checked against the FDT schemas and
// written to the --output file.
#pragma once

#include <string>

#include "frame/JobContext.h"

namespace frame {

// The documentation of each function asked for (on a day, else of the first function), checked
// against the FDT schemas.
void Documentation(JobContext& job, DtmSession& session, const std::wstring& functions);

}  // namespace frame
