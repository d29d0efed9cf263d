/*
 * Converts sizes between screen pixels and HIMETRIC, each axis at its own resolution, which is
 * read anew from a screen-compatible device context on each call.
 */
#include "platform/atl/CompositeControl.h"

namespace {

constexpr int kHiMetricPerInch = 2540;

int MulDiv(int value, int numerator, int denominator)
{
    // The 64-bit product cannot overflow, and half the denominator rounds away from zero: 100
    // pixels at 96 per inch give (254000 + 48) / 96 = 2646.
    long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
}

// Pixels per inch of the screen, across and down.
SIZE ScreenResolution()
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    SIZE ppi{::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY)};
    ::DeleteDC(dc);
    if (ppi.cx <= 0) ppi.cx = 96;
    if (ppi.cy <= 0) ppi.cy = 96;
    return ppi;
}

}  // namespace

void AtlPixelToHiMetric(const SIZE* pixels, SIZE* himetric)
{
    const SIZE ppi = ScreenResolution();
    *himetric = SIZE{MulDiv(pixels->cx, kHiMetricPerInch, ppi.cx), MulDiv(pixels->cy, kHiMetricPerInch, ppi.cy)};
}

void AtlHiMetricToPixel(const SIZE* himetric, SIZE* pixels)
{
    const SIZE ppi = ScreenResolution();
    *pixels = SIZE{MulDiv(himetric->cx, ppi.cx, kHiMetricPerInch), MulDiv(himetric->cy, ppi.cy, kHiMetricPerInch)};
}
