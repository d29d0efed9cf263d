// Every key typed ahead keeps its place in line, and nothing typed while the window waits is lost:
// quillon-frame --gui --wire-time on Xvfb against the simulated device, the keys pressed by xdotool
// as a person presses them. Keys typed as the online control opens, at once or 150 ms apart, with
// Control+A, Escape and F6 among them, act where they would have acted had the window kept pace.
// Keys typed while the DTM prepares the printout go to the print's file dialog once it opens. Each
// run is judged on what the program itself says at its end: the device's record of what the window
// wrote, and the print's outcome.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/XvfbWindow.h"

namespace {

using frametest::FileText;
using frametest::TempFolder;
using frametest::WriteFile;

// The tag NEWTAG in capitals, Shift held through it as a person holds it.
#define NEWTAG "keydown Shift_L key --delay {d} n e w t a g keyup Shift_L"

// What the row types, and when: as the online control opens, or (a print) once it has settled,
// Control+P and, once the DTM says it prepares the printout, the rest. `apartMs` between keys
// (0: all at once).
struct LineRow {
    const char* name;
    // xdotool's commands, one xdotool each part (parts split by ";"); {} stands for the test's
    // folder, {d} for apartMs.
    const char* keys;
    bool print;
    int apartMs;
    // The device's record at the end: the one write the window made ("" for none).
    const char* written;
    // The print's outcome, as the program says it ("" for no print).
    const char* printed;
    // A line the program says once the keys have acted ("" for none).
    const char* told = "";
};
void PrintTo(const LineRow& row, std::ostream* out) { *out << row.name; }

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class WindowTypedLineX : public testing::TestWithParam<LineRow> {
protected:
    void SetUp() override
    {
        if (const std::string why = frametest::WhyNoXvfbWindow(); !why.empty()) GTEST_SKIP() << why;
    }

    // The program on a display of its own: Down opens the offline control, F6 and Down the online
    // one; then the row's keys. The window is closed by SIGTERM (Xvfb has no window manager for
    // Alt+F4) ten seconds after the last key, or after the print's end: a write the keys sent has
    // reached the device by then (the printout's reads of the device take 10 to 25 s).
    std::string Run(const LineRow& row)
    {
        // One xdotool for each part (its type command takes the rest of its line as text).
        std::string keys = "xdotool " + frametest::InFolder(row.keys, folder);
        for (std::size_t at; (at = keys.find("{d}")) != std::string::npos;)
            keys.replace(at, 3, std::to_string(row.apartMs));
        for (std::size_t at; (at = keys.find(';')) != std::string::npos;) keys.replace(at, 1, " && xdotool");
        // A print is asked once the control has settled (its tree's first line read, the device's
        // identity checked); the keys come once the DTM says it prepares the printout.
        const std::string typed = row.print ? "sleep 12 &&\nlines=$(wc -l <\"$out\") &&\nxdotool key ctrl+p &&\n"
                                              "said 'Preparing the documentation' $lines &&\nsleep 0.5 &&\n" +
                                                  keys
                                            : keys;
        const std::string script = frametest::XvfbOnlineStart(folder, QUILLON_FRAME_PATH) + " &&\n" + typed +
                                   (row.print ? " &&\nsaid 'print request of function' &&\necho ended >" +
                                                    folder.File("print.txt") + " &&\nsleep 2"
                                              : " &&\nsleep 10") +
                                   "\nkill -TERM $frame\nwait $frame\necho $? >" + folder.File("exit.txt") + "\n";
        return frametest::RunOnXvfb(folder, script);
    }

    TempFolder folder;
};

// The device's record says what the keys wrote, once, and the print went where the keys typed
// ahead of its file dialog said.
TEST_P(WindowTypedLineX, KeysTypedAheadActInTheOrderTyped)
{
    const LineRow& row = GetParam();
    const std::string output = Run(row);
    ASSERT_EQ(FileText(folder.File("exit.txt")), "1\n") << output << FileText(folder.File("xvfb.txt"));
    const std::string::size_type account = output.find("the window's account:");
    ASSERT_NE(account, std::string::npos) << output;
    const std::string said = output.substr(account);
    if (*row.written) {
        EXPECT_NE(said.find(std::string("\n  the window wrote to the device: ") + row.written + "\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(Count(said, "the window wrote to the device"), 1u) << output;
    } else {
        EXPECT_EQ(Count(said, "the window wrote to the device"), 0u) << output;
    }
    if (*row.told) {
        EXPECT_NE(output.find(row.told), std::string::npos) << output;
    }
    if (*row.printed) {
        // The print ended by the keys, before the window's close (which would cancel a dialog left
        // open).
        EXPECT_EQ(FileText(folder.File("print.txt")), "ended\n") << output;
        EXPECT_EQ(Count(output, "print request of function 3: "), 1u) << output;
        EXPECT_NE(output.find(frametest::InFolder(row.printed, folder)), std::string::npos) << output;
    }
}

const LineRow kLineRows[] = {
    // Control+A chooses the whole of what the kept letters typed, not the field as it was.
    {"ControlAAtOnce",
     "key --delay {d} Down Down Tab keydown Shift_L key --delay {d} n e w keyup Shift_L key --delay {d} ctrl+a " NEWTAG
     " key Return",
     false, 0, "tag = NEWTAG", ""},
    {"ControlAApart",
     "key --delay {d} Down Down Tab keydown Shift_L key --delay {d} n e w keyup Shift_L key --delay {d} ctrl+a " NEWTAG
     " key Return",
     false, 150, "tag = NEWTAG", ""},
    // F6 takes the keyboard to the frame's list, sending the tag first; the Down after it there
    // opens the next function, which ends the online control with its tag sent.
    {"F6AtOnce", "key --delay {d} Down Down Tab " NEWTAG " key --delay {d} F6 Down", false, 0, "tag = NEWTAG", ""},
    {"F6Apart", "key --delay {d} Down Down Tab " NEWTAG " key --delay {d} F6 Down", false, 150, "tag = NEWTAG", ""},
    // A key typed after the one that closed the control goes on where the keyboard is: Up in the
    // frame's list opens the online control again (the third control the window opened).
    {"F6ThenBack", "key --delay {d} Down Down Tab " NEWTAG " key --delay {d} F6 Down Up", false, 0, "tag = NEWTAG", "",
     "OnApplicationClosed gui-QUILLON-1-3-3"},
    // Typed while the DTM prepares the printout: the file dialog takes them once it opens.
    {"PrintFileTypedAhead", "type --delay {d} {}/typed.pdf; key Return", true, 0, "", "was printed to {}/typed.pdf."},
    {"PrintFileTypedAheadApart", "type --delay {d} {}/typed.pdf; sleep 0.15; key Return", true, 150, "",
     "was printed to {}/typed.pdf."},
    {"PrintEscapeTypedAhead", "key Escape", true, 0, "", "was not printed: the print was cancelled."},
};
INSTANTIATE_TEST_SUITE_P(Xvfb, WindowTypedLineX, testing::ValuesIn(kLineRows),
                         [](const testing::TestParamInfo<LineRow>& info) { return std::string(info.param.name); });

}  // namespace
