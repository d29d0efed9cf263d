// quillon-frame run as a user runs it, against the real Quillon DTM library and the simulated
// device, in a folder of the test's own: its class registry and project are the folder's.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/frame/TempFolder.h"

namespace frametest {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

// A job's output and error output, for the message of an expectation it failed.
inline std::string Said(const Outcome& run) { return "out:\n" + run.out + "errors:\n" + run.errors; }

// One job with the arguments (after the registry, project and time-out options), run from the
// folder; the environment text goes before the command (of `env`, after an English locale). The DTM library registered is the
// build's unless another is named.
Outcome Frame(const TempFolder& folder, const std::string& arguments, const std::string& environment = "",
              const std::string& library = QUILLON_LIBRARY_PATH);
// The shell command of that job, its output and error output into out.txt and errors.txt.
std::string FrameCommand(const TempFolder& folder, const std::string& arguments, const std::string& environment = "",
                         const std::string& library = QUILLON_LIBRARY_PATH);
// A project file's bytes with their last four, the checksum, made right again for the rest.
std::string WithProjectChecksum(std::string project);
// A --set change on a day; a first day has made the project.
struct SetRow {
    const char* name;
    const char* change;
    int exitCode;
    std::vector<const char*> shown;  // in order, in the day's output: how it went and what the device holds
    const char* error;               // in the error output
    // In the project afterwards, as --list shows it beside what the next job's device (a new one,
    // as the simulator starts) holds; none: the project is left as the first day made it.
    const char* listed;
    std::vector<const char*> unsaid = {};  // nowhere in the error output
};

// The row run: the first day, the day with the change, and the project afterwards (as --list
// shows it, or left as the first day made it).
void CheckSetRow(const SetRow& row);
void PrintTo(const SetRow& row, std::ostream* out);

// Each step appears in the output after the one before it.
void ExpectInOrder(const Outcome& run, const std::vector<const char*>& steps);

}  // namespace frametest
