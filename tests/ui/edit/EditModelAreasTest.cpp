// The online edit model and the areas: the Close button, the data target and direct mode, the
// toolbar's two buttons with their texts, the identification from the DTM's properties, and the
// Close action asking the DTM to close.
#include <gtest/gtest.h>

#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "tests/ui/edit/OnlineModelAreaTest.h"
#include "ui/edit/EditModel.h"
#include "ui/shell/ActionArea.h"
#include "ui/shell/IdentificationArea.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/ToolbarArea.h"

namespace uieditareastest {
namespace {

class EditModelAreasTest : public uiareastest::OnlineModelAreaTest<> {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        CreateAreas(true);
        ASSERT_NE(identification.Create(parent), nullptr);
        WireAreas(true);
        controller.SetIdentificationArea(&identification);
        auto made = uishelltest::MakeFakeDtm();
        made->items = {{L"DeviceCategory", L"Gas detector"}, {L"Manufacturer", L"Dorwick"}};
        UseDtm(made);
        identification.SetSecondLine(L"DEVICE_DESCRIPTION");
        BindModel();
    }
    std::wstring Tooltip(int id)
    {
        NMTTDISPINFOW request;
        return toolbar.GetTooltipText(id, &request) ? request.lpszText : L"<none>";
    }

    CIdentificationArea identification;
};

TEST_F(EditModelAreasTest, InitFillsTheAreas)
{
    model.Init();
    HWND close = actions.GetActionWindow(400);
    ASSERT_NE(close, nullptr);
    wchar_t text[64] = {};
    GetWindowTextW(close, text, 64);
    EXPECT_EQ(std::wstring(text), L"##BUTTON_LABEL_CLOSE") << "the fake DTM has no texts for the keys";
    SendMessageW(status.GetWindow(), SB_GETTEXTW, CStatusArea::kDataTargetPane, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), L"Device");
    EXPECT_NE(SendMessageW(status.GetWindow(), SB_GETICON, CStatusArea::kDirectModePane, 0), 0);
    EXPECT_EQ(SendMessageW(toolbar.GetWindow(), TB_GETSTATE, 10, 0) & TBSTATE_CHECKED, TBSTATE_CHECKED);
    EXPECT_EQ(Tooltip(10), L"##TOOLBAR_SHOW_NAV_TREE");
    // The print icon is the control library's own: a test program has none, so no print button.
    EXPECT_EQ(SendMessageW(toolbar.GetWindow(), TB_BUTTONCOUNT, 0, 0), 1);
    // Answered properties are shown; the ones the DTM does not answer leave the area alone.
    GetDlgItemTextW(identification.GetWindow(), CIdentificationArea::kSecondLine, text, 64);
    EXPECT_EQ(std::wstring(text), L"Gas detector");
    GetDlgItemTextW(identification.GetWindow(), CIdentificationArea::kThirdLine, text, 64);
    EXPECT_EQ(std::wstring(text), L"Dorwick");
    // A second build replaces the buttons rather than adding more.
    model.Init();
    EXPECT_EQ(SendMessageW(toolbar.GetWindow(), TB_BUTTONCOUNT, 0, 0), 1);
}

TEST_F(EditModelAreasTest, CloseButtonAsksTheDtmToClose)
{
    model.Init();
    ASSERT_TRUE(quillon::ui::SimulateClick(actions.GetActionWindow(400), POINT{5, 5}));
    ASSERT_TRUE(quillon::test::PumpUntil(
        [&] { return std::find(fake->calls.begin(), fake->calls.end(), L"CloseRequest") != fake->calls.end(); }));
    EXPECT_FALSE(IsWindowEnabled(actions.GetActionWindow(400)));
}

}  // namespace
}  // namespace uieditareastest
