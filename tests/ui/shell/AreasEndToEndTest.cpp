// The areas of the real online control, created as a frame creates it and bound to the real
// Quillon DTM on the frame's HART channel to the simulated device: the identification area shows
// the DTM's device picture, name, category and manufacturer, the status bar its connection, data
// target and communication; a picture of the whole control is written into the build folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/StatusBar.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uiareasendtoend {
namespace {

using namespace realdtmcontrol;

using AreasEndToEnd = RealDtmControlFixture;

// The control window's children by what they are.
struct AreaWindows {
    HWND identification = nullptr;
    HWND status = nullptr;
    HWND toolbar = nullptr;
};

AreaWindows FindAreas(HWND control)
{
    AreaWindows areas;
    for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        const std::wstring kind = name;
        if (kind == STATUSCLASSNAMEW) areas.status = child;
        if (kind == L"ToolbarWindow32") areas.toolbar = child;
        if (kind == L"#32770" && GetDlgItem(child, 108)) areas.identification = child;
    }
    return areas;
}

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

std::wstring PaneText(HWND bar, int pane)
{
    wchar_t text[256] = {};
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(AreasEndToEnd, AreasShowTheDtmsIdentificationStatusAndCommunication)
{
    ComPtr<IOleObject> control;
    ASSERT_EQ(OpenOnlineControl(control), VARIANT_TRUE);
    ASSERT_FALSE(HasFailure());
    // Registered, the control hears the DTM go online.
    GoOnline();
    Pump();
    HWND controlWindow = WindowOf(control);
    ASSERT_NE(controlWindow, nullptr);
    const AreaWindows areas = FindAreas(controlWindow);
    ASSERT_NE(areas.identification, nullptr);
    ASSERT_NE(areas.status, nullptr);

    // Identification: the device's name, its category and manufacturer, its picture.
    EXPECT_EQ(ItemText(areas.identification, 108), L"Quillon");
    EXPECT_EQ(ItemText(areas.identification, 110), L"Gas detector");
    EXPECT_EQ(ItemText(areas.identification, 109), L"Dorwick");
    HWND picture = GetWindow(areas.identification, GW_CHILD);
    while (picture && !(GetWindowLongPtrW(picture, GWL_STYLE) & SS_BITMAP)) picture = GetWindow(picture, GW_HWNDNEXT);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    RECT area{};
    RECT shown{};
    GetWindowRect(areas.identification, &area);
    GetWindowRect(picture, &shown);
    EXPECT_LE(shown.bottom - shown.top, area.bottom - area.top - 6);  // scaled into its place
    EXPECT_GT(shown.bottom - shown.top, 0);

    // Status: online, working on the device; a read of the device shows the communication.
    // The DTM tells the control of the new state from its own thread: it may still be on its way.
    EXPECT_TRUE(WaitUntil([&] { return PaneText(areas.status, 0) == L"Connected"; }))
        << WideToUtf8(PaneText(areas.status, 0));
    EXPECT_EQ(PaneText(areas.status, 2), L"Device");
    auto access = As<IParameterAccess>();
    const auto communicating = [&] { return SendMessageW(areas.status, SB_GETICON, 1, 0) != 0; };
    for (int attempt = 0; attempt < 20 && !communicating(); ++attempt) {
        VARIANT_BOOL queued = VARIANT_FALSE;
        access->RequestParameterRead(kOnlineKind, _bstr_t(kOnline), 4, VARIANT_TRUE, &queued);
        WaitUntil(communicating);
    }
    EXPECT_TRUE(communicating());
    EXPECT_TRUE(WaitUntil([&] { return !communicating(); })) << "cleared after the end";

    RECT client{};
    GetClientRect(controlWindow, &client);
    EXPECT_TRUE(quillon::ui::SaveWindowImage(window, QUILLON_UI_PICTURE_DIR "/online-control-areas.png"));
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
}

}  // namespace
}  // namespace uiareasendtoend
