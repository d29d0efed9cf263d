// The navigation area: the tree of the layout's entries in the splitter's left pane. Each item
// stands for a view; selecting it shows the view (unless the edit model refuses the change). A
// right click offers the popup handler's menu.
#pragma once

#include <map>
#include <memory>

#include "platform/atl/WindowImpl.h"
#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/INavigationArea.h"

class IUIController;

// State numbers to images of the tree's image list and back.
class CIconMapping {
public:
    void Add(int state, int index);
    void Clear();
    // 0 for a state without an image.
    int IndexOf(int state) const;

private:
    std::map<int, int> m_stateToIndex;
    std::map<int, int> m_indexToState;
};

class CNavigationArea : public CWindowImpl<CNavigationArea>, public IInternalUpdateUI, public INavigationArea {
public:
    CNavigationArea() = default;
    CNavigationArea(const CNavigationArea&) = delete;
    CNavigationArea& operator=(const CNavigationArea&) = delete;
    ~CNavigationArea() override;

    // The tree-view window, a child of the splitter, with the image list and the default icons.
    HWND Create(HWND parent, DWORD style, DWORD exStyle);
    void SetController(IUIController* controller) { m_controller = controller; }

    // --- INavigationArea
    void ExpandAll() override;
    void CollapseAll() override;
    void SetIconMode(int mode) override;
    void RefreshItemState(int viewId) override;
    void Clear() override;
    bool DeleteItem(HTREEITEM item) override;
    TreeItemInfo* AddEntry(int viewId, const std::wstring& label, HTREEITEM parent, HTREEITEM insertAfter) override;
    void DeleteChildren(HTREEITEM item) override;
    TreeItemInfo* FindEntryByTag(const std::wstring& tag) override;
    HTREEITEM FindItem(int viewId) override;
    TreeItemInfo* GetEntry(HTREEITEM item) override;
    bool SelectView(int viewId) override;
    int GetOverallState() override;
    void UpdateViewStates(const std::wstring& document) override;
    void LoadDefaultIcons() override;
    void AddStateIcon(int state, int iconNumber) override;
    void SetPopupHandler(std::unique_ptr<CPopupHandler> handler) override { m_popupHandler = std::move(handler); }
    void Enable(bool enable) override;
    HWND GetWindow() const override { return m_hWnd; }

    // --- IInternalUpdateUI
    void OnUpdateUI(int, const std::wstring&) override {}

    void SetViewState(int viewId, int state);
    int GetIconMode() const { return m_iconMode; }
    HIMAGELIST GetImageList() const { return m_imageList; }
    // The image index an item shows (for the tests).
    int GetItemImage(HTREEITEM item) const;

    BEGIN_MSG_MAP(CNavigationArea)
    REFLECTED_NOTIFY_CODE_HANDLER(TVN_SELCHANGINGW, OnSelChanging)
    REFLECTED_NOTIFY_CODE_HANDLER(NM_RCLICK, OnRightClick)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    MESSAGE_HANDLER(WM_USER, OnUser)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnSelChanging(int, LPNMHDR header, BOOL&);
    LRESULT OnRightClick(int, LPNMHDR, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnUser(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    // The image list goes with the tree that shows it.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled);

    HTREEITEM Next(HTREEITEM item, WPARAM relation) const;
    void ExpandTree(HTREEITEM item, WPARAM how);
    void SetItemImage(HTREEITEM item, int image);
    int RecomputeItem(HTREEITEM item);
    void DeleteEntry(HTREEITEM item);

    std::map<HTREEITEM, std::unique_ptr<TreeItemInfo>> m_entries;
    CIconMapping m_iconMapping;
    IUIController* m_controller = nullptr;
    int m_iconMode = 0;
    HIMAGELIST m_imageList = nullptr;
    std::unique_ptr<CPopupHandler> m_popupHandler;
};
