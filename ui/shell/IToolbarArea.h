// The toolbar above the views.
#pragma once

#include <string>

class IToolbarArea {
public:
    virtual ~IToolbarArea() = default;
    virtual bool AddIconButton(int commandId, int iconId, int kind, const std::wstring& tooltip) = 0;
    virtual bool AddSeparator() = 0;
    virtual bool RemoveButton(int commandId) = 0;
    virtual void EnableButton(int commandId, bool enable) = 0;
    virtual std::wstring GetTooltipText(int commandId) const = 0;
};
