// The toolbar above the views.
#pragma once

#include <string>

#include "platform/ui/Gdi.h"
#include "platform/ui/Tooltip.h"

class IToolbarArea {
public:
    virtual ~IToolbarArea() = default;
    // The caller keeps its icon.
    virtual bool AddIconButton(int commandId, HICON icon, int kind, const std::wstring& text) = 0;
    virtual bool AddResourceButton(int commandId, int bitmapResource, int kind, const std::wstring& text) = 0;
    virtual bool AddFileButton(int commandId, const std::wstring& bitmapFile, int kind, const std::wstring& text) = 0;
    virtual void RemoveButton(int commandId) = 0;
    virtual void EnableButton(int commandId, bool enable) = 0;
    virtual void AddSeparator() = 0;
    // Fills a tooltip's request for a button's text; false when the command has no button.
    virtual bool GetTooltipText(int commandId, NMTTDISPINFOW* request) = 0;
};
