// Every test program runs with failed checks fatal (QUILLON_CHECK), so that a test cannot pass
// over a broken precondition that a frame's user would only find in the log. Linked as an object
// of each program, not through the support library, whose unreferenced members are left out.
#include <cstdlib>

#include "dtm/runtime/logging/Check.h"

namespace {

const bool kChecksFatal = [] { return ::setenv(kFatalChecksVariable, "1", 0) == 0; }();

}  // namespace
