// The etched line after a caption: a shadow line with a highlight line below it, across the
// middle of the window.
#pragma once

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"

class CSeparator : public CWindowImpl<CSeparator> {
public:
    ~CSeparator() override;
    // A "STATIC" child of the parent with the rectangle, subclassed to paint the line.
    void CreateIn(HWND parent, RECT rect);
    void Destroy();
    // Lays the line out in the caption window after its text (measured in the font) to the
    // available width, and widens a narrower caption window to that width.
    void LayoutAfterCaption(HWND caption, HFONT font, int availableWidth, int& captionWidth);

    BEGIN_MSG_MAP(CSeparator)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINT, OnPrint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrint)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPrint(UINT, WPARAM, LPARAM, BOOL&);
};

// The bold type of a caption line; the caller deletes it.
HFONT CreateCaptionFont();
// The caption line's window in the parent, at the top left, in the font.
HWND CreateCaptionWindow(HWND parent, int width, int height, HFONT font);
