// The navigation tree beside the views: its entries select the views.
#pragma once

#include "platform/ui/WinUser.h"

class INavigationArea {
public:
    virtual ~INavigationArea() = default;
    virtual HWND GetWindow() const = 0;
    virtual void Clear() = 0;
    virtual void Enable(bool enable) = 0;
    virtual void SelectView(int viewId) = 0;
    // The view id of the tree item's entry; -1 when the item has none.
    virtual int GetEntry(HANDLE item) const = 0;
    virtual void RefreshItemState(int viewId) = 0;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    virtual void SetIconMode(int mode) = 0;
};
