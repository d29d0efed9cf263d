// The image control: where its bitmap comes from, the size it is shown at, its background
// colour and its click.
#include <gtest/gtest.h>

#include "platform/base/Utf8.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtImageControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// A 16 × 16 bitmap of the source tree.
const std::wstring kBitmap = Utf8ToWide(QUILLON_SOURCE_DIR "/ui/resources/control/102.bmp");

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

TEST_F(ImageControl, TheTopLeftColourShowsAsTheBackground)
{
    Make(kBitmap, 0, 0);
    BITMAP description{};
    ASSERT_TRUE(GetObjectW(control->GetDisplayBitmap(), sizeof(description), &description));
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ former = SelectObject(dc, control->GetDisplayBitmap());
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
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
