/*
 * Lays a pattern of 8 by 8 pixel tiles over a rectangle of a window with an XOR copy. The drawing
 * function builds a tile for the length of the call, repeats it across the window's device context
 * and gives that context back; the tile's destructor then frees its GDI objects. Without a tile or
 * a window context it returns with nothing drawn.
 */
#include "platform/atl/SplitterWindow.h"

#include <cstdint>

namespace quillon::atl::detail {

namespace {

constexpr int kTile = 8;

// A memory device context with a tile of the halftone pattern: every other pixel grey.
struct HatchTile {
    HatchTile()
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = kTile;
        info.bmiHeader.biHeight = -kTile;
        void* bits = nullptr;
        bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) return;
        auto* pixels = static_cast<std::uint32_t*>(bits);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) pixels[y * kTile + x] = (x + y) % 2 ? 0x808080 : 0;
        dc = ::CreateCompatibleDC(nullptr);
        previous = ::SelectObject(dc, bitmap);
    }
    ~HatchTile()
    {
        // GDI won't delete a bitmap that is still selected into a context, so the previous one
        // goes back first.
        if (dc) {
            ::SelectObject(dc, previous);
            ::DeleteDC(dc);
        }
        if (bitmap) ::DeleteObject(bitmap);
    }
    HatchTile(const HatchTile&) = delete;
    HatchTile& operator=(const HatchTile&) = delete;

    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

}  // namespace

void InvertHatchedRect(HWND hwnd, const RECT& rect)
{
    HatchTile tile;
    HDC target = ::GetDC(hwnd);
    if (!tile.dc || !target) {
        if (target) ::ReleaseDC(hwnd, target);
        return;
    }
    // Tiles start at the rectangle's own corner and are cut at its far edges: a bar 4 wide and 100
    // high takes 13 copies, the last one 4 by 4.
    for (LONG y = rect.top; y < rect.bottom; y += kTile)
        for (LONG x = rect.left; x < rect.right; x += kTile)
            ::BitBlt(target, x, y, std::min<LONG>(kTile, rect.right - x), std::min<LONG>(kTile, rect.bottom - y),
                     tile.dc, 0, 0, SRCINVERT);
    ::ReleaseDC(hwnd, target);
}

}  // namespace quillon::atl::detail
