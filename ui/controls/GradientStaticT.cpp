/*
 * Draws a gradient and then text over it, from the window's client rectangle onto a device
 * context. Paint fetches the rectangle, fills the strips and puts the text on top, so that order
 * must stay. The strip functions are plain arithmetic that depends on kStripCount. The one thing
 * that outlives a call is the bold font handle, which PaintText stores through the caller's
 * reference and the caller has to delete.
 */
#include "ui/controls/GradientStaticT.h"

namespace gradient_static {
namespace {

// The cast drops the fraction, and falling values work because the difference is signed: from 200
// to 100, strip 127 gives 200 - 49.8 = 150.2, so 150.
BYTE Component(int strip, BYTE start, BYTE end)
{
    const double value = static_cast<double>(strip) * (static_cast<double>(end) - start) / kStripCount + start;
    return static_cast<BYTE>(value);
}

UINT AlignmentFormat(int alignment)
{
    if (alignment == 0) return DT_LEFT;
    if (alignment == 1) return DT_CENTER;
    return DT_RIGHT;
}

void PaintStrips(HDC dc, const RECT& client, COLORREF start, COLORREF end)
{
    const int width = client.right - client.left;
    for (int strip = 0; strip < kStripCount; ++strip) {
        const RECT rect{StripLeft(strip, client.left, width), client.top, StripRight(strip, client.left, width),
                        client.bottom};
        // With no text, ETO_OPAQUE just fills the rectangle with the background colour, so no
        // brush is needed per strip.
        const COLORREF former = ::SetBkColor(dc, StripColor(strip, start, end));
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
        ::SetBkColor(dc, former);
    }
}

void PaintText(HWND window, HDC dc, RECT rect, COLORREF text, int alignment, int margin, HFONT& boldFont)
{
    // Made once: while the handle is set, a later change of the window's font has no effect here.
    if (!boldFont) {
        LOGFONTW description{};
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
        ::GetObjectW(font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(description),
                     &description);
        description.lfWeight = FW_BOLD;
        boldFont = ::CreateFontIndirectW(&description);
    }
    std::array<wchar_t, 1024> buffer{};
    const int length = ::GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    if (alignment == 0) rect.left += margin;
    if (alignment != 0 && alignment != 1) rect.right -= margin;
    ::SetTextColor(dc, text);
    const int formerMode = ::SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ formerFont = ::SelectObject(dc, boldFont);
    ::DrawTextW(dc, buffer.data(), length, &rect, AlignmentFormat(alignment) | DT_SINGLELINE | DT_VCENTER);
    ::SelectObject(dc, formerFont);
    ::SetBkMode(dc, formerMode);
}

}  // namespace

COLORREF StripColor(int strip, COLORREF start, COLORREF end)
{
    return RGB(Component(strip, GetRValue(start), GetRValue(end)), Component(strip, GetGValue(start), GetGValue(end)),
               Component(strip, GetBValue(start), GetBValue(end)));
}

// Same formula as StripRight of the strip before, so neighbours meet without a gap. At width 100,
// strip 2 runs from 0 to 1 and strip 3 from 1 to 1, which is empty.
int StripLeft(int strip, int left, int width) { return left + strip * width / kStripCount; }

int StripRight(int strip, int left, int width) { return left + (strip + 1) * width / kStripCount; }

void Paint(HWND window, HDC dc, COLORREF start, COLORREF end, COLORREF text, int alignment, int margin, HFONT& boldFont)
{
    RECT client{};
    ::GetClientRect(window, &client);
    PaintStrips(dc, client, start, end);
    PaintText(window, dc, client, text, alignment, margin, boldFont);
}

}  // namespace gradient_static
