// Static controls with an icon, a bitmap, an etched line or a text cut with an ellipsis: the image
// messages' answers, the size an image static takes, and that nothing is left behind.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// A 2 × 2 24-bit BMP in red, from which an icon of any size is loaded.
HICON MakeIcon(int size)
{
    const unsigned char bmp[] = {'B', 'M', 70, 0, 0,  0, 0,   0, 0, 0,   54, 0, 0, 0, 40, 0, 0,   0, 2, 0,   0, 0, 2, 0,
                                 0,   0,   1,  0, 24, 0, 0,   0, 0, 0,   16, 0, 0, 0, 0,  0, 0,   0, 0, 0,   0, 0, 0, 0,
                                 0,   0,   0,  0, 0,  0, 255, 0, 0, 255, 0,  0, 0, 0, 0,  0, 255, 0, 0, 255, 0, 0};
    std::string path = ::testing::TempDir() + "/quillon-static-test.bmp";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before LoadImageW opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof(bmp));
    std::wstring name(path.begin(), path.end());
    // The icon is loaded at the size asked for, not at the picture's own 2 × 2. The caller owns
    // the handle and must release it with DestroyIcon.
    return static_cast<HICON>(LoadImageW(nullptr, name.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
}

// The caller owns the returned bitmap and must release it with DeleteObject.
HBITMAP MakeBitmap(int width, int height)
{
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The pixel pointer stays null when the section could not be created; the fill is then skipped
    // and the caller's assertion on the handle reports the failure.
    if (bits) std::fill_n(static_cast<DWORD*>(bits), width * height, 0xFF208040);  // a green to see
    return bitmap;
}

// Measures the whole window, borders included. The coordinates are the screen's, but the window's
// position cancels out in the subtraction.
SIZE SizeOf(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

class StaticControl : public CountedControls {};

TEST_F(StaticControl, AnImageStaticShowsItsImageAtTheImagesSize)
{
    HICON icon = MakeIcon(16);
    HICON bigger = MakeIcon(32);
    HBITMAP bitmap = MakeBitmap(40, 24);
    ASSERT_TRUE(icon && bigger && bitmap);
    // Both statics start at 1 × 1, so a larger size seen later can only have come from the image
    // they were given.
    HWND iconStatic = Make(WC_STATIC, SS_ICON | SS_NOTIFY, RECT{10, 10, 11, 11});
    HWND bitmapStatic = Make(WC_STATIC, SS_BITMAP | SS_NOTIFY, RECT{40, 10, 41, 11});
    struct Step {
        const char* what;
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
        LONG width, height;  // of the window afterwards
    };
    // One generic lambda serves icons and bitmaps alike, and its result fits both the message
    // parameter and the expected answer.
    const auto h = [](auto handle) { return reinterpret_cast<LPARAM>(handle); };
    // The rows depend on their order. STM_SETICON takes the icon in wParam, while STM_SETIMAGE
    // takes the image type there and the handle in lParam. A setter answers the image it replaces:
    // 0 for the first icon, then that icon when the 32 × 32 one takes its place. A type that does
    // not match the static's style is answered with 0 and leaves the window at 40 × 24.
    const std::vector<Step> steps = {
        {"no icon at first", iconStatic, STM_GETICON, 0, 0, 0, 1, 1},
        {"an icon", iconStatic, STM_SETICON, static_cast<WPARAM>(h(icon)), 0, 0, 16, 16},
        {"read back", iconStatic, STM_GETICON, 0, 0, h(icon), 16, 16},
        {"as an image", iconStatic, STM_GETIMAGE, IMAGE_ICON, 0, h(icon), 16, 16},
        {"a larger icon answers the first", iconStatic, STM_SETIMAGE, IMAGE_ICON, h(bigger), h(icon), 32, 32},
        {"a bitmap", bitmapStatic, STM_SETIMAGE, IMAGE_BITMAP, h(bitmap), 0, 40, 24},
        {"read back", bitmapStatic, STM_GETIMAGE, IMAGE_BITMAP, 0, h(bitmap), 40, 24},
        {"no icon in a bitmap static", bitmapStatic, STM_GETIMAGE, IMAGE_ICON, 0, 0, 40, 24},
        {"no other type", bitmapStatic, STM_SETIMAGE, 9, h(icon), 0, 40, 24},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(SendMessageW(step.window, step.message, step.wParam, step.lParam), step.answer);
        EXPECT_EQ(SizeOf(step.window).cx, step.width);
        EXPECT_EQ(SizeOf(step.window).cy, step.height);
    }
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/image-statics.png"));
    // The images stay the caller's.
    DestroyWindow(iconStatic);
    DestroyWindow(bitmapStatic);
    // These calls succeed only on handles that are still alive, so making them after the statics
    // are gone shows that no static destroyed its image.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DestroyIcon(bigger));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(StaticControl, EtchedLinesAndEllipsisTextsKeepTheirPlaceAndText)
{
    // The rectangle is 1 wide and 50 high, and an etched line must keep exactly that size, unlike
    // the image statics, which resize themselves.
    HWND line = Make(WC_STATIC, SS_ETCHEDVERT, RECT{10, 10, 11, 60});
    HWND caption = Make(WC_STATIC, SS_ENDELLIPSIS, RECT{20, 10, 80, 30});
    SetWindowTextW(caption, L"Alarm and relay settings");
    PumpPending();
    EXPECT_EQ(SizeOf(line).cx, 1);
    EXPECT_EQ(SizeOf(line).cy, 50);
    // The window keeps its whole text; only what is shown is cut.
    wchar_t text[64] = {};
    GetWindowTextW(caption, text, 64);
    EXPECT_EQ(std::wstring(text), L"Alarm and relay settings");
    EXPECT_EQ(SizeOf(caption).cx, 60);
    // The caption grows from 60 to 170 pixels here, and messages are pumped again so that the
    // picture shows it repainted at the new width.
    MoveWindow(caption, 20, 10, 170, 20, TRUE);
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/etched-statics.png"));
}

// The procedure that SeparatorProc replaced. It is kept at file level because a window procedure
// gets no context argument through which the test could pass it.
WNDPROC staticProc = nullptr;
int ownPaints = 0;

// A line of its own drawing over a static, as a separator draws one.
LRESULT SeparatorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only painting is taken over; whatever else arrives, such as text or size messages, still
    // gets the static's normal behaviour.
    if (message != WM_PAINT) return CallWindowProcW(staticProc, hwnd, message, wParam, lParam);
    ++ownPaints;
    PAINTSTRUCT paint;
    // BeginPaint also marks the window's update region as painted. Without the BeginPaint and
    // EndPaint pair the system would keep sending WM_PAINT.
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // The line is inset by 2 pixels at both ends and runs at half height: in the test's 180 × 10
    // static, from x = 2 to 178 at y = 5.
    MoveToEx(dc, 2, client.bottom / 2, nullptr);
    LineTo(dc, client.right - 2, client.bottom / 2);
    // The former pen goes back first, because a pen must not be deleted while it is selected into
    // a device context.
    SelectObject(dc, old);
    DeleteObject(pen);
    EndPaint(hwnd, &paint);
    return 0;
}

TEST_F(StaticControl, ASubclassThatPaintsIsShown)
{
    HWND separator = Make(WC_STATIC, 0, RECT{10, 40, 190, 50});
    // SetWindowLongPtrW answers the procedure it replaces, which SeparatorProc needs for the
    // messages it passes on.
    staticProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(separator, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SeparatorProc)));
    ownPaints = 0;
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/painted-static.png"));
    // Only whether the subclass painted matters here; the number of WM_PAINT messages is not
    // fixed.
    EXPECT_GT(ownPaints, 0);
}

