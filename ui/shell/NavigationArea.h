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

    HWND GetWindow() const override { return m_hwnd; }
    void Clear() override;
    void Enable(bool enable) override;
    void SelectView(int) override {}
    int GetEntry(HANDLE) const override { return -1; }
    void RefreshItemState(int) override {}
    void ExpandAll() override {}
    void CollapseAll() override {}
    void SetIconMode(int) override {}

private:
    HWND m_hwnd = nullptr;
    IUIController* m_controller = nullptr;
};
