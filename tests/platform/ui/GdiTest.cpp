// GDI over the toolkit: fixed text measurement, memory device contexts and DIB sections, blits,
// rotated text, images from files, and handle counts.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// The fixed font's sizes (DejaVu Sans at 11 pixels); widths are the advances rounded up, so that
// a window as wide as its measured text shows it on one line.
constexpr LONG kLineHeight = 13;
constexpr LONG kQuillonWidth = 39;
constexpr LONG kLongWidth = 162;
constexpr LONG kAverageWidth = 6;

// A memory device context over a DIB section of its own, freed with the fixture.
class Canvas : public testing::Test {
protected:
    void SetUp() override
    {
        gdiBefore_ = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        ASSERT_NE(bitmap_, nullptr);
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override
    {
        SelectObject(dc_, previous_);
        EXPECT_TRUE(DeleteObject(bitmap_));
        EXPECT_TRUE(DeleteDC(dc_));
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore_);
    }
    // Pixels of the colour within the rectangle.
    int Count(COLORREF colour, RECT r = {0, 0, kWidth, kHeight})
    {
        int count = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) count += GetPixel(dc_, x, y) == colour;
        return count;
    }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    DWORD gdiBefore_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    DWORD* bits_ = nullptr;
};

TEST_F(Canvas, TextMeasurementIsFixed)
{
    // The dialog font of every template, and the same sizes on every call.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc_, font);
    struct Case {
        const wchar_t* text;
        LONG width;
    };
    const Case cases[] = {{L"Quillon", kQuillonWidth}, {L"Gas concentration 12.5 %LEL", kLongWidth}, {L"", 0}};
    for (const Case& c : cases) {
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32W(dc_, c.text, static_cast<int>(wcslen(c.text)), &size));
        EXPECT_EQ(size.cx, c.width) << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
        EXPECT_EQ(size.cy, kLineHeight);
        RECT r{0, 0, 1000, 0};
        EXPECT_EQ(DrawTextW(dc_, c.text, -1, &r, DT_CALCRECT | DT_SINGLELINE), kLineHeight);
        EXPECT_EQ(r.right, c.width);
    }
    TEXTMETRICW metrics;
    GetTextMetricsW(dc_, &metrics);
    EXPECT_EQ(metrics.tmHeight, kLineHeight);
    EXPECT_EQ(metrics.tmAveCharWidth, kAverageWidth);
    // Word breaks wrap to the rectangle's width: two lines.
    RECT narrow{0, 0, kQuillonWidth + 2, 0};
    EXPECT_EQ(DrawTextW(dc_, L"Quillon Quillon", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 2 * kLineHeight);
    EXPECT_EQ(GetDialogBaseUnits(), static_cast<LONG>(MAKELONG(7, 13)));
    SelectObject(dc_, old);
    DeleteObject(font);
}

TEST_F(Canvas, TheMessageFontIsTheFixedDialogFont)
{
    NONCLIENTMETRICSW metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HGDIOBJ old = SelectObject(dc_, font);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, L"Quillon", 7, &size));
    EXPECT_EQ(size.cx, kQuillonWidth);
    EXPECT_EQ(size.cy, kLineHeight);
    SelectObject(dc_, old);
    DeleteObject(font);
    // Nothing else is answered, nor a record too small for the message font.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 8, &metrics, 0));
    EXPECT_FALSE(SystemParametersInfoW(0x0030, sizeof metrics, &metrics, 0));
}

TEST_F(Canvas, DibSectionBitsAreThePixelsTheDeviceContextDraws)
{
    RECT r{2, 3, 6, 5};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc_, &r, red);
    DeleteObject(red);
    EXPECT_EQ(GetPixel(dc_, 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 6, 3), RGB(255, 255, 255));
    EXPECT_EQ(bits_[3 * kWidth + 2] & 0xFFFFFF, 0xFF0000u);  // BGRX from the top
    EXPECT_EQ(Count(RGB(255, 0, 0)), 8);
    bits_[0] = 0xFF00FF00;
    EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc_, kWidth, 0), CLR_INVALID);
    BITMAP info;
    ASSERT_EQ(GetObjectW(bitmap_, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, kWidth);
    EXPECT_EQ(info.bmHeight, kHeight);
    EXPECT_EQ(info.bmBits, bits_);
}

