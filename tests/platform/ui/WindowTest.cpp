// The window tree: creation and destruction order, geometry, visibility, z-order, window longs,
// subclassing, and that a destroyed tree leaves no window, widget or GDI object behind.
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Every message the windows of the class saw, as "name:message".
std::vector<std::pair<HWND, UINT>> journal;

bool Journaled(UINT message)
{
    static const UINT kMessages[] = {WM_NCCREATE,     WM_CREATE,  WM_SIZE,      WM_MOVE,     WM_SHOWWINDOW,
                                     WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY, WM_SETFOCUS, WM_KILLFOCUS};
    return std::find(std::begin(kMessages), std::end(kMessages), message) != std::end(kMessages);
}

LRESULT JournalProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Journaled(message)) journal.emplace_back(hwnd, message);
    switch (message) {
    case WM_CREATE: {
        // Each window holds a pen and a font of its own while it lives.
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(CreatePen(PS_SOLID, 1, RGB(1, 2, 3))));
        SetWindowLongPtrW(
            hwnd, 8, reinterpret_cast<LONG_PTR>(CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma")));
        return 0;
    }
    case WM_DESTROY:
        DeleteObject(reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(hwnd, 0)));
        DeleteObject(reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(hwnd, 8)));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(hwnd, 0)));
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, 10, 10);
        EndPaint(hwnd, &paint);
        return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

const wchar_t kClass[] = L"QuillonUiTestWindow";

class Windows : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = JournalProc;
        wc.cbWndExtra = 16;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);
    }
    void SetUp() override { journal.clear(); }

    static HWND Make(HWND parent, int id, DWORD style, RECT r = {10, 10, 110, 60})
    {
        return CreateWindowExW(0, kClass, L"", style | (parent ? WS_CHILD : WS_POPUP), r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr,
                               nullptr);
    }
};

TEST_F(Windows, CreationSendsItsMessagesInOrderAndLinksTheTree)
{
    HWND top = Make(nullptr, 0, 0, RECT{100, 50, 400, 250});
    HWND child = Make(top, 7, WS_VISIBLE, RECT{5, 6, 55, 26});
    ASSERT_NE(child, nullptr);
    using Entry = std::pair<HWND, UINT>;
    EXPECT_EQ(journal, (std::vector<Entry>{{top, WM_NCCREATE},
                                           {top, WM_CREATE},
                                           {top, WM_SIZE},
                                           {top, WM_MOVE},
                                           {child, WM_NCCREATE},
                                           {child, WM_CREATE},
                                           {child, WM_SIZE},
                                           {child, WM_MOVE},
                                           {top, WM_PARENTNOTIFY},
                                           {child, WM_SHOWWINDOW}}));
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgItem(top, 7), child);
    EXPECT_TRUE(IsChild(top, child));
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 105);
    EXPECT_EQ(r.top, 56);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 105);
    EXPECT_TRUE(ui::SaveWindowImage(top, ::testing::TempDir() + "/quillon-window.png"));
    DestroyWindow(top);
}

TEST_F(Windows, DestroyingATreeSendsItsMessagesInOrderAndLeavesNothingBehind)
{
    size_t widgets = ui::WidgetCount();
    DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    HWND top = Make(nullptr, 0, WS_VISIBLE);
    HWND first = Make(top, 1, WS_VISIBLE);
    HWND grandchild = Make(first, 3, WS_VISIBLE);
    HWND second = Make(top, 2, WS_VISIBLE);
    HWND owned = CreateWindowExW(0, kClass, L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    PumpPending();  // painted once
    EXPECT_EQ(ui::WidgetCount(), widgets + 5);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi + 10);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 5);

    journal.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> ends;
    for (auto entry : journal)
        if (entry.second == WM_DESTROY || entry.second == WM_NCDESTROY) ends.push_back(entry);
    using Entry = std::pair<HWND, UINT>;
    EXPECT_EQ(ends, (std::vector<Entry>{{owned, WM_DESTROY},
                                        {owned, WM_NCDESTROY},
                                        {top, WM_DESTROY},
                                        {first, WM_DESTROY},
                                        {grandchild, WM_DESTROY},
                                        {second, WM_DESTROY},
                                        {grandchild, WM_NCDESTROY},
                                        {first, WM_NCDESTROY},
                                        {second, WM_NCDESTROY},
                                        {top, WM_NCDESTROY}}));
    for (HWND hwnd : {top, first, grandchild, second, owned}) EXPECT_FALSE(IsWindow(hwnd));
    PumpPending();
    EXPECT_EQ(ui::WidgetCount(), widgets);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

