// The identification area: the three lines (an ampersand shown as it is), the pictures scaled
// into the strip, and the company link opened only through the web-link opener and only while
// the DTM allows the control its own dialogs.
#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/UrlOpener.h"
#include "tests/ui/shell/AreaTestSupport.h"
#include "ui/shell/ControlLog.h"
#include "ui/shell/IdentificationArea.h"

namespace uiareastest {
namespace {

// Takes the place of the real opener so that a click starts no browser, and reports success for
// each link it is handed.
class RecordingOpener : public quillon::ui::UrlOpener {
public:
    bool Open(const quillon::ui::WebUrl& url, std::wstring&) override
    {
        opened.push_back(url.text);
        return true;
    }
    std::vector<std::wstring> opened;
};

class IdentificationAreaTest : public AreaTest {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        // The opener and the log sink are global and now refer to members of this fixture, so the
        // previous ones are kept and TearDown must put them back before the fixture is destroyed.
        previousOpener = quillon::ui::SetUrlOpener(&opener);
        previousSink = SetControlLogSink([this](const std::wstring& text) { logged.push_back(text); });
        ASSERT_NE(area.Create(parent), nullptr);
        area.SetController(&controller);
        // The horizontal positions expected in the tests are worked out from this width of 600.
        MoveWindow(area.GetWindow(), 0, 0, 600, area.GetHeight(), TRUE);
    }
    void TearDown() override
    {
        quillon::ui::SetUrlOpener(previousOpener);
        SetControlLogSink(previousSink);
        AreaTest::TearDown();
    }
    // Sends the notification a static control gives its parent on a click. The control id is
    // passed as 0, so only the window handle in lParam says which picture was meant.
    void ClickLogo()
    {
        SendMessageW(area.GetWindow(), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED),
                     reinterpret_cast<LPARAM>(area.GetCompanyLogoWindow()));
    }
    SIZE Size(HWND window)
    {
        RECT r{};
        GetWindowRect(window, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // Reads at most 127 characters; a longer line would come back cut off.
    std::wstring Line(int id)
    {
        wchar_t text[128] = {};
        GetDlgItemTextW(area.GetWindow(), id, text, 128);
        return text;
    }

    CIdentificationArea area;
    RecordingOpener opener;
    quillon::ui::UrlOpener* previousOpener = nullptr;
    ControlLogSink previousSink;
    std::vector<std::wstring> logged;
};

TEST_F(IdentificationAreaTest, LinesShowTheirTextsWithAmpersands)
{
    area.SetFirstLine(L"Gas & Flame detector");
    area.SetSecondLine(L"Gas detector");
    area.SetThirdLine(L"Quillon Instruments");
    EXPECT_EQ(Line(CIdentificationArea::kFirstLine), L"Gas & Flame detector");
    EXPECT_EQ(Line(CIdentificationArea::kSecondLine), L"Gas detector");
    EXPECT_EQ(Line(CIdentificationArea::kThirdLine), L"Quillon Instruments");
    // The text read back is the same with or without SS_NOPREFIX, so the style needs its own
    // check: without it the static control would take the ampersand as a prefix and not draw it.
    for (int id : {CIdentificationArea::kFirstLine, CIdentificationArea::kSecondLine, CIdentificationArea::kThirdLine})
        EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(area.GetWindow(), id), GWL_STYLE) & SS_NOPREFIX, SS_NOPREFIX) << id;
    const RECT first = RectInParent(GetDlgItem(area.GetWindow(), CIdentificationArea::kFirstLine));
    const RECT second = RectInParent(GetDlgItem(area.GetWindow(), CIdentificationArea::kSecondLine));
    EXPECT_EQ(first.top, 10);
    // The first line starts at 10, so this leaves a gap of 4 between the lines: with a height of
    // 16 the first ends at 26 and the second starts at 30.
    EXPECT_EQ(second.top, (first.bottom - first.top) + 14);
    EXPECT_EQ(first.left, 20);  // no picture yet
    // A margin of 20 on both sides leaves 560 of the 600.
    EXPECT_EQ(first.right - first.left, 600 - 40);
}

