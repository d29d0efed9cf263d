// GDI over the toolkit: fixed text measurement, memory device contexts and DIB sections, blits,
// rotated text, images from files, the ways a DIB section is shown, and handle counts.
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ImageList.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// The fixed font's sizes (DejaVu Sans at 11 pixels); widths are the advances rounded up, so that
// a window as wide as its measured text shows it on one line.
constexpr LONG kLineHeight = 13;
// Width of "Quillon", measured both with the dialog font and with the system's message font, which
// must agree.
constexpr LONG kQuillonWidth = 39;
constexpr LONG kLongWidth = 162;
// Not the horizontal dialog base unit, which the measurement test expects to be 7.
constexpr LONG kAverageWidth = 6;

// A memory device context over a DIB section of its own, freed with the fixture.
class Canvas : public testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the first object is made, so that TearDown can ask for the same figure once
        // everything is freed.
        gdiBefore_ = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biWidth = kWidth;
        // A negative height puts the top row first in memory, so pixel (x, y) is bits_[y * kWidth
        // + x].
        info.bmiHeader.biHeight = -kHeight;
        // The memory behind bits_ belongs to the bitmap: it goes with DeleteObject and is not
        // freed by itself.
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        ASSERT_NE(bitmap_, nullptr);
        // The former bitmap is kept because a bitmap has to be out of its device context before it
        // is deleted.
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, kWidth, kHeight};
        // White paper lets a test count a colour from zero and find ink as whatever is not white.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // Undoes SetUp in reverse order and then compares the handle count. The count covers the whole
    // process, so a font, brush or bitmap that a test fails to delete makes that same test fail
    // here.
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
        // A match adds 1. The right and bottom edges are left out, as in FillRect, so {20, 20, 24,
        // 24} covers 16 pixels.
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
    // The empty text has no width but still the height of a full line.
    const Case cases[] = {{L"Quillon", kQuillonWidth}, {L"Gas concentration 12.5 %LEL", kLongWidth}, {L"", 0}};
    for (const Case& c : cases) {
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32W(dc_, c.text, static_cast<int>(wcslen(c.text)), &size));
        EXPECT_EQ(size.cx, c.width) << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
        EXPECT_EQ(size.cy, kLineHeight);
        // DT_CALCRECT draws nothing and writes the measured size into the rectangle, so r.right
        // turns from 1000 into the width of the text.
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
    // The rectangle is 39 + 2 = 41 wide, enough for one word but not for two, so the height is 2 *
    // 13 = 26.
    EXPECT_EQ(DrawTextW(dc_, L"Quillon Quillon", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 2 * kLineHeight);
    // The low word is the horizontal unit and the high word the vertical one. The call takes no
    // device context, so the font selected above has no part in it.
    EXPECT_EQ(GetDialogBaseUnits(), static_cast<LONG>(MAKELONG(7, 13)));
    SelectObject(dc_, old);
    DeleteObject(font);
}

TEST_F(Canvas, TheMessageFontIsTheFixedDialogFont)
{
    // Left unfilled: the size goes in as an argument, and the font is read after the call has been
    // asserted.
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
    // 4 wide and 2 high, 8 pixels in all; (6, 3) is the first one past the right edge and stays
    // white.
    RECT r{2, 3, 6, 5};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc_, &r, red);
    DeleteObject(red);
    EXPECT_EQ(GetPixel(dc_, 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 6, 3), RGB(255, 255, 255));
    // A COLORREF has red in its lowest byte, while the bitmap's memory has it in the third:
    // RGB(255, 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 here. The mask drops the top byte,
    // which carries no colour.
    EXPECT_EQ(bits_[3 * kWidth + 2] & 0xFFFFFF, 0xFF0000u);  // BGRX from the top
    EXPECT_EQ(Count(RGB(255, 0, 0)), 8);
    // Written straight into the memory, with no call in between to tell the device context. Green
    // is the middle byte in both layouts.
    bits_[0] = 0xFF00FF00;
    EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(0, 255, 0));
    // Column 64 is one past the last, and reading there gives the error value, not a colour.
    EXPECT_EQ(GetPixel(dc_, kWidth, 0), CLR_INVALID);
    BITMAP info;
    ASSERT_EQ(GetObjectW(bitmap_, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, kWidth);
    EXPECT_EQ(info.bmHeight, kHeight);
    // The same address, not a copy, so code that has just the handle can reach the pixels too.
    EXPECT_EQ(info.bmBits, bits_);
}

