/*
 * Keeps a tree-view control and a map of records, keyed by item handle, in step, so that selecting
 * an item activates the view whose id its record holds. AddEntry makes the item and its record
 * together, and the delete methods drop both. A selection made with the mouse, by SelectView or by
 * a right click passes through OnSelChanging, which can refuse it before the controller activates
 * the view. The icon mode decides where item pictures come from: mode 1 takes states handed in
 * from outside, mode 2 reads them from the views and lets parents show the worst state below them.
 */
#include "ui/shell/NavigationArea.h"

#include <algorithm>
#include <optional>

#include "platform/ui/Menus.h"
#include "platform/xml/Xml.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/PopupHandler.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr int kImageSize = 16;
constexpr int kInitialImages = 5;
constexpr int kImageGrowth = 2;

// The default icons: state and icon number of the resource library, in the order they are added.
constexpr std::pair<int, int> kDefaultIcons[] = {{0, 45}, {5, 29}, {1, 16}, {3, 31}, {4, 30}, {2, 6}};

}  // namespace

void CIconMapping::Add(int state, int index)
{
    m_stateToIndex[state] = index;
    m_indexToState[index] = state;
}

void CIconMapping::Clear()
{
    m_stateToIndex.clear();
    m_indexToState.clear();
}

int CIconMapping::IndexOf(int state) const
{
    const auto it = m_stateToIndex.find(state);
    return it != m_stateToIndex.end() ? it->second : 0;
}

CNavigationArea::~CNavigationArea()
{
    // Taking the subclass off first keeps WM_DESTROY from reaching OnDestroy on a half-destroyed
    // object; the image list is therefore freed below. The handle is copied because
    // UnsubclassWindow clears m_hWnd.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        SendMessageW(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
        HWND tree = m_hWnd;
        UnsubclassWindow(TRUE);
        ::DestroyWindow(tree);
    }
    if (m_imageList) ImageList_Destroy(m_imageList);
}

HWND CNavigationArea::Create(HWND parent, DWORD style, DWORD exStyle)
{
    HWND tree = CreateWindowExW(exStyle, WC_TREEVIEWW, L"", style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    // A tree that could not be subclassed is still returned, but it has no image list and its
    // messages do not reach this class.
    if (!tree || !SubclassWindow(tree)) return tree;
    m_imageList = ImageList_Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, kInitialImages, kImageGrowth);
    LoadDefaultIcons();
    return tree;
}