// The parent's procedure from before the test hooked it; RedTextProc calls it for every message.
WNDPROC parentProc = nullptr;

// A parent that has its statics' text drawn in red, as a link's parent has its link drawn blue.
LRESULT RedTextProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The former procedure goes first because its answer is the background brush the static paints
    // with, and because default handling may set the text colour itself. Setting red afterwards
    // makes it the colour that counts.
    const LRESULT answer = CallWindowProcW(parentProc, hwnd, message, wParam, lParam);
    if (message == WM_CTLCOLORSTATIC) SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
    return answer;
}

TEST_F(StaticControl, TheTextIsDrawnInTheColourItsParentSets)
{
    HWND text = Make(WC_STATIC, SS_LEFT, RECT{10, 10, 190, 30});
    SetWindowTextW(text, L"WWWWWWWW");
    // Counts the clearly red pixels in the area the static covers, taking a new picture of the
    // parent at each call so that the counts before and after the hook can be compared.
    const auto redPixels = [&] {
        const Pixels shown = ShownPixels(parent, QUILLON_UI_PICTURE_DIR "/coloured-static.png");
        int red = 0;
        // The loops also stop at the picture's own size, so a picture smaller than expected is not
        // read past its edge.
        for (int y = 10; y < 30 && y < shown.height; ++y)
            for (int x = 10; x < 190 && x < shown.width; ++x) {
                const COLORREF c = shown.At(x, y);
                // The comparison adds 0 or 1. Pure red (255, 0, 0) counts; black fails on its red
                // value and white on its green, and so do edge pixels blended largely with a light
                // background.
                red += GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
            }
        return red;
    };
    PumpPending();
    // The count must be zero before the hook, or red found later would prove nothing about the
    // parent's colour.
    EXPECT_EQ(redPixels(), 0) << "the default text is black";
    parentProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RedTextProc)));
    // The text has already been painted in the default colour, so it must be invalidated before
    // the static paints again and asks its parent for a colour.
    InvalidateRect(text, nullptr, TRUE);
    PumpPending();
    EXPECT_GT(redPixels(), 20);
}

}  // namespace
}  // namespace quillon::test
