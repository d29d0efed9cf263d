// The user-interface thread of the tests: the main thread, on the toolkit's offscreen platform
// (no display needed), and helpers that pump it the way a frame's loop does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UserInterface.h"

namespace quillon::test {

// Serves the thread's messages (through IsDialogMessage for `dialog`) and the toolkit's events
// until `done` holds or the hang guard of a few seconds runs out; false on the guard.
inline bool PumpUntil(const std::function<bool()>& done, HWND dialog = nullptr)
{
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > guard) return false;
        MSG msg;
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT) == WAIT_TIMEOUT) continue;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// A person's input given until `done` holds. A wait of the DTM on this thread serves the queue and
// drops the keys and mouse input in it, as it drops a person's: input that left the queue without
// `done` was lost, and it is given again (at most a few times). False when `done` never holds.
inline bool GiveUntil(const std::function<bool()>& give, const std::function<bool()>& done)
{
    const auto inputWaiting = [] {
        MSG msg;
        return PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
               PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
    };
    for (int given = 0; given < 5; ++given) {
        if (!give()) return false;
        if (!PumpUntil([&] { return done() || !inputWaiting(); })) return false;
        if (done()) return true;
    }
    return false;
}

inline bool PressUntil(HWND hwnd, int virtualKey, const std::function<bool()>& done)
{
    return GiveUntil([&] { return ui::SimulateKey(hwnd, virtualKey); }, done);
}

// Everything waiting is served once.
inline void PumpPending()
{
    ui::ProcessToolkitEvents();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A notice over the window, as a DTM or the frame shows one while the keyboard is in a field,
// closed with Enter by a person's key once it has the keyboard.
inline int NoticeAbove(HWND owner)
{
    static constexpr auto close = [](HWND, UINT, UINT_PTR id, DWORD) {
        const HWND focus = GetFocus();
        const HWND box = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
        wchar_t name[16] = {};
        if (!box || !GetClassNameW(box, name, 16) || std::wstring(name) != WC_DIALOG) return;
        KillTimer(nullptr, id);
        ui::SimulateWindowSystemKey(box, VK_RETURN, L'\r');
    };
    SetTimer(nullptr, 0, 10, close);
    return MessageBoxW(owner, L"The device reports a new status.", L"Quillon", MB_OK | MB_ICONINFORMATION);
}

// A shown parent window for the controls of a test; when the test ends the parent goes with
// its controls, and no GDI object, window or widget may be left of them.
class CountedControls : public testing::Test {
protected:
    void SetUp() override
    {
        gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
        user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        widgets = ui::WidgetCount();
        parent = CreateWindowExW(0, WC_STATIC, L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        PumpPending();
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
        EXPECT_EQ(ui::WidgetCount(), widgets);
    }
    HWND Make(const wchar_t* className, DWORD style, RECT r)
    {
        return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(5)), nullptr,
                               nullptr);
    }

    DWORD gdi = 0;
    DWORD user = 0;
    std::size_t widgets = 0;
    HWND parent = nullptr;
};

// A bitmap's pixels as its device context reads them, rows from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colours;
    COLORREF At(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

inline Pixels PixelsOf(HBITMAP bitmap)
{
    Pixels pixels;
    BITMAP size{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(size), &size)) return pixels;
    pixels.width = size.bmWidth;
    pixels.height = size.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ former = SelectObject(dc, bitmap);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) pixels.colours.push_back(GetPixel(dc, x, y));
    SelectObject(dc, former);
    DeleteDC(dc);
    return pixels;
}

// What the window shows (with its children), through its picture written to `path`; no pixels
// when it shows nothing.
inline Pixels ShownPixels(HWND hwnd, const std::string& path)
{
    if (!ui::SaveWindowImage(hwnd, path)) return Pixels();
    const std::wstring file(path.begin(), path.end());
    auto picture = static_cast<HBITMAP>(LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    Pixels pixels = PixelsOf(picture);
    if (picture) DeleteObject(picture);
    return pixels;
}

}  // namespace quillon::test
