// A program that never starts the user interface: windows are data, GDI and the modal calls fail
// cleanly instead of aborting in the toolkit or waiting for an answer no one can give.
#include <gtest/gtest.h>

#include "platform/ui/Dialogs.h"
#include "platform/ui/UserInterface.h"

namespace {

TEST(WithoutTheToolkit, GdiFailsAndModalCallsReturnAtOnce)
{
    EXPECT_FALSE(quillon::ui::IsUserInterfaceThread());
    EXPECT_EQ(CreateSolidBrush(RGB(1, 2, 3)), nullptr);
    EXPECT_EQ(GetLastError(), 21u);  // ERROR_NOT_READY
    EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), nullptr);
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, L"abc", 3, &size));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), 0u);

    EXPECT_EQ(MessageBoxW(nullptr, L"Nobody answers", L"Quillon", MB_OK), 0);
    DialogTemplate t;
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
