// quillon-frame run as a user runs it, against the real Quillon DTM library and the simulated
// device, in a folder of the test's own: its class registry and project are the folder's.
#pragma once

#include <initializer_list>
#include <string>

#include "tests/frame/TempFolder.h"

namespace frametest {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

std::string FileText(const std::string& path);
// One job with the arguments (after the registry, project and time-out options), run from the
// folder; the environment text goes before the command (of `env`, after an English locale). The DTM library registered is the
// build's unless another is named.
Outcome Frame(const TempFolder& folder, const std::string& arguments, const std::string& environment = "",
              const std::string& library = QUILLON_LIBRARY_PATH);
// Each step appears in the output after the one before it.
void ExpectInOrder(const Outcome& run, std::initializer_list<const char*> steps);

}  // namespace frametest
