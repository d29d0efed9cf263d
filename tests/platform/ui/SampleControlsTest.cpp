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
#include "platform/ui/TabControl.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Tooltip.h"
#include "platform/ui/TreeView.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

class SampleControls : public CountedControls {};

// Two small pictures, a green and a red square, for the controls that show images.
HIMAGELIST SampleImages()
{
    // Each image is 16 by 16, so the 32 by 16 strip below is cut into two: index 0 from its left
    // half and index 1 from its right.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(dc, 32, 16);
    HGDIOBJ old = SelectObject(dc, strip);
    RECT all{0, 0, 32, 16};
    // Black is the colour ImageList_AddMasked is told to make transparent, so the ground is black
    // and only the squares show. Each square keeps a border of 2 pixels in its half; the red one
    // starts at 16 + 2 = 18.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT green{2, 2, 14, 14};
    RECT red{18, 2, 30, 14};
    HBRUSH greenBrush = CreateSolidBrush(RGB(0, 160, 0));
    HBRUSH redBrush = CreateSolidBrush(RGB(200, 0, 0));
    FillRect(dc, &green, greenBrush);
    FillRect(dc, &red, redBrush);
    // The strip has to leave the device context before the image list reads it and before it is
    // deleted.
    SelectObject(dc, old);
    ImageList_AddMasked(images, strip, RGB(0, 0, 0));
    // The list has its own copy of the pixels, so the strip and brushes can go. The list itself
    // passes to the caller, who must destroy it.
    DeleteObject(greenBrush);
    DeleteObject(redBrush);
    DeleteObject(strip);
    DeleteDC(dc);
    return images;
}

// A root item with two children, opened and selected.
void AddTree(HWND tree)
{
    TVINSERTSTRUCTW insert;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    HTREEITEM root = nullptr;
    for (const wchar_t* text : {L"Device", L"Settings", L"Alarms"}) {
        // On the first pass root is still null, so "Device" goes in at the top with image 0. The
        // next two find it set and become its children with image 1.
        insert.hParent = root ? root : TVI_ROOT;
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.iImage = insert.item.iSelectedImage = root ? 1 : 0;
        auto item =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (!root) root = item;
    }
    // Expanding comes after the inserts, because an item without children has nothing to open.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
}

