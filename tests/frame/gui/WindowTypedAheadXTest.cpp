// Keys typed while the online control starts, through the X server's own keyboard: quillon-frame
// --gui --wire-time on Xvfb against the simulated device, the keys pressed by xdotool as a person
// presses them, at once or 150 ms apart, from the moment the online control opens. Each run is
// judged on what the program itself says at its end: the device was written the typed tag once,
// and the online control was still open when the window was closed.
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

// How the person types once the online control has opened: how long after it opened the first key
// comes, and how long between the keys that move to the field (Down, Down, Tab) and between those
// of the tag and Enter (none: all at once).
struct TypingRow {
    const char* name;
    const char* first;  // seconds
    int movesApartMs;
    int tagApartMs;
};

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class WindowTypedAheadX : public testing::TestWithParam<std::tuple<TypingRow, int>> {
protected:
    void SetUp() override
    {
        if (const std::string why = frametest::WhyNoXvfbWindow(); !why.empty()) GTEST_SKIP() << why;
    }

    // The program on a display of its own: Down opens the offline control, F6 and Down the online
    // one; once the window has said so, the row's keys. The window is closed by SIGTERM (as its
    // close box closes it: Xvfb has no window manager for Alt+F4) ten seconds after the last key,
    // as the signal stops the channel: the write the Enter sent has reached the device by then,
    // the values it waited for read (some 2 s at the wire's speed) and its own command sent.
    std::string Run(const TypingRow& row)
    {
        // The tag in capitals, Shift held through it as a person holds it.
        const std::string moves = "--delay " + std::to_string(row.movesApartMs);
        const std::string tag = "--delay " + std::to_string(row.tagApartMs);
        const std::string keys =
            "key " + moves + " Down Down Tab keydown Shift_L key " + tag + " n e w t a g keyup Shift_L key Return";
        const std::string script = frametest::XvfbOnlineStart(folder, QUILLON_FRAME_PATH) + " &&\nsleep " + row.first +
                                   " &&\nxdotool " + keys + " &&\nsleep 10\nkill -TERM $frame\nwait $frame\necho $? >" +
                                   folder.File("exit.txt") + "\n";
        return frametest::RunOnXvfb(folder, script);
    }

    TempFolder folder;
};

// Down twice to the basic setup, Tab into its first field (the tag), a new tag and Enter: the device
// is written the new tag, once, and the online control is still open at the window's close (the
// Tab never reached its Close button, nor did the Enter press it).
TEST_P(WindowTypedAheadX, KeysTypedAsTheOnlineControlStartsReachTheViewTheyWereTypedFor)
{
    const std::string output = Run(std::get<0>(GetParam()));
    ASSERT_EQ(FileText(folder.File("exit.txt")), "1\n") << output << FileText(folder.File("xvfb.txt"));
    const std::string::size_type closing = output.find("the window closes on the interrupt");
    ASSERT_NE(closing, std::string::npos) << output;
    EXPECT_EQ(output.substr(0, closing).find("OnApplicationClosed gui-QUILLON-1-3-"), std::string::npos)
        << "the online control closed before the window did\n"
        << output;
    const std::string::size_type account = output.find("the window's account:");
    ASSERT_NE(account, std::string::npos) << output;
    const std::string said = output.substr(account);
    EXPECT_NE(said.find("\n  the window wrote to the device: tag = NEWTAG\n"), std::string::npos) << output;
    EXPECT_EQ(Count(said, "the window wrote to the device"), 1u) << output;
}

const TypingRow kTypingRows[] = {
    {"AllAtOnceAsItOpens", "0", 0, 0},
    {"ApartAsItOpens", "0", 150, 150},
    {"AllAtOnceAMomentLater", "0.3", 0, 0},
    {"ApartFromAMomentLater", "0.3", 150, 150},
    // Into the field at once, the tag at a person's pace: Shift is held while the start's reads end.
    {"TheTagApartAsItOpens", "0", 0, 150},
    {"TheTagApartAMomentLater", "0.3", 0, 150},
};
INSTANTIATE_TEST_SUITE_P(Xvfb, WindowTypedAheadX,
                         testing::Combine(testing::ValuesIn(kTypingRows), testing::Range(0, 2)),
                         [](const testing::TestParamInfo<std::tuple<TypingRow, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
