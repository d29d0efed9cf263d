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

    BEGIN_MSG_MAP(CSeparator)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINT, OnPrint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrint)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPrint(UINT, WPARAM, LPARAM, BOOL&);
};
