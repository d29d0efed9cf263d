// The process-wide logger written to a file of the tests' own at the most detailed level, so
// that a test can see what the code under test logged.
#pragma once

#include <string>

namespace xmltest {

class LogCapture {
public:
    // Configures the process-wide logger on first use and starts after what is logged so far.
    LogCapture();
    // What was logged since the capture began or since the last call.
    std::string Take();

private:
    std::size_t offset_ = 0;
};

}  // namespace xmltest
