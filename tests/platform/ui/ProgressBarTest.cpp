// The progress bar: the answers to the messages that set and read its range, position and step,
// and that it leaves nothing behind.
#include <string>
#include <vector>

#include "platform/ui/ProgressBar.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

class ProgressBar : public CountedControls {
protected:
    // Hides the base Make and calls it with the class and rectangle fixed, so a test chooses only
    // the style.
    HWND Make(DWORD style) { return CountedControls::Make(PROGRESS_CLASSW, style, RECT{10, 10, 160, 30}); }
};

struct Step {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;  // what the message returns
    LRESULT pos;     // PBM_GETPOS afterwards
};

TEST_F(ProgressBar, MessagesAnswerWithThePreviousValuesAndKeepThePositionInRange)
{
    HWND bar = Make(PBS_SMOOTH);
    ASSERT_NE(bar, nullptr);
    // The rows share one bar and each starts from what the row before it left, so their order
    // matters. The set messages answer with the old value, a 16-bit range as low word and high
    // word. A set position is held to the limits, but a step past the end wraps: in 10 to 20, 18
    // plus 4 is 22, and the 2 beyond the end count on from 10 to give 12.
    const std::vector<Step> steps = {
        {"default range high", PBM_GETRANGE, FALSE, 0, 100, 0},
        {"default range low", PBM_GETRANGE, TRUE, 0, 0, 0},
        {"set position", PBM_SETPOS, 40, 0, 0, 40},
        {"default step", PBM_STEPIT, 0, 0, 40, 50},
        {"delta", PBM_DELTAPOS, 5, 0, 50, 55},
        {"beyond the end is the end", PBM_SETPOS, 500, 0, 55, 100},
        {"before the start is the start", PBM_SETPOS, static_cast<WPARAM>(-3), 0, 100, 0},
        {"16-bit range answers the old one", PBM_SETRANGE, 0, MAKELPARAM(10, 20), MAKELONG(0, 100), 10},
        {"new step answers the old", PBM_SETSTEP, 4, 0, 10, 10},
        {"step", PBM_STEPIT, 0, 0, 10, 14},
        {"step", PBM_STEPIT, 0, 0, 14, 18},
        {"stepping past the end starts over", PBM_STEPIT, 0, 0, 18, 12},
        {"32-bit range", PBM_SETRANGE32, 0, 1000, MAKELONG(10, 20), 12},
        {"32-bit high", PBM_GETRANGE, FALSE, 0, 1000, 12},
        {"position in the wide range", PBM_SETPOS, 900, 0, 12, 900},
        {"narrowing the range moves the position", PBM_SETRANGE32, 0, 50, MAKELONG(0, 1000), 50},
    };
    // The answer is checked before PBM_GETPOS is sent, so pos is the state after the row's
    // message. The trace names the row in a failure.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(SendMessageW(bar, step.message, step.wParam, step.lParam), step.answer);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), step.pos);
    }
    PBRANGE range{};
    // Given a PBRANGE, the message fills in both limits at once, here those of the last row.
    SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 50);
}

TEST_F(ProgressBar, VerticalBarIsShownAndGoesWithItsWidget)
{
    HWND bar = Make(PBS_VERTICAL);
    ASSERT_NE(bar, nullptr);
    // 30 lies within the default range of 0 to 100, so the saved picture shows a partly filled
    // bar.
    SendMessageW(bar, PBM_SETPOS, 30, 0);
    PumpPending();
    EXPECT_GT(ui::WidgetCount(), widgets);
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/progress-bar.png"));
    DestroyWindow(bar);
    EXPECT_FALSE(IsWindow(bar));
}

}  // namespace
}  // namespace quillon::test
