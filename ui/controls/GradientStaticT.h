// Paints a static window it has subclassed as a heading bar: a horizontal colour gradient from
// the start colour at the left to the end colour at the right, in 255 vertical strips, with the
// window's text in bold over it on a single, vertically centred line. Colours are platform
// colour values (0x00BBGGRR) all the way to the drawing.
#pragma once

#include <array>
#include <string>

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/Gdi.h"

namespace gradient_static {

constexpr int kStripCount = 255;

// The colour of strip i (0 to 254): per component the integer part of
// i × (end − start) / 255 + start, computed in floating point.
COLORREF StripColor(int strip, COLORREF start, COLORREF end);
// The strip's left and right edge within a client area of left a and width w.
int StripLeft(int strip, int left, int width);
int StripRight(int strip, int left, int width);

// Paints the gradient and the text on the device context. The bold font is made from the
// window's font at the first paint and kept in `boldFont`.
void Paint(HWND window, HDC dc, COLORREF start, COLORREF end, COLORREF text, int alignment, int margin,
           HFONT& boldFont);

}  // namespace gradient_static

template <class T>
class CGradientStaticT : public CWindowImpl<T> {
public:
    CGradientStaticT() = default;
    CGradientStaticT(const CGradientStaticT&) = delete;
    CGradientStaticT& operator=(const CGradientStaticT&) = delete;
    ~CGradientStaticT() override
    {
        if (this->m_hWnd) this->UnsubclassWindow(TRUE);
        if (m_boldFont) ::DeleteObject(m_boldFont);
    }

    void SetStartColor(COLORREF color) { m_startColor = color; }
    void SetEndColor(COLORREF color) { m_endColor = color; }
    void SetTextColor(COLORREF color) { m_textColor = color; }
    // 0 left, 1 centred, any other value right.
    void SetAlignment(int alignment) { m_alignment = alignment; }
    COLORREF GetStartColor() const { return m_startColor; }
    COLORREF GetEndColor() const { return m_endColor; }
    COLORREF GetTextColor() const { return m_textColor; }
    int GetAlignment() const { return m_alignment; }
    HFONT GetBoldFont() const { return m_boldFont; }

    static constexpr int kTextMargin = 10;

    BEGIN_MSG_MAP(CGradientStaticT)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&)
    {
        PAINTSTRUCT paint{};
        const HDC dc = ::BeginPaint(this->m_hWnd, &paint);
        Draw(dc);
        ::EndPaint(this->m_hWnd, &paint);
        return 0;
    }
    LRESULT OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        Draw(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    void Draw(HDC dc)
    {
        gradient_static::Paint(this->m_hWnd, dc, m_startColor, m_endColor, m_textColor, m_alignment, kTextMargin,
                               m_boldFont);
    }

    COLORREF m_startColor = ::GetSysColor(COLOR_ACTIVECAPTION);
    COLORREF m_endColor = ::GetSysColor(COLOR_BTNFACE);
    COLORREF m_textColor = ::GetSysColor(COLOR_CAPTIONTEXT);
    int m_alignment = 0;
    HFONT m_boldFont = nullptr;
};

// The gradient painter with no additions.
class CGradientStatic : public CGradientStaticT<CGradientStatic> {};