TEST_F(Windows, ADeviceContextOutlivingItsWindowDrawsOnNothing)
{
    HWND top = Make(nullptr, 0, WS_VISIBLE);
    PumpPending();
    HDC dc = GetDC(top);
    ASSERT_NE(dc, nullptr);
    DestroyWindow(top);
    RECT r{0, 0, 50, 50};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(GetPixel(dc, 20, 20), CLR_INVALID);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(Windows, PositionZOrderEnabledStateAndFocus)
{
    HWND top = Make(nullptr, 0, WS_VISIBLE);
    HWND a = Make(top, 1, WS_VISIBLE);
    HWND b = Make(top, 2, WS_VISIBLE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);

    journal.clear();
    MoveWindow(a, 3, 4, 30, 40, TRUE);
    RECT client;
    GetClientRect(a, &client);
    EXPECT_EQ(client.right, 30);
    EXPECT_EQ(client.bottom, 40);
    EXPECT_EQ(journal, (std::vector<std::pair<HWND, UINT>>{{a, WM_MOVE}, {a, WM_SIZE}}));

    journal.clear();
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(journal, (std::vector<std::pair<HWND, UINT>>{{a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
    EnableWindow(b, FALSE);  // a disabled window gives up the focus
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(b, TRUE));  // it was disabled

    // One window at a time is locked against drawing.
    EXPECT_TRUE(LockWindowUpdate(a));
    EXPECT_FALSE(LockWindowUpdate(b));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(LockWindowUpdate(b));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    DestroyWindow(top);
}

// A window manager resizing a shown top-level window: the window hears it as WM_SIZE, once a
// change, and its rectangles follow; what the program moves itself is not heard twice.
TEST_F(Windows, AResizeByTheWindowSystemReachesTheWindowAsItsSizeMessage)
{
    HWND top = Make(nullptr, 0, WS_VISIBLE, RECT{20, 30, 320, 230});
    HWND child = Make(top, 1, WS_VISIBLE);
    PumpPending();
    struct Case {
        const char* change;
        std::function<bool()> give;
        SIZE client;
        std::vector<std::pair<HWND, UINT>> heard;
    };
    const Case cases[] = {
        {"larger", [&] { return ui::SimulateWindowSystemResize(top, SIZE{500, 360}); }, {500, 360}, {{top, WM_SIZE}}},
        {"smaller", [&] { return ui::SimulateWindowSystemResize(top, SIZE{200, 150}); }, {200, 150}, {{top, WM_SIZE}}},
        {"the same size", [&] { return ui::SimulateWindowSystemResize(top, SIZE{200, 150}); }, {200, 150}, {}},
        {"by the program", [&] { return MoveWindow(top, 20, 30, 260, 180, TRUE) != FALSE; }, {260, 180},
         {{top, WM_SIZE}}},
    };
    for (const Case& c : cases) {
        journal.clear();
        ASSERT_TRUE(c.give()) << c.change;
        PumpPending();
        RECT client{};
        GetClientRect(top, &client);
        EXPECT_EQ(client.right, c.client.cx) << c.change;
        EXPECT_EQ(client.bottom, c.client.cy) << c.change;
        EXPECT_EQ(journal, c.heard) << c.change;
    }
    EXPECT_FALSE(ui::SimulateWindowSystemResize(child, SIZE{50, 50})) << "a child is sized by its parent";
    DestroyWindow(top);
}

LRESULT Subclassed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_GETTEXTLENGTH) return 1000 + CallWindowProcW(previous, hwnd, message, wParam, lParam);
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

TEST_F(Windows, WindowLongsAndSubclassing)
{
    HWND top = Make(nullptr, 0, 0);
    SetWindowTextW(top, L"abc");
    auto previous = SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclassed));
    SetWindowLongPtrW(top, GWLP_USERDATA, previous);
    EXPECT_EQ(GetWindowTextLengthW(top), 1003);
    EXPECT_EQ(GetWindowLongPtrW(top, GWL_STYLE) & WS_POPUP, static_cast<LONG_PTR>(WS_POPUP));
    SetWindowLongPtrW(top, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    EXPECT_EQ(GetWindowLongPtrW(top, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_CONTROLPARENT));
    EXPECT_EQ(GetWindowLongPtrW(top, 16), 0);  // past the class's extra bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetWindowContextHelpId(top, 4711);
    EXPECT_EQ(GetWindowContextHelpId(top), 4711u);
    DestroyWindow(top);
}

TEST_F(Windows, VisibleWindowsExistOnlyOnTheUserInterfaceThread)
{
    HWND shown = reinterpret_cast<HWND>(1);
    HWND hidden = nullptr;
    DWORD error = 0;
    std::thread other([&] {
        shown = Make(nullptr, 0, WS_VISIBLE);
        error = GetLastError();
        hidden = Make(nullptr, 0, 0);
        EXPECT_FALSE(ShowWindow(hidden, SW_SHOW));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        DestroyWindow(hidden);
    });
    other.join();
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// How many pixels of the picture's rectangle differ from the background colour.
int MarksIn(const std::string& path, RECT r, COLORREF background)
{
    std::wstring name(path.begin(), path.end());
    auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int marks = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) marks += GetPixel(dc, x, y) != background;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return marks;
}

// Statics made at (0, 0) in a hidden window and then moved and given a new text are seen only at
// their new places once the window is shown: nothing of them stays where they were made.
TEST_F(Windows, ChildrenMovedInAHiddenWindowLeaveNothingWhereTheyWereMade)
{
    std::size_t before = ui::WidgetCount();
    HWND top = Make(nullptr, 0, 0, RECT{0, 0, 300, 120});
    std::vector<HWND> statics;
    for (int i = 0; i < 2; ++i)
        statics.push_back(CreateWindowExW(0, WC_STATIC, L"WWWW MMMM", WS_CHILD | WS_VISIBLE, 0, 0, 120, 20, top,
                                          nullptr, nullptr, nullptr));
    PumpPending();
    EXPECT_EQ(ui::WidgetCount(), before + 3);  // one widget a window
    MoveWindow(statics[0], 20, 60, 120, 20, TRUE);
    MoveWindow(statics[1], 160, 60, 120, 20, TRUE);
    for (HWND s : statics) SetWindowTextW(s, L"MMMM WWWW");
    ShowWindow(top, SW_SHOW);
    PumpPending();
    const std::string path = QUILLON_UI_PICTURE_DIR "/moved-statics.png";
    ASSERT_TRUE(ui::SaveWindowImage(top, path));
    COLORREF background = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(MarksIn(path, RECT{12, 0, 120, 20}, background), 0);  // right of the window's own line
    EXPECT_GT(MarksIn(path, RECT{20, 60, 140, 80}, background), 0);
    EXPECT_GT(MarksIn(path, RECT{160, 60, 280, 80}, background), 0);
    DestroyWindow(top);
}

}  // namespace
}  // namespace quillon::test