HTREEITEM CNavigationArea::Next(HTREEITEM item, WPARAM relation) const
{
    // Without a window this gives null, so the loops that walk the tree end at once.
    if (!m_hWnd) return nullptr;
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageW(m_hWnd, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

void CNavigationArea::ExpandTree(HTREEITEM item, WPARAM how)
{
    ::SendMessageW(m_hWnd, TVM_EXPAND, how, reinterpret_cast<LPARAM>(item));
    for (HTREEITEM child = Next(item, TVGN_CHILD); child; child = Next(child, TVGN_NEXT)) ExpandTree(child, how);
}

void CNavigationArea::ExpandAll()
{
    for (HTREEITEM root = Next(nullptr, TVGN_ROOT); root; root = Next(root, TVGN_NEXT)) ExpandTree(root, TVE_EXPAND);
    // Expanding pushes items down, so the selected one is scrolled back into view.
    if (HTREEITEM selected = Next(nullptr, TVGN_CARET))
        ::SendMessageW(m_hWnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(selected));
}

void CNavigationArea::CollapseAll()
{
    for (HTREEITEM root = Next(nullptr, TVGN_ROOT); root; root = Next(root, TVGN_NEXT)) ExpandTree(root, TVE_COLLAPSE);
}

// Both image fields are set because a tree view draws a selected item with its own picture;
// setting one alone would change the icon on selection.
void CNavigationArea::SetItemImage(HTREEITEM item, int image)
{
    TVITEMW record;
    record.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    record.hItem = item;
    record.iImage = record.iSelectedImage = image;
    ::SendMessageW(m_hWnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
}

int CNavigationArea::GetItemImage(HTREEITEM item) const
{
    TVITEMW record;
    record.mask = TVIF_HANDLE | TVIF_IMAGE;
    record.hItem = item;
    ::SendMessageW(m_hWnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return record.iImage;
}

void CNavigationArea::SetIconMode(int mode)
{
    if (mode == m_iconMode) return;
    m_iconMode = mode;
    // The mode is stored before the switch because RefreshItemState does nothing unless it already
    // reads 2.
    const int stateZero = m_iconMapping.IndexOf(0);
    switch (mode) {
    case 0: ::SendMessageW(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, 0); break;
    case 1:
        ::SendMessageW(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_imageList));
        for (const auto& [item, info] : m_entries) SetItemImage(item, stateZero);
        break;
    case 2:
        ::SendMessageW(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_imageList));
        // The id -1 stands for no view: when no item carries it, all the roots are recomputed.
        RefreshItemState(-1);
        break;
    default:
        for (const auto& [item, info] : m_entries) SetItemImage(item, stateZero);
        ::SendMessageW(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
        break;
    }
}

// The item's state: its view's summary, raised to the worst of its children.
int CNavigationArea::RecomputeItem(HTREEITEM item)
{
    TreeItemInfo* info = GetEntry(item);
    int state = 0;
    if (info && m_controller)
        if (IApplicationView* view = m_controller->GetView(info->viewId)) state = view->GetState();
    // States compare as numbers, the larger being the worse: a view in state 1 with children in
    // states 0 and 3 gives 3, and that 3 is passed on to the parent in turn.
    for (HTREEITEM child = Next(item, TVGN_CHILD); child; child = Next(child, TVGN_NEXT))
        state = std::max(state, RecomputeItem(child));
    SetItemImage(item, m_iconMapping.IndexOf(state));
    if (info) info->state = state;
    return state;
}

void CNavigationArea::RefreshItemState(int viewId)
{
    if (m_iconMode != 2) return;
    if (HTREEITEM item = FindItem(viewId)) {
        // A changed view can alter the picture of each ancestor, so the climb goes to the root and
        // the whole branch is recomputed from there.
        for (HTREEITEM parent = Next(item, TVGN_PARENT); parent; parent = Next(item, TVGN_PARENT)) item = parent;
        RecomputeItem(item);
        return;
    }
    for (HTREEITEM root = Next(nullptr, TVGN_ROOT); root; root = Next(root, TVGN_NEXT)) RecomputeItem(root);
}

void CNavigationArea::Clear()
{
    // The records go first, so a selection notice raised while the tree empties finds no record,
    // gets view id -1 and activates nothing.
    m_entries.clear();
    if (m_hWnd) ::SendMessageW(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

// The item goes before its record, because its lParam points at the record. The caller must have
// removed the children: the tree view deletes a whole branch, but only this one record is erased.
void CNavigationArea::DeleteEntry(HTREEITEM item)
{
    ::SendMessageW(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    m_entries.erase(item);
}

bool CNavigationArea::DeleteItem(HTREEITEM item)
{
    if (Next(item, TVGN_CHILD)) return false;
    DeleteEntry(item);
    return true;
}

TreeItemInfo* CNavigationArea::AddEntry(int viewId, const std::wstring& label, HTREEITEM parent, HTREEITEM insertAfter)
{
    if (!m_hWnd) return nullptr;
    // The tree's structure wants a writable text pointer, hence the copy; the control keeps its
    // own text after the insert.
    std::wstring text = label;
    TVINSERTSTRUCTW insert;
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = text.data();
    insert.item.iImage = insert.item.iSelectedImage = m_iconMapping.IndexOf(0);
    auto item =
        reinterpret_cast<HTREEITEM>(::SendMessageW(m_hWnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!item) return nullptr;
    auto info = std::make_unique<TreeItemInfo>();
    info->viewId = viewId;
    info->item = item;
    TreeItemInfo* record = info.get();
    // The map owns the record through a pointer, so its address stays valid for the caller and the
    // item's lParam until the entry is deleted or the window destroyed.
    m_entries[item] = std::move(info);
    // The record needs the item handle and the item needs the record's address, so lParam can only
    // be set in this second step.
    TVITEMW param;
    param.mask = TVIF_HANDLE | TVIF_PARAM;
    param.hItem = item;
    param.lParam = reinterpret_cast<LPARAM>(record);
    ::SendMessageW(m_hWnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&param));
    return record;
}

void CNavigationArea::DeleteChildren(HTREEITEM item)
{
    // The first child is asked for anew each round, since a deleted handle cannot lead to its
    // sibling. Grandchildren go first, so DeleteEntry meets only childless items.
    while (HTREEITEM child = Next(item, TVGN_CHILD)) {
        DeleteChildren(child);
        DeleteEntry(child);
    }
}

TreeItemInfo* CNavigationArea::FindEntryByTag(const std::wstring& tag)
{
    for (const auto& [item, info] : m_entries)
        if (info->tag == tag) return info.get();
    return nullptr;
}

HTREEITEM CNavigationArea::FindItem(int viewId)
{
    // The map is ordered by handle, not by tree position, so which item is found among several
    // with the same view id does not follow the display order.
    for (const auto& [item, info] : m_entries)
        if (info->viewId == viewId) return item;
    return nullptr;
}

// The record is looked up by the item rather than followed from the item's value, so a handle
// the area does not know gives none.
TreeItemInfo* CNavigationArea::GetEntry(HTREEITEM item)
{
    const auto it = m_entries.find(item);
    return it != m_entries.end() ? it->second.get() : nullptr;
}

// The selection message runs through OnSelChanging, which may refuse it; true therefore means that
// an item was found, not that the view was activated.
bool CNavigationArea::SelectView(int viewId)
{
    HTREEITEM item = FindItem(viewId);
    if (!item) return false;
    ::SendMessageW(m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    return true;
}

int CNavigationArea::GetOverallState()
{
    int state = 0;
    // Looking at the roots is enough in mode 2, where RecomputeItem has already raised each root
    // to the worst state of its branch.
    for (HTREEITEM root = Next(nullptr, TVGN_ROOT); root; root = Next(root, TVGN_NEXT))
        if (TreeItemInfo* info = GetEntry(root)) state = std::max(state, info->state);
    return state;
}

void CNavigationArea::SetViewState(int viewId, int state)
{
    if (m_iconMode != 1) return;
    for (const auto& [item, info] : m_entries) {
        // The loop goes on after a match, so several items standing for the same view all change.
        if (info->viewId != viewId) continue;
        info->state = state;
        SetItemImage(item, m_iconMapping.IndexOf(state));
    }
}

void CNavigationArea::UpdateViewStates(const std::wstring& document)
{
    if (m_iconMode != 1) return;
    const XmlDocument states = CreateXmlDocument(document);
    if (!states) return;
    const XmlNodeList nodes = states.selectNodes(L"//ApplicationView");
    for (long i = 0; i < nodes.length(); ++i) {
        const XmlNode node = nodes.item(i);
        // The try block sits inside the loop so that one bad node does not stop the rest. A node
        // with viewID="12" and state="3" becomes SetViewState(12, 3); one lacking either attribute
        // is skipped.
        try {
            const XmlNode viewId = node.selectSingleNode(L"./@viewID");
            const XmlNode state = node.selectSingleNode(L"./@state");
            if (!viewId || !state) continue;
            SetViewState(static_cast<int>(StringToUInt(viewId.text(), 10)),
                         static_cast<int>(StringToUInt(state.text(), 10)));
        } catch (...) {
            // A node that does not convert is passed over.
        }
    }
}

void CNavigationArea::LoadDefaultIcons()
{
    if (m_imageList) ImageList_RemoveAll(m_imageList);
    m_iconMapping.Clear();
    // State 0 comes first so that its picture takes index 0, the index IndexOf also gives for an
    // unknown state. When all six icons load, state 5 gets index 1 and state 2 gets index 5.
    for (const auto& [state, icon] : kDefaultIcons) AddStateIcon(state, icon);
}

void CNavigationArea::AddStateIcon(int state, int iconNumber)
{
    HICON icon = GetResourceIcon(iconNumber);
    if (!m_imageList || !icon) return;
    // A new picture for state 0 overwrites index 0 in place, so items already showing that index
    // follow without being touched. Other states are appended (-1) and mapped to the new index.
    const bool replaceFirst = state == 0 && ImageList_GetImageCount(m_imageList) > 0;
    // The image list copies the picture, so the icon handle stays with the resource library.
    const int index = ImageList_ReplaceIcon(m_imageList, replaceFirst ? 0 : -1, icon);
    if (index >= 0) m_iconMapping.Add(state, index);
}

// Greyed with the keyboard on it, the tree hands it to the control's window around the panes,
// which keeps what is typed meanwhile for the stop that takes the keyboard next; enabled again,
// the tree takes it back where no one else took it since.
void CNavigationArea::Enable(bool enable)
{
    if (!m_hWnd) return;
    const HWND splitter = ::GetParent(m_hWnd);
    const HWND control = splitter ? ::GetParent(splitter) : nullptr;
    // The focus has to move before the tree is disabled: a disabled window that keeps the focus
    // receives no keys.
    if (!enable && ::GetFocus() == m_hWnd && control && ::IsWindowEnabled(control) && ::IsWindowVisible(control))
        ::SetFocus(control);
    ::EnableWindow(m_hWnd, enable ? TRUE : FALSE);
    const HWND focus = ::GetFocus();
    if (enable && (!focus || (focus == control && control)) && ::IsWindowVisible(m_hWnd)) ::SetFocus(m_hWnd);
}

LRESULT CNavigationArea::OnSelChanging(int, LPNMHDR header, BOOL&)
{
    if (!m_controller) return 0;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    // A handle without a record, or no item at all, counts as view -1, which is reported in the
    // event but never activated.
    const TreeItemInfo* next = GetEntry(change->itemNew.hItem);
    const int newViewId = next ? next->viewId : -1;
    if (m_controller->AreViewChangingEventsEnabled()) {
        const TreeItemInfo* old = GetEntry(change->itemOld.hItem);
        CViewChangingEventImpl changing(old ? old->viewId : -1, newViewId);
        // Returning 1 makes the tree view keep its old selection. The refusal counts only if
        // DispatchEvent returned true.
        if (m_controller->DispatchEvent(changing) && !changing.IsAllowed()) return 1;
    }
    if (newViewId != -1) m_controller->ActivateView(newViewId);
    return 0;
}

LRESULT CNavigationArea::OnRightClick(int, LPNMHDR, BOOL&)
{
    const DWORD position = GetMessagePos();
    // The words are sign-extended because screen coordinates can be negative: x = -10 arrives as
    // 65526 and becomes -10 again through the cast to short.
    const POINT screen{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    TVHITTESTINFO hit;
    hit.pt = screen;
    ::ScreenToClient(m_hWnd, &hit.pt);
    // A right click does not move the selection by itself, so the item under the pointer is
    // selected here; this activates its view just as a left click would.
    if (auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))))
        ::SendMessageW(m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    if (screen.x < 0 || screen.y < 0 || !m_popupHandler) return 0;
    POINT at = screen;
    if (!MonitorFromPoint(at, MONITOR_DEFAULTTONULL)) {
        MONITORINFO info;
        if (GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info))
            at.x = std::clamp(at.x, info.rcWork.left, info.rcWork.right - 1);
    }
    m_popupHandler->Show(m_hWnd, at);
    return 0;
}

LRESULT CNavigationArea::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    ::SendMessageW(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    // The list has been taken off the tree by now, and the pointer is cleared so that the
    // destructor does not free it again.
    if (m_imageList) ImageList_Destroy(m_imageList);
    m_imageList = nullptr;
    // The menu is a window-system object shown only by this tree: it goes with the tree, not
    // with the area, which a control keeps until its last reference is released.
    m_popupHandler.reset();
    m_entries.clear();
    // Left unhandled so that the tree view's own window procedure also sees the message and cleans
    // up.
    bHandled = FALSE;
    return 0;
}

LRESULT CNavigationArea::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // The popup menu is owned by the tree window, so the chosen command arrives here with its id
    // in the low word.
    if (m_popupHandler) m_popupHandler->Command(LOWORD(wParam));
    return 0;
}

LRESULT CNavigationArea::OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    int viewId = 0;
    unsigned long helpId = info ? static_cast<unsigned long>(info->dwContextId) : 0;
    if (m_controller) {
        // The help id of the active view's window takes precedence; with no such window, view 0
        // and the id from the message are used.
        if (IApplicationView* active = m_controller->GetView(m_controller->GetActiveViewId());
            active && ::IsWindow(active->GetWindow())) {
            viewId = m_controller->GetActiveViewId();
            helpId = ::GetWindowContextHelpId(active->GetWindow());
        }
        m_controller->ShowHelp(viewId, helpId);
    }
    return TRUE;
}
