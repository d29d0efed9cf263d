// What the view, the edit model and the factories drive of a parameter control: its windows,
// label and tag, its updates from the DTM's ControlData, its enabled state and state icon.
// Operations marked "own" are each control's; CFdtControlBase supplies the others.
#pragma once

#include <string>

#include "platform/ui/Gdi.h"
#include "platform/ui/WinUser.h"
#include "platform/xml/XmlNode.h"

class IApplicationView;

class IFdtControl {
public:
    virtual ~IFdtControl() = default;
    // own: the windows, as children of the owner view's window.
    virtual void Create() = 0;
    // own: destroys the windows, unless the control took over existing ones.
    virtual void DestroyWindows() = 0;
    // own: the label window's text (a button's caption).
    virtual void SetLabelText(const std::wstring& text) = 0;
    // own: the layout element's name, "FdtButtonControl" for example.
    virtual std::wstring GetTypeName() const = 0;
    virtual int GetControlId() const = 0;
    virtual std::wstring GetTag() const = 0;
    virtual void SetViewId(int viewId) = 0;
    // own: takes the DTM's ControlData for the control's tag.
    virtual void Update(XmlNode controlData) = 0;
    virtual int GetStateKind() const = 0;
    virtual bool GetShowInstanceDatasetIcon() const = 0;
    virtual void SetShowInstanceDatasetIcon(bool show) = 0;
    // own: puts IsEnabled onto the windows.
    virtual void ApplyEnabled() = 0;
    virtual bool HasHostedDialog() const = 0;
    virtual void PlaceHostedDialog() = 0;
    virtual void SetHostView(IApplicationView* view) = 0;
    virtual void SetHostedDialogParent(HWND parent) = 0;
    virtual bool IsEnabled() const = 0;
    // Keeps its place in the order of the operations; no control does anything in it.
    virtual void Reserved() = 0;
    virtual void SetStateIcon(HWND iconWindow, HICON icon) = 0;
};
