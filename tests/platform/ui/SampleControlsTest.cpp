// One of each control in one window, written as a picture for a person to look at; the whole
// window goes without leaving anything behind.
#include <algorithm>
#include <cstdio>

#include "platform/ui/AnalogGauge.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/IpAddress.h"
#include "platform/ui/LedLamp.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

class SampleControls : public CountedControls {};

TEST_F(SampleControls, OneOfEachControlIsShownInOnePicture)
{
    MoveWindow(parent, 0, 0, 360, 300, TRUE);
    HWND label = Make(WC_STATIC, 0, RECT{10, 10, 170, 30});
    SetWindowTextW(label, L"Gas concentration");
    HWND edit = Make(WC_EDIT, 0, RECT{180, 8, 340, 32});
    SetWindowTextW(edit, L"12.5");
    HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, RECT{10, 40, 170, 64});
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"ppm"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    HWND button = Make(WC_BUTTON, 0, RECT{180, 40, 340, 66});
    SetWindowTextW(button, L"&Apply");
    HWND progress = Make(PROGRESS_CLASSW, 0, RECT{10, 76, 340, 92});
    SendMessageW(progress, PBM_SETPOS, 60, 0);
    HWND lamp = Make(WC_LEDLAMP, 0, RECT{10, 102, 30, 122});
    SendMessageW(lamp, LLM_SETON, TRUE, 0);
    HWND gauge = Make(WC_ANALOGGAUGE, 0, RECT{40, 100, 190, 124});
    double value = 42.5;
    SendMessageW(gauge, AGM_SETPRECISION, 1, 0);
    SendMessageW(gauge, AGM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    HWND ip = Make(WC_IPADDRESSW, 0, RECT{10, 134, 190, 158});
    SendMessageW(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 20));
    HWND picker = Make(DATETIMEPICK_CLASSW, 0, RECT{200, 134, 340, 158});
    SYSTEMTIME day{2026, 12, 6, 12, 0, 0, 0, 0};
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
    HWND status = Make(STATUSCLASSNAMEW, 0, RECT{0, 0, 10, 10});
    SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Online"));
    for (HWND control : {label, edit, combo, button, progress, lamp, gauge, ip, picker, status})
        ASSERT_NE(control, nullptr);
    // A radio group, an image button and an image static, an etched line and a caption cut short.
    HWND relayOne = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, RECT{200, 168, 340, 186});
    SetWindowTextW(relayOne, L"Relay latched");
    SendMessageW(relayOne, BM_SETCHECK, BST_CHECKED, 0);
    HWND relayTwo = Make(WC_BUTTON, BS_AUTORADIOBUTTON, RECT{200, 188, 340, 206});
    SetWindowTextW(relayTwo, L"Relay follows");
    BITMAPINFO info;
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = 16;
    void* bits = nullptr;
    HBITMAP amber = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(amber, nullptr);
    std::fill_n(static_cast<DWORD*>(bits), 16 * 16, 0xFFF0A000);
    HWND imageButton = Make(WC_BUTTON, BS_BITMAP, RECT{200, 212, 230, 238});
    SendMessageW(imageButton, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(amber));
    HWND imageStatic = Make(WC_STATIC, SS_BITMAP, RECT{240, 217, 241, 218});
    SendMessageW(imageStatic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(amber));
    HWND line = Make(WC_STATIC, SS_ETCHEDHORZ, RECT{200, 246, 340, 248});
    HWND caption = Make(WC_STATIC, SS_ENDELLIPSIS, RECT{200, 252, 340, 270});
    SetWindowTextW(caption, L"Alarm, setpoint and relay settings");
    for (HWND control : {relayOne, relayTwo, imageButton, imageStatic, line, caption}) ASSERT_NE(control, nullptr);
    PumpPending();
    const char* path = QUILLON_UI_PICTURE_DIR "/sample-controls.png";
    ASSERT_TRUE(ui::SaveWindowImage(parent, path));
    FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    EXPECT_GT(std::ftell(file), 3000);  // far more than a blank picture
    std::fclose(file);
    EXPECT_TRUE(DeleteObject(amber));  // the image is the caller's; the controls only show it
}

}  // namespace
}  // namespace quillon::test