// Makes and fills the controls first, then pumps so that they are laid out and drawn, and only
// then brings up the tip and saves the two pictures. The image list and the bitmap are shared with
// the controls and released at the end.
TEST_F(SampleControls, OneOfEachControlIsShownInOnePicture)
{
    // Leaves room for the rectangles below, which reach 340 across and 410 down.
    MoveWindow(parent, 0, 0, 360, 440, TRUE);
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
    // The gauge is given the address of the value. A local is enough, as SendMessageW returns only
    // after the message has been handled.
    double value = 42.5;
    SendMessageW(gauge, AGM_SETPRECISION, 1, 0);
    SendMessageW(gauge, AGM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    HWND ip = Make(WC_IPADDRESSW, 0, RECT{10, 134, 190, 158});
    // The four numbers are packed into one 32-bit value, the first in the top byte.
    SendMessageW(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 20));
    HWND picker = Make(DATETIMEPICK_CLASSW, 0, RECT{200, 134, 340, 158});
    // The third field is the day of the week, counted from Sunday as 0, so 6 is Saturday and the
    // 12 after it is the day of the month.
    SYSTEMTIME day{2026, 12, 6, 12, 0, 0, 0, 0};
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
    // The rectangle hardly matters, since a status bar places itself along the bottom edge of its
    // parent.
    HWND status = Make(STATUSCLASSNAMEW, 0, RECT{0, 0, 10, 10});
    SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Online"));
    HIMAGELIST images = SampleImages();
    HWND tree = Make(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                     RECT{10, 200, 170, 330});
    // The tree and the toolbar are given the same list, so it has to outlive both.
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    AddTree(tree);
    HWND tabs = Make(WC_TABCONTROLW, 0, RECT{180, 200, 340, 330});
    TCITEMW tab;
    tab.mask = TCIF_TEXT;
    for (const wchar_t* text : {L"General", L"Alarms"}) {
        tab.pszText = const_cast<LPWSTR>(text);
        // Index 9 is past the end both times, so each tab is appended and the order of the texts
        // is kept.
        SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
    }
    // The CCS_ styles keep the toolbar from sizing and placing itself along the parent's edge, so
    // it stays in the rectangle given.
    HWND toolbar = Make(TOOLBARCLASSNAMEW, TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                        RECT{10, 166, 170, 194});
    SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    TBBUTTON buttons[3];
    // iBitmap is an index into the image list: 0 is the green square, 1 the red.
    buttons[0].iBitmap = 0;
    buttons[0].idCommand = 10;
    buttons[0].fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
    buttons[0].fsStyle = TBSTYLE_CHECK;
    buttons[1].fsStyle = TBSTYLE_SEP;
    buttons[2].iBitmap = 1;
    buttons[2].idCommand = 11;
    buttons[2].fsState = TBSTATE_ENABLED;
    SendMessageW(toolbar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
    HWND tip =
        CreateWindowExW(0, TOOLTIPS_CLASSW, L"", WS_POPUP | TTS_BALLOON, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    TTTOOLINFOW tool;
    // With this flag uId is read as a window handle, so the tool is the whole gauge and not an
    // area of the parent. The tip is not asked to watch the gauge's mouse messages itself, which
    // is why one is relayed to it below.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(gauge);
    tool.lpszText = const_cast<LPWSTR>(L"Gas concentration in %LEL");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    for (HWND control :
         {label, edit, combo, button, progress, lamp, gauge, ip, picker, status, tree, tabs, toolbar, tip})
        ASSERT_NE(control, nullptr);
    // A radio group, an image button and an image static, an etched line and a caption cut short.
    HWND relayOne = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 338, 170, 356});
    SetWindowTextW(relayOne, L"Relay latched");
    SendMessageW(relayOne, BM_SETCHECK, BST_CHECKED, 0);
    HWND relayTwo = Make(WC_BUTTON, BS_AUTORADIOBUTTON, RECT{10, 358, 170, 376});
    SetWindowTextW(relayTwo, L"Relay follows");
    BITMAPINFO info;
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = 16;
    void* bits = nullptr;
    HBITMAP amber = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(amber, nullptr);
    // One DWORD for each of the 256 pixels: alpha FF in the top byte, then red F0, green A0 and
    // blue 00.
    std::fill_n(static_cast<DWORD*>(bits), 16 * 16, 0xFFF0A000);
    HWND imageButton = Make(WC_BUTTON, BS_BITMAP, RECT{180, 340, 210, 366});
    SendMessageW(imageButton, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(amber));
    // A static with SS_BITMAP takes the size of its image, so one pixel is enough to place its
    // corner.
    HWND imageStatic = Make(WC_STATIC, SS_BITMAP, RECT{220, 345, 221, 346});
    SendMessageW(imageStatic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(amber));
    HWND line = Make(WC_STATIC, SS_ETCHEDHORZ, RECT{10, 384, 340, 386});
    HWND caption = Make(WC_STATIC, SS_ENDELLIPSIS, RECT{10, 392, 170, 410});
    SetWindowTextW(caption, L"Alarm, setpoint and relay settings");
    for (HWND control : {relayOne, relayTwo, imageButton, imageStatic, line, caption}) ASSERT_NE(control, nullptr);
    PumpPending();
    // The tip is a window of its own over the others: it is written beside the sample.
    MSG move;
    move.hwnd = gauge;
    move.message = WM_MOUSEMOVE;
    // The point is relative to the gauge, which is 150 by 24, so 20 across and 10 down falls
    // inside it.
    move.lParam = MAKELPARAM(20, 10);
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    // A tip appears only after a delay, so messages are served until it is visible; a single pump
    // could end too early.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    EXPECT_TRUE(ui::SaveWindowImage(tip, QUILLON_UI_PICTURE_DIR "/sample-tooltip.png"));
    const char* path = QUILLON_UI_PICTURE_DIR "/sample-controls.png";
    ASSERT_TRUE(ui::SaveWindowImage(parent, path));
    FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    // At the end of the file the position is its length in bytes, which ftell then gives.
    std::fseek(file, 0, SEEK_END);
    EXPECT_GT(std::ftell(file), 3000);  // far more than a blank picture
    std::fclose(file);
    for (HWND control : {tree, toolbar, tabs}) DestroyWindow(control);
    EXPECT_TRUE(ImageList_Destroy(images));  // the caller's, once nothing shows it
    EXPECT_TRUE(DeleteObject(amber));  // the image is the caller's; the controls only show it
}

}  // namespace
}  // namespace quillon::test
