// The row of action buttons below the views.
#pragma once

#include <string>

#include "platform/ui/Gdi.h"

class IActionArea {
public:
    virtual ~IActionArea() = default;
    virtual void EnableAction(int actionId, int enable) = 0;
    virtual void EnableAllActions(int enable) = 0;
    virtual bool AddAction(int actionId, const std::wstring& text, int alignment, const RECT& rect) = 0;
    virtual bool AddActionAutoSize(int actionId, const std::wstring& text, int alignment, bool autoSize) = 0;
    virtual bool RemoveAction(int actionId) = 0;
    virtual bool SetBitmapFile(const std::wstring& path) = 0;
    // The font is a complete description; its height follows the area's.
    virtual bool SetTitleText(const std::wstring& text, const LOGFONTW& font, COLORREF colour) = 0;
    virtual void RemoveAllActions() = 0;
    virtual bool SetActionText(int actionId, const std::wstring& text) = 0;
    virtual void ShowHelpButton(bool show) = 0;
};
