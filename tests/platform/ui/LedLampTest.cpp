// The LED lamp: its properties answer as set, it draws lit or dark in its colour, and it leaves
// nothing behind.
#include <vector>

#include "platform/ui/LedLamp.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

class LedLamp : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        lamp = Make(WC_LEDLAMP, 0, RECT{4, 4, 24, 24});
    }
    // The colour at the lamp's centre as it draws itself.
    COLORREF Centre()
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 20, 20);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(lamp, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        COLORREF centre = GetPixel(dc, 10, 10);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return centre;
    }

    HWND lamp = nullptr;
};

struct Step {
    const char* what;
    UINT message;
    WPARAM value;
    LRESULT previous;
    COLORREF centre;  // what the lamp shows afterwards
};

TEST_F(LedLamp, PropertiesAnswerThePreviousValueAndTheLampShowsThem)
{
    ASSERT_NE(lamp, nullptr);
    const std::vector<Step> steps = {
        {"starts dark green", LLM_SETFRAMED, TRUE, FALSE, RGB(0, 85, 0)},
        {"lit", LLM_SETON, TRUE, FALSE, RGB(0, 255, 0)},
        {"any non-zero lights it", LLM_SETON, static_cast<WPARAM>(-1), TRUE, RGB(0, 255, 0)},
        {"red while lit", LLM_SETCOLOR, RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0)},
        {"dark red", LLM_SETON, FALSE, TRUE, RGB(85, 0, 0)},
        {"orange while dark", LLM_SETCOLOR, 0x0080FF, RGB(255, 0, 0), RGB(85, 42, 0)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(SendMessageW(lamp, step.message, step.value, 0), step.previous);
        EXPECT_EQ(Centre(), step.centre);
    }
    EXPECT_EQ(SendMessageW(lamp, LLM_GETCOLOR, 0, 0), 0x0080FF);
    EXPECT_EQ(SendMessageW(lamp, LLM_GETON, 0, 0), FALSE);
    EXPECT_EQ(SendMessageW(lamp, LLM_GETFRAMED, 0, 0), TRUE);
}

// The lamp is round on whatever it stands on: beside the disc its parent shows, not a square.
TEST_F(LedLamp, ShownLampIsRoundOnItsParentAndGoesWithIt)
{
    SendMessageW(lamp, LLM_SETON, TRUE, 0);
    PumpPending();
    const Pixels shown = ShownPixels(parent, QUILLON_UI_PICTURE_DIR "/led-lamp.png");
    ASSERT_EQ(shown.width, 200);
    EXPECT_EQ(shown.At(14, 14), RGB(0, 255, 0));
    for (const POINT corner : {POINT{4, 4}, POINT{23, 4}, POINT{4, 23}, POINT{23, 23}})
        EXPECT_EQ(shown.At(corner.x, corner.y), shown.At(100, 50)) << corner.x << "," << corner.y;
}

}  // namespace
}  // namespace quillon::test
