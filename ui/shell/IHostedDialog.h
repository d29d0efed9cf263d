// A dialog that the controller keeps by id and a custom control places into a view.
#pragma once

#include <string>

#include "platform/ui/WinUser.h"

class IApplicationView;

class IHostedDialog {
public:
    virtual ~IHostedDialog() = default;
    virtual HWND GetWindow() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void AttachToView(IApplicationView* view) = 0;
    virtual void SetParentWindow(HWND parent) = 0;
    virtual bool IsActive() const = 0;
    virtual void Deactivate() = 0;
    virtual void OnUpdateUI(int notificationId, const std::wstring& text) = 0;
};
