// The image control: where its bitmap comes from, the size it is shown at, its background
// colour and its click.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/base/Utf8.h"
#include "tests/frame/TempFolder.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtImageControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// A 16 × 16 bitmap of the source tree.
const std::wstring kBitmap = Utf8ToWide(QUILLON_SOURCE_DIR "/ui/resources/control/102.bmp");

// The fixture leaves the control to each test, because path, size and action id are set before its
// window is created. The view and controller it points to outlive it, and clicks end up in the
// fake model's action list.
class ImageControl : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
    }
    void TearDown() override
    {
        control.reset();
        CountedControls::TearDown();
    }
    // An action id of -1 means that a click sends nothing. The new control is built before the old
    // one is released, so tests reset the old one first to avoid two with the same id.
    CFdtImageControl& Make(const std::wstring& path, int width, int height, int actionId = -1)
    {
        control = std::make_unique<CFdtImageControl>(6, view.get(), &controller);
        control->SetImagePath(path);
        control->SetImageSize(width, height);
        control->SetActionId(actionId);
        control->Create();
        return *control;
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtImageControl> control;
};

TEST_F(ImageControl, SizeAndPlaceOfTheBitmap)
{
    struct Case {
        int width;
        int height;
        int shownWidth;
        int shownHeight;
    };
    // The requested size counts only when both sides are given: 0 by 32 falls back to the bitmap's
    // own 16 by 16, while 32 by 32 is taken as asked.
    for (const Case& c : {Case{0, 0, 16, 16}, Case{0, 32, 16, 16}, Case{32, 32, 32, 32}}) {
        Make(kBitmap, c.width, c.height);
        ASSERT_TRUE(control->HasBitmap());
        int width = 0;
        int height = 0;
        control->GetSize(width, height);
        EXPECT_EQ(width, c.shownWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.shownHeight) << c.width << "x" << c.height;
        control.reset();
    }
    Make(L"missing.bmp", 0, 0);
    EXPECT_FALSE(control->HasBitmap());
    EXPECT_NE(control->GetImagePath().find(L"missing.bmp"), std::wstring::npos);
    EXPECT_NE(control->GetImagePath(), L"missing.bmp") << "a relative path is the library folder's";
}

// A bitmap of our own, 32 bits per pixel, the rows given top down as 0x00RRGGBB.
std::string WriteBitmap(const frametest::TempFolder& folder, const std::vector<std::vector<std::uint32_t>>& rows)
{
    const auto height = static_cast<std::uint32_t>(rows.size());
    // The first row sets the width, so there must be at least one row and the rows must be equally
    // long; otherwise the header and the pixel data disagree.
    const auto width = static_cast<std::uint32_t>(rows.front().size());
    std::string bytes;
    // Writes the lowest byte first, as the bitmap format requires: 54 in four bytes becomes 36 00
    // 00 00 in hex.
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // At four bytes per pixel a row is already a multiple of four bytes, so no padding is needed:
    // 4 by 3 pixels give 48 bytes.
    const std::uint32_t pixelBytes = width * height * 4;
    bytes += "BM";
    // The pixels start after a 14-byte file header and a 40-byte info header, 54 together, so a 4
    // by 3 image makes a file of 102 bytes.
    put(54 + pixelBytes, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);  // bottom up
    put(1, 2);
    put(32, 2);
    put(0, 4);
    put(pixelBytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    // A positive height in the header means the bottom row is stored first, so the rows are
    // written in reverse.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        for (std::uint32_t pixel : *row) put(pixel | 0xFF000000u, 4);
    const std::string path = folder.File("pattern.bmp");
    // Binary mode matters: the colour 0x0A141E holds a byte 0A, which text mode on Windows would
    // expand to two bytes and shift the pixels after it. The temporary stream closes at the end of
    // the statement, so the file is complete before a control opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// COLORREF keeps red in the lowest byte, the reverse of the input: 0x0A141E becomes 0x001E140A.
COLORREF ColourOf(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Every pixel of the top-left pixel's colour shows in the button face's colour, wherever it
// stands; every other pixel keeps its own, also one that differs from it in one bit only.
TEST_F(ImageControl, EveryPixelOfTheTopLeftColourShowsAsTheBackground)
{
    constexpr std::uint32_t corner = 0xFF00FF;
    constexpr std::uint32_t near = 0xFF00FE;
    // Its three channels differ, so swapped red and blue would show; the corner colour reads the
    // same both ways and would hide that.
    constexpr std::uint32_t other = 0x0A141E;
    const std::vector<std::vector<std::uint32_t>> rows = {
        {corner, other, corner, near},
        {other, corner, near, corner},
        {corner, corner, other, other},
    };
    frametest::TempFolder folder;
    // A size of 0 by 0 keeps the bitmap unscaled, so each table entry matches exactly one pixel.
    Make(Utf8ToWide(WriteBitmap(folder, rows)), 0, 0);
    ASSERT_TRUE(control->HasBitmap());
    EXPECT_EQ(control->GetTransparentColour(), ColourOf(corner));
    // If the button face had the corner colour, a replaced pixel could not be told from an
    // untouched one.
    ASSERT_NE(ColourOf(corner), GetSysColor(COLOR_BTNFACE));
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ former = SelectObject(dc, control->GetDisplayBitmap());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const COLORREF expected = rows[y][x] == corner ? GetSysColor(COLOR_BTNFACE) : ColourOf(rows[y][x]);
            EXPECT_EQ(GetPixel(dc, static_cast<int>(x), static_cast<int>(y)), expected) << x << "," << y;
        }
    }
    // The bitmap belongs to the control, so it is taken out of the device context before that is
    // deleted. The loop uses EXPECT, so a wrong pixel does not skip this.
    SelectObject(dc, former);
    DeleteDC(dc);
}

TEST_F(ImageControl, AClickSendsTheActionOnlyWithAnActionId)
{
    Make(kBitmap, 0, 0);
    SendMessage(control->m_hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(model.actions.empty());
    control.reset();
    Make(kBitmap, 0, 0, 21);
    SendMessage(control->m_hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(model.actions, std::vector<int>{21});
}

}  // namespace
}  // namespace uicontrolstest