TEST_F(Canvas, BlitsCopyAndLeaveTheTransparentColourOut)
{
    HDC source = CreateCompatibleDC(dc_);
    HBITMAP sprite = CreateCompatibleBitmap(dc_, 4, 4);
    HGDIOBJ old = SelectObject(source, sprite);
    RECT all{0, 0, 4, 4};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(source, &all, magenta);
    SetPixel(source, 1, 1, RGB(0, 0, 255));
    SetPixel(source, 2, 2, RGB(0, 0, 255));

    ASSERT_TRUE(TransparentBlt(dc_, 10, 10, 4, 4, source, 0, 0, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(Count(RGB(0, 0, 255)), 2);
    EXPECT_EQ(Count(RGB(255, 0, 255)), 0);
    EXPECT_EQ(GetPixel(dc_, 11, 11), RGB(0, 0, 255));

    ASSERT_TRUE(BitBlt(dc_, 20, 20, 4, 4, source, 0, 0, SRCCOPY));
    EXPECT_EQ(Count(RGB(255, 0, 255), RECT{20, 20, 24, 24}), 14);
    // Within one bitmap the source is read before it is written.
    ASSERT_TRUE(BitBlt(dc_, 21, 20, 4, 4, dc_, 20, 20, SRCCOPY));
    EXPECT_EQ(GetPixel(dc_, 22, 21), RGB(0, 0, 255));

    SelectObject(source, old);
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    DeleteObject(magenta);
    DeleteObject(sprite);
    DeleteDC(source);
}

TEST_F(Canvas, RotatedTextRunsUpwards)
{
    HFONT upright = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    HFONT turned = CreateFontW(-11, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    SetBkMode(dc_, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc_, turned);
    ASSERT_TRUE(TextOutW(dc_, 20, 45, L"MMMM", 4));
    // Upwards from (20, 45): the ink is taller than wide.
    LONG left = kWidth, right = 0, top = kHeight, bottom = 0;
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x)
            if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(bottom - top, 2 * (right - left));
    EXPECT_LE(bottom, 45);
    EXPECT_GE(left, 20);
    SelectObject(dc_, old);
    DeleteObject(upright);
    DeleteObject(turned);
}

// A 2 × 2 24-bit BMP: red, green / blue, white (rows from the bottom).
std::string WriteBitmapFile()
{
    const unsigned char bmp[] = {'B', 'M', 70,  0,  0,   0, 0,   0,    0,    0,   54,  0,    0,    0,  // file header
                                 40,  0,   0,   0,  2,   0, 0,   0,    2,    0,   0,   0,    1,    0, 24, 0, 0,
                                 0,   0,   0,   16, 0,   0, 0,   0x13, 0x0B, 0,   0,   0x13, 0x0B, 0, 0,  0, 0,
                                 0,   0,   0,   0,  0,   0, 255, 0,    0,    255, 255, 255,  0,    0,  // bottom row:
                                                                                                       // blue, white
                                                                                                       // (BGR), padding
                                 0,   0,   255, 0,  255, 0, 0,   0};  // top row: red, green
    std::string path = ::testing::TempDir() + "/quillon-ui-test.bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof(bmp));
    return path;
}

TEST_F(Canvas, BitmapsAndIconsFromFilesAreCountedUntilFreed)
{
    std::string path = WriteBitmapFile();
    std::wstring name(path.begin(), path.end());
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);

    auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);
    HDC source = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(source, bitmap);
    EXPECT_EQ(GetPixel(source, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(source, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(source, 0, 1), RGB(0, 0, 255));
    SelectObject(source, old);
    DeleteDC(source);

    auto icon = static_cast<HICON>(LoadImageW(nullptr, name.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 1);
    ASSERT_TRUE(DrawIconEx(dc_, 30, 30, icon, 16, 16, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc_, 31, 31), RGB(255, 0, 0));
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour;
    GetObjectW(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, 16);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    auto copy = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 32, 32, LR_COPYDELETEORG));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(DestroyIcon(icon));  // the copy deleted the original
    EXPECT_TRUE(DestroyIcon(copy));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);

    EXPECT_EQ(LoadImageW(nullptr, L"/nonexistent/quillon.png", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSY), 96);
}

}  // namespace
}  // namespace quillon::test