TEST_F(IdentificationAreaTest, DevicePictureIsScaledIntoItsPlace)
{
    const int limit = area.GetHeight() - CIdentificationArea::kPictureMargin;
    // Keeps the last case, 20 high, below the limit, so that it does test a picture that needs no
    // scaling.
    ASSERT_GT(limit, 20);
    const struct {
        int width, height;
    } cases[] = {{limit / 2, limit * 2}, {limit * 3, limit * 6}, {limit / 2, limit}, {10, 20}};
    // Only the height decides the scale, and the width follows by the same factor. With a limit of
    // 100, 50 x 200 is halved to 25 x 100 and 300 x 600 is divided by 6 to 50 x 100, while 50 x
    // 100 and 10 x 20 keep their size: a picture is never enlarged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const std::string file = WriteBitmapFile("device.bmp", c.width, c.height, 0x00808080, 0x00808080);
        area.SetDevicePictureFile(Utf8ToWide(file));
        const double factor = c.height > limit ? static_cast<double>(c.height) / limit : 1.0;
        const SIZE size = Size(area.GetDevicePictureWindow());
        // Fractions are cut off, not rounded: with a limit of 101, the 303 x 606 picture has a
        // factor of 6 and a width of 50.5, which becomes 50.
        EXPECT_EQ(size.cx, static_cast<LONG>(c.width / factor));
        EXPECT_EQ(size.cy, static_cast<LONG>(c.height / factor));
        const RECT picture = RectInParent(area.GetDevicePictureWindow());
        EXPECT_EQ(picture.left, 3);
        EXPECT_EQ(picture.top, 3);
        // The lines start after the picture.
        EXPECT_EQ(RectInParent(GetDlgItem(area.GetWindow(), CIdentificationArea::kFirstLine)).left, size.cx + 20);
    }
    const std::string logo = WriteBitmapFile("logo.bmp", 40, 20, 0x00FFFFFF, 0x00FFFFFF);
    area.SetCompanyLogoFile(Utf8ToWide(logo));
    // The logo is placed from the right edge, ending at 597, with the same margin of 3 that the
    // device picture has on the left.
    EXPECT_EQ(RectInParent(area.GetCompanyLogoWindow()).right, 600 - 3);
    area.SetDevicePictureFile(L"/no/such/device.bmp");  // leaves the window without a picture
    // The picture of the last case was still showing, so a file that can't be loaded must remove
    // the old picture, not keep it.
    EXPECT_EQ(SendMessageW(area.GetDevicePictureWindow(), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

TEST_F(IdentificationAreaTest, CompanyLinkOpensOnlyAsAWebPageWhenPrivateDialogsAreAllowed)
{
    const struct {
        const wchar_t* link;
        bool allowed;
        bool opened;
        bool logged;
    } cases[] = {
        {L"https://www.quillon.example/", true, true, false},
        {L"https://www.quillon.example/", false, false, false},
        {L"", true, false, false},
        {L"file:///etc/passwd", true, false, true},
        {L"/usr/bin/xterm", true, false, true},
        {L"javascript:alert(1)", true, false, true},
    };
    // A link is logged only when it is refused for not being a web page; a web link held back by
    // the flag stays silent.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.link)) + (c.allowed ? " allowed" : " not allowed"));
        opener.opened.clear();
        logged.clear();
        area.SetHomePage(c.link);
        // The flag is set after the link, so the area has to go by its value at the click. In the
        // second case it is still true from the first when the link is set, and nothing may open.
        controller.SetPrivateDialogEnabled(c.allowed);
        ClickLogo();
        EXPECT_EQ(opener.opened.size(), c.opened ? 1u : 0u);
        EXPECT_EQ(logged.size(), c.logged ? 1u : 0u);
        // The hand cursor shows over a logo with a link, whatever the flag says.
        const LRESULT cursor = SendMessageW(area.GetCompanyLogoWindow(), WM_SETCURSOR,
                                            reinterpret_cast<WPARAM>(area.GetCompanyLogoWindow()), 0);
        // The cursor depends only on there being a link, so it also shows over one that a click
        // refuses, such as the file link.
        EXPECT_EQ(cursor != FALSE, *c.link != L'\0');
    }
    // The device picture has no link in this system: a click opens nothing.
    controller.SetPrivateDialogEnabled(true);
    opener.opened.clear();
    SendMessageW(area.GetWindow(), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED),
                 reinterpret_cast<LPARAM>(area.GetDevicePictureWindow()));
    EXPECT_TRUE(opener.opened.empty());
    // Without a controller nothing opens.
    area.SetController(nullptr);
    // The link is a web page and the flag is still true from above, so only the missing controller
    // can keep it from opening.
    area.SetHomePage(L"https://www.quillon.example/");
    ClickLogo();
    EXPECT_TRUE(opener.opened.empty());
}

}  // namespace
}  // namespace uiareastest
