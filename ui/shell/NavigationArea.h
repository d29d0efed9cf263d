// The navigation area: the tree of the layout's entries in the splitter's left pane.
#pragma once

#include "ui/shell/INavigationArea.h"

class IUIController;

class CNavigationArea : public INavigationArea {
public:
    CNavigationArea() = default;
    CNavigationArea(const CNavigationArea&) = delete;
    CNavigationArea& operator=(const CNavigationArea&) = delete;
    ~CNavigationArea() override;

    // The tree-view window, a child of the splitter.
    HWND Create(HWND parent, DWORD style, DWORD exStyle);
    void SetController(IUIController* controller) { m_controller = controller; }

    void ExpandAll() override {}
    void CollapseAll() override {}
    void SetIconMode(int) override {}
    void RefreshItemState(int) override {}
    void Clear() override;
    bool DeleteItem(HTREEITEM) override { return false; }
    TreeItemInfo* AddEntry(int, const std::wstring&, HTREEITEM, HTREEITEM) override { return nullptr; }
    void DeleteChildren(HTREEITEM) override {}
    TreeItemInfo* FindEntryByTag(const std::wstring&) override { return nullptr; }
    HTREEITEM FindItem(int) override { return nullptr; }
    TreeItemInfo* GetEntry(HTREEITEM) override { return nullptr; }
    bool SelectView(int) override { return false; }
    int GetOverallState() override { return 0; }
    void UpdateViewStates(const std::wstring&) override {}
    void LoadDefaultIcons() override {}
    void AddStateIcon(int, int) override {}
    void SetPopupHandler(std::unique_ptr<CPopupHandler> handler) override { m_popupHandler = std::move(handler); }
    void Enable(bool enable) override;
    HWND GetWindow() const override { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
    IUIController* m_controller = nullptr;
    std::unique_ptr<CPopupHandler> m_popupHandler;
};