TEST_F(Canvas, BlitsCopyAndLeaveTheTransparentColourOut)
{
    HDC source = CreateCompatibleDC(dc_);
    // 16 pixels, of which two become blue and 14 stay magenta; the counts below rest on these
    // numbers.
    HBITMAP sprite = CreateCompatibleBitmap(dc_, 4, 4);
    HGDIOBJ old = SelectObject(source, sprite);
    RECT all{0, 0, 4, 4};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(source, &all, magenta);
    SetPixel(source, 1, 1, RGB(0, 0, 255));
    SetPixel(source, 2, 2, RGB(0, 0, 255));

    // Magenta is named as the colour to leave out, so just the two blue pixels arrive; (1, 1) of
    // the sprite lands on (11, 11).
    ASSERT_TRUE(TransparentBlt(dc_, 10, 10, 4, 4, source, 0, 0, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(Count(RGB(0, 0, 255)), 2);
    EXPECT_EQ(Count(RGB(255, 0, 255)), 0);
    EXPECT_EQ(GetPixel(dc_, 11, 11), RGB(0, 0, 255));

    // A plain copy brings the background along, hence the 14 magenta pixels.
    ASSERT_TRUE(BitBlt(dc_, 20, 20, 4, 4, source, 0, 0, SRCCOPY));
    EXPECT_EQ(Count(RGB(255, 0, 255), RECT{20, 20, 24, 24}), 14);
    // Within one bitmap the source is read before it is written.
    ASSERT_TRUE(BitBlt(dc_, 21, 20, 4, 4, dc_, 20, 20, SRCCOPY));
    // The blue pixel at (21, 21) moves one column right. A copy that read its own output from left
    // to right would first put the magenta of column 20 on column 21, then carry that on to column
    // 22 and lose the blue.
    EXPECT_EQ(GetPixel(dc_, 22, 21), RGB(0, 0, 255));

    // Takes the sprite out of its device context first, so that it can be deleted.
    SelectObject(source, old);
    // Stock objects are not the caller's to delete, and the call has to say so by returning false.
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    DeleteObject(magenta);
    DeleteObject(sprite);
    DeleteDC(source);
}

TEST_F(Canvas, RotatedTextRunsUpwards)
{
    HFONT upright = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    // Angles are in tenths of a degree, counted anticlockwise, so 900 is a quarter turn and the
    // line runs up the canvas.
    HFONT turned = CreateFontW(-11, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    SetBkMode(dc_, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc_, turned);
    ASSERT_TRUE(TextOutW(dc_, 20, 45, L"MMMM", 4));
    // Upwards from (20, 45): the ink is taller than wide.
    LONG left = kWidth, right = 0, top = kHeight, bottom = 0;
    // Grows a box round the ink. Whatever is not pure white counts, so the paler pixels of
    // smoothed edges are inside it too.
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x)
            if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Four letters side by side would be wider than tall; turned, the run must be more than twice
    // as tall as it is wide.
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
    // Two pixels of three bytes make 6, and rows of a BMP file end on a multiple of four bytes, so
    // two bytes of padding follow in each row.
    const unsigned char bmp[] = {'B', 'M', 70,  0,  0,   0, 0,   0,    0,    0,   54,  0,    0,    0,  // file header
                                 40,  0,   0,   0,  2,   0, 0,   0,    2,    0,   0,   0,    1,    0, 24, 0, 0,
                                 0,   0,   0,   16, 0,   0, 0,   0x13, 0x0B, 0,   0,   0x13, 0x0B, 0, 0,  0, 0,
                                 0,   0,   0,   0,  0,   0, 255, 0,    0,    255, 255, 255,  0,    0,  // bottom row:
                                                                                                       // blue, white
                                                                                                       // (BGR), padding
                                 0,   0,   255, 0,  255, 0, 0,   0};  // top row: red, green
    std::string path = ::testing::TempDir() + "/quillon-ui-test.bmp";
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof(bmp));
    return path;
}

TEST_F(Canvas, BitmapsAndIconsFromFilesAreCountedUntilFreed)
{
    std::string path = WriteBitmapFile();
    std::wstring name(path.begin(), path.end());
    // Bitmaps count as GDI objects and icons as user objects: with both loaded this figure rises
    // by one, for the icon. The GDI side is checked by the fixture.
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);

    auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);
    HDC source = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(source, bitmap);
    // The file holds its bottom row first, yet row 0 must be the top one, red and green.
    EXPECT_EQ(GetPixel(source, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(source, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(source, 0, 1), RGB(0, 0, 255));
    SelectObject(source, old);
    DeleteDC(source);

    // The 2 × 2 picture is stretched to 16 × 16, so a source pixel covers 8 × 8. Drawn at (30,
    // 30), the point (31, 31) is (1, 1) of the icon, well within the red quarter.
    auto icon = static_cast<HICON>(LoadImageW(nullptr, name.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 1);
    ASSERT_TRUE(DrawIconEx(dc_, 30, 30, icon, 16, 16, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc_, 31, 31), RGB(255, 0, 0));
    ICONINFO info;
    // Hands out new colour and mask bitmaps that belong to the caller; both are deleted below, or
    // the fixture's handle count would not come out even.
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

    // A file that is not there gives null, not an empty bitmap.
    EXPECT_EQ(LoadImageW(nullptr, L"/nonexistent/quillon.png", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSY), 96);
}

// A DIB section whose owner leaves the unused top byte of its pixels at zero, as the platform's
// own blits do, shown every way a control shows a bitmap. The byte is no alpha: each pixel shows
// its own colour, only the key colour is left out where a way asks for it.
class DibSection : public CountedControls {
protected:
    static constexpr int kWide = 16;
    static constexpr int kHigh = 4;
    static constexpr COLORREF kKey = RGB(255, 0, 255);

    void SetUp() override
    {
        CountedControls::SetUp();
        BITMAPINFO info{};
        info.bmiHeader.biWidth = kWide;
        info.bmiHeader.biHeight = -kHigh;
        void* bits = nullptr;
        dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(dib && bits);
        // The face colour beside a dark one and one written with its top byte set, so that
        // neighbouring pixels differ in that byte too.
        const DWORD colours[] = {0x00D4D0C8, 0x001C3C8C, 0xFF2F62BE, 0x00FF00FF};
        auto* pixels = static_cast<DWORD*>(bits);
        for (int i = 0; i < kWide * kHigh; ++i) {
            // The pattern shifts by one colour per row, so a pixel differs from its neighbours to
            // the right and below: row 0 starts with colour 0, row 1 with colour 1. Each of the
            // four colours covers 16 of the 64 pixels.
            pixels[i] = colours[(i % kWide + i / kWide) % 4];
            // Turns the pixel's 0xRRGGBB into a COLORREF and drops the top byte, so 0xFF2F62BE is
            // expected as RGB(0x2F, 0x62, 0xBE). Stored row by row, which is how the test finds it
            // again at y * kWide + x.
            written.push_back(RGB((pixels[i] >> 16) & 0xFF, (pixels[i] >> 8) & 0xFF, pixels[i] & 0xFF));
        }
    }
    void TearDown() override
    {
        DeleteObject(dib);
        CountedControls::TearDown();
    }
    // What an image static shows of the bitmap.
    Pixels ShownByStatic(HBITMAP bitmap, const std::string& name)
    {
        // Made just 1 × 1 pixel, while the test asks for a picture of at least 16 × 4, so the
        // static has to take its size from the bitmap.
        HWND image = Make(WC_STATIC, SS_BITMAP, RECT{10, 10, 11, 11});
        SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        // Lets the static paint before its picture is taken.
        PumpPending();
        Pixels shown = ShownPixels(image, ::testing::TempDir() + "/quillon-dib-" + name + ".png");
        // The window goes while the bitmap still exists; the bitmap stays the caller's to delete.
        DestroyWindow(image);
        return shown;
    }
    // What `draw` leaves of the bitmap on a white canvas of its size.
    static Pixels DrawnOnWhite(HBITMAP bitmap, const std::function<void(HDC target, HDC source)>& draw)
    {
        HDC target = CreateCompatibleDC(nullptr);
        HBITMAP canvas = CreateCompatibleBitmap(target, kWide, kHigh);
        HGDIOBJ formerCanvas = SelectObject(target, canvas);
        RECT all{0, 0, kWide, kHigh};
        // Where a way leaves the key colour out, this white shows through, and it is what the test
        // expects there.
        FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HDC source = CreateCompatibleDC(nullptr);
        HGDIOBJ formerSource = SelectObject(source, bitmap);
        draw(target, source);
        SelectObject(source, formerSource);
        DeleteDC(source);
        // The canvas comes out of its device context before its pixels are read and it is deleted.
        SelectObject(target, formerCanvas);
        DeleteDC(target);
        Pixels drawn = PixelsOf(canvas);
        DeleteObject(canvas);
        return drawn;
    }

    HBITMAP dib = nullptr;
    std::vector<COLORREF> written;
};

// Sends one bitmap through five ways of showing it and compares the top left 16 × 4 pixels of the
// results with the colours written at set-up. A new way needs just another row in the table.
TEST_F(DibSection, EveryWayOfShowingItShowsItsPixelsWhole)
{
    struct Way {
        const char* name;
        bool leavesTheKeyOut;
        std::function<Pixels(HBITMAP)> show;
    };
    const std::vector<Way> ways = {
        {"static", false, [&](HBITMAP bitmap) { return ShownByStatic(bitmap, "static"); }},
        {"copy in a static", false,
         [&](HBITMAP bitmap) {
             // Zero for width and height keeps the size, and the flag makes the copy a DIB section
             // as well. The copy is freed here, after the window that showed it is gone.
             auto copy = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
             Pixels shown = ShownByStatic(copy, "copy");
             DeleteObject(copy);
             return shown;
         }},
        {"blit", false,
         [](HBITMAP bitmap) {
             return DrawnOnWhite(bitmap, [](HDC target, HDC source) {
                 BitBlt(target, 0, 0, kWide, kHigh, source, 0, 0, SRCCOPY);
             });
         }},
        {"keyed blit", true,
         [](HBITMAP bitmap) {
             return DrawnOnWhite(bitmap, [](HDC target, HDC source) {
                 TransparentBlt(target, 0, 0, kWide, kHigh, source, 0, 0, kWide, kHigh, kKey);
             });
         }},
        {"masked image list", true,
         [](HBITMAP bitmap) {
             return DrawnOnWhite(bitmap, [bitmap](HDC target, HDC) {
                 // Room for one image of the bitmap's full size. ILC_MASK provides the mask that
                 // ImageList_AddMasked fills from the key colour and that ILD_TRANSPARENT draws
                 // by.
                 HIMAGELIST list = ImageList_Create(kWide, kHigh, ILC_COLOR32 | ILC_MASK, 1, 0);
                 ImageList_AddMasked(list, bitmap, kKey);
                 ImageList_Draw(list, 0, target, 0, 0, ILD_TRANSPARENT);
                 ImageList_Destroy(list);
             });
         }},
    };
    for (const Way& way : ways) {
        const Pixels shown = way.show(dib);
        // The loops read up to 16 × 4, so a smaller picture ends the test here; a larger one is
        // accepted.
        ASSERT_GE(shown.width, kWide) << way.name;
        ASSERT_GE(shown.height, kHigh) << way.name;
        int wrong = 0;
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x) {
                const COLORREF own = written[static_cast<std::size_t>(y * kWide + x)];
                // White is wanted just where the way drops the key and the pixel has it; a plain
                // blit must show magenta there.
                const COLORREF want = way.leavesTheKeyOut && own == kKey ? RGB(255, 255, 255) : own;
                // The count goes up for each mismatch, but details are printed for the first three
                // alone, so a way that fails throughout does not flood the log. The check after
                // the loops gives the full number.
                if (shown.At(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << way.name << " at " << x << "," << y << ": " << std::hex << shown.At(x, y)
                                  << " for " << want;
            }
        EXPECT_EQ(wrong, 0) << way.name << ": pixels not shown in their own colour";
    }
}

}  // namespace
}  // namespace quillon::test
