// The navigation tree beside the views: its entries select the views.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TreeView.h"
#include "ui/shell/PopupHandler.h"

// The record behind a tree item: the view it shows, the item, the tag the layout gave it and the
// state shown by its icon.
struct TreeItemInfo {
    int viewId = -1;
    HTREEITEM item = nullptr;
    std::wstring tag;
    int state = 0;
};

class INavigationArea {
public:
    virtual ~INavigationArea() = default;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    virtual void SetIconMode(int mode) = 0;
    virtual void RefreshItemState(int viewId) = 0;
    virtual void Clear() = 0;
    // False when the item has children.
    virtual bool DeleteItem(HTREEITEM item) = 0;
    // The new entry's record, owned by the area.
    virtual TreeItemInfo* AddEntry(int viewId, const std::wstring& label, HTREEITEM parent, HTREEITEM insertAfter) = 0;
    virtual void DeleteChildren(HTREEITEM item) = 0;
    virtual TreeItemInfo* FindEntryByTag(const std::wstring& tag) = 0;
    virtual HTREEITEM FindItem(int viewId) = 0;
    virtual TreeItemInfo* GetEntry(HTREEITEM item) = 0;
    // False when no item shows the view.
    virtual bool SelectView(int viewId) = 0;
    virtual int GetOverallState() = 0;
    virtual void UpdateViewStates(const std::wstring& document) = 0;
    virtual void LoadDefaultIcons() = 0;
    virtual void AddStateIcon(int state, int iconNumber) = 0;
    virtual void SetPopupHandler(std::unique_ptr<CPopupHandler> handler) = 0;
    virtual void Enable(bool enable) = 0;
    // The tree-view window.
    virtual HWND GetWindow() const = 0;
};
