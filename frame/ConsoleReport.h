// The command line's view of the frame's events: progress as a bar, errors and messages as text.
#pragma once

#include <iosfwd>
#include <string>

#include "frame/FrameEvents.h"

namespace frame {

// "[#########...........]  45%" for a bar of `width` cells; percent is held to 0..100.
std::string ProgressBar(long percent, int width = 30);

class ConsoleReport {
public:
    // Errors go to `errors`, everything else to `out` unless quiet.
    ConsoleReport(std::ostream& out, std::ostream& errors, bool quiet) : out_(out), errors_(errors), quiet_(quiet) {}
    void Show(const FrameEvent& event);
    // A line of the frame's own.
    void Note(const std::string& text);
    void Error(const std::string& text);

private:
    std::ostream& out_;
    std::ostream& errors_;
    bool quiet_;
};

}  // namespace frame
