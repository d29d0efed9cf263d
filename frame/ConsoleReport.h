// The command line's view of the frame's events: progress as a bar, errors and messages as text.
#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>

#include "frame/FrameEvents.h"

namespace frame {

// "[#########...........]  45%" for a bar of `width` cells; percent is held to 0..100.
std::string ProgressBar(long percent, int width = 30);
// A DTM's message as one line: its first line, and where it carries a document's parse report
// ("... (Error #: ...", one field a line), the report's reason in place of its fields.
std::string OneLine(const std::string& message);

class ConsoleReport {
public:
    // Errors go to `errors`, everything else to `out` unless quiet.
    // On a terminal a running progress is one bar redrawn in place; otherwise each step of it is
    // a line of its own.
    ConsoleReport(std::ostream& out, std::ostream& errors, bool quiet, bool terminal = false)
        : out_(out), errors_(errors), quiet_(quiet), terminal_(terminal)
    {
    }
    // A DTM's error message while its progress runs stops that progress's bar where it stands.
    void Show(const FrameEvent& event);
    // A line of the frame's own.
    void Note(const std::string& text);
    void Error(const std::string& text);
    // Ends a bar drawn in place, so that the next text starts on a line of its own: before text
    // written past the report, such as a dialog.
    void EndBar();
    // The frame has cancelled what the subject's progress shows: the bar stays where the cancel
    // met it (a cancelled run may still report steps up to 100 as it gives up), and its end is
    // said.
    void Cancelling(const std::wstring& subject);

private:
    // A progress step, shown once: a DTM may report a percentage twice and its end twice.
    void ShowProgress(const FrameEvent& event);
    void DrawBar(long percent, const std::string& title);

    // The progress each subject shows now: its percentage and title.
    struct Running {
        long percent;
        std::string title;
    };
    std::map<std::wstring, Running> running_;
    // Subjects whose progress the frame has cancelled or the DTM reported an error in, until that
    // progress ends: their bars stay where they were.
    std::set<std::wstring> cancelled_;

    std::ostream& out_;
    std::ostream& errors_;
    bool quiet_;
    bool terminal_;
    bool barOpen_ = false;
};

}  // namespace frame
