// A view of the control: a window in the splitter's right pane that hosts parameter controls.
#pragma once

#include <string>

#include "platform/ui/WinUser.h"

class ILayoutManager;
class IUIController;

// The worst control state of a view and the control that has it.
struct ViewSummarizedInfo {
    int state = 0;
    unsigned long viewId = 0;
    std::wstring tag;
};

class IApplicationView {
public:
    virtual ~IApplicationView() = default;
    virtual unsigned long GetViewId() const = 0;
    virtual HWND GetWindow() const = 0;
    virtual bool IsActive() const = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void UpdateFromViewData(const std::wstring& viewData) = 0;
    virtual void SetController(IUIController* controller) = 0;
    virtual bool GetScrollOffset(POINT& offset) const = 0;
    virtual void SetScrollOffset(POINT offset) = 0;
    virtual void SetTooltip(HWND window, const std::wstring& text) = 0;
    virtual void RemoveTooltip(HWND window) = 0;
    virtual void RecomputeState(unsigned long controlId) = 0;
    virtual int GetState() const = 0;
    virtual void OnUpdateUI(int notificationId, const std::wstring& text) = 0;
    virtual std::wstring GetListOfControls() const = 0;
    virtual void RefreshControlsEnabled() = 0;
    virtual void DetachHostedDialogs() = 0;
    virtual ViewSummarizedInfo GetSummary() const = 0;
};

// What a layout manager needs of its view.
class IApplicationViewLayout {
public:
    virtual ~IApplicationViewLayout() = default;
    virtual ILayoutManager* GetLayoutManager() const = 0;
    // The view takes the manager; one it held already is not deleted by this call.
    virtual void SetLayoutManager(ILayoutManager* manager) = 0;
    // Puts the scroll position back to (0, 0), then sets the size, redrawing.
    virtual void SetScrollSize(SIZE size) = 0;
};
