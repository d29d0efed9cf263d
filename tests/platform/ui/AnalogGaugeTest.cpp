// The analog gauge: the value as shown with its decimals, the properties' answers, the bar over
// the range, and that it leaves nothing behind.
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/AnalogGauge.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

class AnalogGauge : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        gauge = Make(WC_ANALOGGAUGE, 0, RECT{0, 0, 150, 24});
    }
    std::wstring Shown()
    {
        wchar_t text[64] = {};
        GetWindowTextW(gauge, text, 64);
        return text;
    }
    // The message carries the address of the by-value parameter, which stays valid because
    // SendMessageW returns only once the control has handled it.
    LRESULT SetValue(double value) { return SendMessageW(gauge, AGM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value)); }

    HWND gauge = nullptr;
};

struct Step {
    const char* what;
    UINT message;  // 0: AGM_SETVALUE with `value`
    WPARAM wParam;
    double value;
    // For a property message this is the setting being replaced; for a value it is TRUE.
    LRESULT answer;
    const wchar_t* shown;
};

TEST_F(AnalogGauge, ShowsTheValueWithItsDecimalsAndAnswersThePreviousSettings)
{
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(Shown(), L"0");
    // The steps share one gauge, so their order matters. The 12.6 reads 13 without decimals and
    // 12.60 with two, so rounding touches only the text. A request for 99 decimals is held to 15,
    // which the next step gets back as its answer. 7.25 lies exactly between 7.2 and 7.3, and the
    // even digit is expected.
    const std::vector<Step> steps = {
        {"a value without decimals is rounded", 0, 0, 12.6, TRUE, L"13"},
        {"two decimals", AGM_SETPRECISION, 2, 0, 0, L"12.60"},
        {"negative value", 0, 0, -3.14159, TRUE, L"-3.14"},
        {"too many decimals are capped", AGM_SETPRECISION, 99, 0, 2, L"-3.141590000000000"},
        {"back to one decimal", AGM_SETPRECISION, 1, 0, 15, L"-3.1"},
        {"inactive shows dashes", AGM_SETACTIVE, FALSE, 0, TRUE, L"---"},
        {"a value while inactive is kept", 0, 0, 7.25, TRUE, L"---"},
        {"active again", AGM_SETACTIVE, TRUE, 0, FALSE, L"7.2"},
        {"colour answers the green it started with", AGM_SETCOLOR, RGB(255, 0, 0), 0, RGB(0, 255, 0), L"7.2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        LRESULT answer = step.message ? SendMessageW(gauge, step.message, step.wParam, 0) : SetValue(step.value);
        EXPECT_EQ(answer, step.answer);
        EXPECT_EQ(Shown(), step.shown);
    }
    double value = 0;
    EXPECT_TRUE(SendMessageW(gauge, AGM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value)));
    // 7.25 has an exact binary form, so plain equality works, and it shows that the shorter text
    // did not alter the stored value.
    EXPECT_EQ(value, 7.25);
    EXPECT_FALSE(SendMessageW(gauge, AGM_SETVALUE, 0, 0));
    // Equal ends give a range of no width, which must be refused.
    const double reversed[] = {10.0, 10.0};
    EXPECT_FALSE(SendMessageW(gauge, AGM_SETRANGE, 0, reinterpret_cast<LPARAM>(reversed)));
    // NaN makes every ordering comparison false, so a check that only looks for low >= high would
    // let it through.
    const double wrong[] = {0.0, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_FALSE(SendMessageW(gauge, AGM_SETRANGE, 0, reinterpret_cast<LPARAM>(wrong)));
}

TEST_F(AnalogGauge, BarFillsAsTheValueGoesThroughTheRange)
{
    // Zero is 50/100 of the way from -50 to 50, so across 150 pixels the bar should end near x =
    // 75, between the columns 70 and 80 read below.
    const double range[] = {-50.0, 50.0};
    ASSERT_TRUE(SendMessageW(gauge, AGM_SETRANGE, 0, reinterpret_cast<LPARAM>(range)));
    SetValue(0.0);  // the middle of the range
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 150, 24);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(gauge, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(GetPixel(dc, 5, 22), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 70, 22), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 80, 22), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/analog-gauge.png"));
}

}  // namespace
}  // namespace quillon::test
