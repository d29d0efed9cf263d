// The status bar: its place along the parent's bottom, the parts' rectangles, texts, icons and
// tooltip texts, and that it leaves nothing behind.
#include <string>
#include <vector>

#include "platform/ui/StatusBar.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Checks where a status bar puts itself and its parts, and that the parts give back the texts,
// tips and icons they were given. SetUp makes the bar under the fixture's parent, and the tests
// then talk to it only through window messages. SB_SETPARTS comes first in both, since the later
// part numbers refer to the parts it creates. PartRect wraps the rectangle query and records a
// failure when the bar refuses the index.
class StatusBar : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        bar = Make(STATUSCLASSNAMEW, SBARS_TOOLTIPS, RECT{0, 0, 10, 10});
    }
    RECT PartRect(int part)
    {
        // Zeroed first, so a refused query returns an empty rectangle instead of stray values.
        RECT r{};
        EXPECT_TRUE(SendMessageW(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    HWND bar = nullptr;
};

TEST_F(StatusBar, LiesAlongTheParentsBottomWithItsPartsSideBySide)
{
    ASSERT_NE(bar, nullptr);
    RECT r;
    GetWindowRect(bar, &r);
    // The rectangle is mapped from screen to parent coordinates as two points, its top left and
    // bottom right corners.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // The bar was asked for at 10 × 10 but lays itself out: it spans the parent's width of 200 and
    // ends at its bottom, 100.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    int borders[3] = {};
    EXPECT_TRUE(SendMessageW(bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
    EXPECT_EQ(borders[1], 2);
    const int edges[] = {60, 120, -1};
    ASSERT_TRUE(SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    struct Case {
        int part;
        LONG left, right;
    };
    // A part after the first starts 2 pixels past the edge before it: 60 + 2 = 62 and 120 + 2 =
    // 122. The edge given as -1 becomes the bar's right end, 200.
    for (const Case& c : std::vector<Case>{{0, 0, 60}, {1, 62, 120}, {2, 122, 200}}) {
        SCOPED_TRACE(c.part);
        RECT part = PartRect(c.part);
        EXPECT_EQ(part.left, c.left);
        EXPECT_EQ(part.right, c.right);
        EXPECT_EQ(part.top, borders[1]);
    }
    // There is room for four edges, yet the answer is the number of parts, 3.
    int read[4] = {};
    EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(read)), 3);
    EXPECT_EQ(read[1], 120);
    // Parts are numbered from 0, so 3 is already one past the last.
    EXPECT_FALSE(SendMessageW(bar, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&r)));
    EXPECT_FALSE(SendMessageW(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));
    // The array holds three edges, so the bar must refuse this count before it reads that far.
    EXPECT_FALSE(SendMessageW(bar, SB_SETPARTS, 300, reinterpret_cast<LPARAM>(edges)));
}

TEST_F(StatusBar, PartsKeepTheirTextsIconsAndTips)
{
    const int edges[] = {100, -1};
    SendMessageW(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    EXPECT_TRUE(SendMessageW(bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"Online")));
    EXPECT_TRUE(SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Ready")));
    EXPECT_FALSE(SendMessageW(bar, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L"past the end")));
    // The low word is the length without the terminator and the high word the drawing type, so a
    // plain 6 also says that the type is 0.
    EXPECT_EQ(SendMessageW(bar, SB_GETTEXTLENGTHW, 1, 0), 6);
    wchar_t text[32] = {};
    EXPECT_EQ(SendMessageW(bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text)), 6);
    EXPECT_EQ(std::wstring(text), L"Online");
    EXPECT_TRUE(SendMessageW(bar, SB_SETTIPTEXTW, 1, reinterpret_cast<LPARAM>(L"Connected to the device")));
    wchar_t tip[10] = {};
    // The part goes in the low word and the buffer size in the high word. Ten characters hold the
    // nine letters of "Connected" and the terminator.
    SendMessageW(bar, SB_GETTIPTEXTW, MAKEWPARAM(1, 10), reinterpret_cast<LPARAM>(tip));
    EXPECT_EQ(std::wstring(tip), L"Connected");  // cut to the caller's buffer
    // Not a real icon: the test only asks whether the bar hands the same value back.
    auto icon = reinterpret_cast<HICON>(static_cast<UINT_PTR>(0x1234));
    EXPECT_TRUE(SendMessageW(bar, SB_SETICON, 0, reinterpret_cast<LPARAM>(icon)));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(bar, SB_GETICON, 0, 0)), icon);
    // The made-up handle is taken out before messages are pumped, so the bar does not paint with
    // it.
    SendMessageW(bar, SB_SETICON, 0, 0);
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/status-bar.png"));
}

}  // namespace
}  // namespace quillon::test
