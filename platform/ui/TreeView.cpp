/*
 * Keeps the items of a tree window, paints them, and turns messages, mouse and keys into changes.
 * TreeProc passes each request to a function that gets its TreeState through StateOf. The items
 * are linked by plain pointers, and the rows on screen are worked out anew by Rows from the
 * expanded flags, so a row number holds only until the tree changes. Functions that alter items or
 * scrolling finish with Changed or ScrollTo, which clamp the position, set the bars and repaint.
 * Notifying the parent may alter the tree or destroy the window, so pointers held across a
 * notification must be looked up again.
 */
#include "platform/ui/TreeView.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Scrolling.h"

namespace {

constexpr int kItemHeight = 18;
constexpr int kIndent = 19;
constexpr int kImageSize = 16;
constexpr int kWheelRows = 3;  // rows that one notch of the wheel scrolls

// One item. The state's map owns it; parent and children only point, so an item must leave its
// parent's children before it is erased from the map.
struct Node {
    std::wstring text;
    int image = 0;
    int selectedImage = 0;
    LPARAM param = 0;
    bool expanded = false;
    // Set back to -1 whenever the text or the font changes, which makes LabelRight measure again.
    int width = -1;  // of the label as drawn, measured when first needed
    std::uintptr_t handle = 0;
    Node* parent = nullptr;
    std::vector<Node*> children;
};

struct TreeState {
    // Not in nodes and without a handle, so Find does not return it and TVM_GETCOUNT does not
    // count it. Its null parent ends the walks up the tree.
    Node root;  // stands for TVI_ROOT; its children are the root items
    std::map<std::uintptr_t, std::unique_ptr<Node>> nodes;  // by handle: in the order they were made
    Node* selected = nullptr;
    HIMAGELIST images = nullptr;  // the caller's
    int top = 0;                  // the first row shown
    int left = 0;                 // pixels of the rows scrolled out at the left
    // Kept so that Resized can tell what was in sight before the client area changed.
    int page = 0;                 // rows the client area showed when the bars were last set
    int wheel = 0;                // wheel movement not yet scrolled
};

TreeState& StateOf(HWND hwnd) { return quillon::ui::detail::ControlState<TreeState>(hwnd); }

// Item handles count up through the process: they come in the order the items were made, as
// callers that walk items by handle expect, and no tree takes another tree's handle for its own.
std::uintptr_t NextHandle()
{
    // Atomic, so trees on different threads also draw different numbers. A handle kept after its
    // item was deleted finds nothing, rather than a newer item.
    static std::atomic<std::uintptr_t> next{0x10000};
    return next++;
}

HTREEITEM HandleOf(const Node* node) { return reinterpret_cast<HTREEITEM>(node->handle); }

// The item behind a handle the tree gave out, or null.
Node* Find(TreeState& state, HTREEITEM item)
{
    auto it = state.nodes.find(reinterpret_cast<std::uintptr_t>(item));
    return it == state.nodes.end() ? nullptr : it->second.get();
}

// A parent given as TVI_ROOT or null is the root.
Node* FindParent(TreeState& state, HTREEITEM item)
{
    // An unknown handle gives null, not the root, so an insert under a deleted parent fails
    // instead of landing at the top level.
    return item == nullptr || item == TVI_ROOT ? &state.root : Find(state, item);
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

int Depth(const Node* node)
{
    int depth = 0;
    // The walk stops at the state's root, which has no parent: a root item has depth 0, its child
    // 1.
    for (const Node* p = node->parent; p && p->parent; p = p->parent) ++depth;
    return depth;
}

// The rows shown: the root items and the children of opened items, in order.
void CollectRows(const Node& node, std::vector<Node*>& rows)
{
    // Goes down into a child right after adding it, which gives the order from top to bottom. A
    // closed child hides its whole branch, even items in it that are marked expanded.
    for (Node* child : node.children) {
        rows.push_back(child);
        if (child->expanded) CollectRows(*child, rows);
    }
}

std::vector<Node*> Rows(TreeState& state)
{
    std::vector<Node*> rows;
    CollectRows(state.root, rows);
    return rows;
}

// -1 also for an item that exists but lies in a closed branch.
int RowOf(TreeState& state, const Node* node)
{
    auto rows = Rows(state);
    auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

SIZE ClientSize(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return SIZE{client.right - client.left, client.bottom - client.top};
}

// Counts whole rows only: a client height of 100 gives 5. It is at least 1, so paging still moves
// in a very low window.
int PageRows(HWND hwnd) { return std::max<int>(1, ClientSize(hwnd).cy / kItemHeight); }

HFONT FontOf(HWND hwnd)
{
    // A null answer means no font was set. Measuring and drawing both come through here, so label
    // widths match the text drawn.
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int TextWidth(HWND hwnd, const std::wstring& text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // Without a device context the width is estimated at 6 pixels a character, so 8 characters
    // give 48.
    if (!dc) return static_cast<int>(text.size()) * 6;
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
    SIZE size;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

// Where an item's own part begins: after the indentation and the button column.
int ContentLeft(HWND hwnd, const Node* node)
{
    // Each level takes one column, and TVS_LINESATROOT adds one for the root items. A root item
    // starts at 1 * 19 + 2 = 21 with that style and at 2 without it.
    int columns = Depth(node) + ((Style(hwnd) & TVS_LINESATROOT) ? 1 : 0);
    return columns * kIndent + 2;
}

// The image and a gap of 3 pixels before the label; nothing while no image list is set.
int ImageWidth(TreeState& state) { return state.images ? kImageSize + 3 : 0; }

// Where the label's row ends on the right, counted from the tree's left edge before any sideways
// scrolling.
int LabelRight(HWND hwnd, TreeState& state, Node* node)
{
    // The 4 extra pixels leave room beside the text, which Draw starts 2 pixels into the label.
    // With content at 21, images set and a text of 50, the label ends at 21 + 19 + 54 = 94.
    if (node->width < 0) node->width = TextWidth(hwnd, node->text) + 4;
    return ContentLeft(hwnd, node) + ImageWidth(state) + node->width;
}

// The label's place in the rows as they lie, before any sideways scrolling: the row's top is
// counted from the first row shown, its left from the tree's left edge.
RECT LabelRect(HWND hwnd, TreeState& state, Node* node, int row)
{
    const int right = LabelRight(hwnd, state, node);
    // Negative for a row above the first one shown. Subtract state.left to get client coordinates.
    const int top = (row - state.top) * kItemHeight;
    return RECT{right - node->width, top, right, top + kItemHeight};
}

// How far the rows shown reach to the right.
int RowsWidth(HWND hwnd, TreeState& state)
{
    int width = 0;
    for (Node* node : Rows(state)) width = std::max(width, LabelRight(hwnd, state, node));
    return width;
}

void SetBar(HWND hwnd, int bar, int all, int page, int position)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range's end is inclusive: 20 rows give nMax 19, and with a page of 5 the bar's last
    // position is 15, the same limit UpdateBars puts on top.
    info.nMax = std::max(all - 1, 0);
    info.nPage = static_cast<UINT>(std::max(page, 0));
    info.nPos = position;
    SetScrollInfo(hwnd, bar, &info, TRUE);
}

// The bars show the rows against the client area, and what is scrolled stays within the rows. A
// bar that comes or goes changes the client area, so the second pass works from the final one.
void UpdateBars(HWND hwnd, TreeState& state)
{
    const int rows = static_cast<int>(Rows(state).size());
    const int width = RowsWidth(hwnd, state);
    for (int pass = 0; pass < 2; ++pass) {
        const int page = PageRows(hwnd);
        const int clientWidth = static_cast<int>(ClientSize(hwnd).cx);
        // The inner max covers content smaller than the window: 3 rows on a page of 5 would
        // otherwise give an upper bound of -2, and std::clamp needs its bounds in order.
        state.top = std::clamp(state.top, 0, std::max(0, rows - page));
        state.left = std::clamp(state.left, 0, std::max(0, width - clientWidth));
        SetBar(hwnd, SB_VERT, rows, page, state.top);
        SetBar(hwnd, SB_HORZ, width, clientWidth, state.left);
    }
    // Read after the bars are set, because a sideways bar takes height from the client area.
    state.page = PageRows(hwnd);
}

// What the tree shows changed: the bars follow, and it is drawn again.
void Changed(HWND hwnd)
{
    UpdateBars(hwnd, StateOf(hwnd));
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Moves by as little as brings the row into sight. The state's top may be passed as the row, which
// keeps the position and only fits it to the rows that are left.
void ScrollTo(HWND hwnd, TreeState& state, int row)
{
    UpdateBars(hwnd, state);  // the page as the rows' bars leave it
    int page = PageRows(hwnd);
    if (row < state.top) state.top = row;
    // The row becomes the last whole one: with top 10, page 5 and row 17, top becomes 13 and rows
    // 13 to 17 show.
    if (row >= state.top + page) state.top = row - page + 1;
    Changed(hwnd);
}

// The item's branch opens and its row comes into sight, and its label sideways too: a label out
// of sight comes in with as much of its row's lines on its left as fit, its start before its end.
BOOL EnsureVisible(HWND hwnd, TreeState& state, Node* node)
{
    if (!node) return FALSE;
    // Only the ancestors open, not the item itself. This has to come before RowOf, which finds no
    // row in a closed branch.
    for (Node* p = node->parent; p && p != &state.root; p = p->parent) p->expanded = true;
    const int row = RowOf(state, node);
    ScrollTo(hwnd, state, row);
    const RECT label = LabelRect(hwnd, state, node, row);
    const int clientWidth = static_cast<int>(ClientSize(hwnd).cx);
    // In a client width of 150, a label from 120 to 200 gives left = min(120, 50) = 50, so its end
    // just fits. One from 120 to 400 gives min(120, 250) = 120, so its start shows and its end is
    // cut.
    if (label.left < state.left || label.right > state.left + clientWidth)
        state.left = std::min<int>(label.left, std::max<int>(0, label.right - clientWidth));
    ScrollTo(hwnd, state, row);  // a sideways bar that came takes a row of the page
    return TRUE;
}

// The window changed size: a selected row that was in sight stays in sight, sideways too.
void Resized(HWND hwnd)
{
    TreeState& state = StateOf(hwnd);
    const int row = state.selected ? RowOf(state, state.selected) : -1;
    // The window already has its new size here, so the old page is the one to compare with.
    // Shrinking from 10 rows to 5 with top 0 and row 8 selected counts as shown, and EnsureVisible
    // then moves top to 4. A row of -1 fails the test, as top is not negative.
    const bool wasShown = row >= state.top && row < state.top + state.page;
    Changed(hwnd);
    if (wasShown) EnsureVisible(hwnd, state, state.selected);
}

// A person moved a bar (WM_VSCROLL, WM_HSCROLL): rows up and down, pixels sideways.
void Scroll(HWND hwnd, int bar, WORD code, int thumb)
{
    TreeState& state = StateOf(hwnd);
    const bool vertical = bar == SB_VERT;
    // A reference, so the cases below change the state directly. They may step outside the rows;
    // Changed brings the value back before anything is drawn.
    int& at = vertical ? state.top : state.left;
    const int line = vertical ? 1 : kIndent;
    const int page = vertical ? PageRows(hwnd) : static_cast<int>(ClientSize(hwnd).cx);
    switch (code) {
    case SB_LINEUP: at -= line; break;
    case SB_LINEDOWN: at += line; break;
    case SB_PAGEUP: at -= page; break;
    case SB_PAGEDOWN: at += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: at = thumb; break;
    case SB_TOP: at = 0; break;
    // Deliberately past the last position; the clamp in UpdateBars turns it into the furthest one
    // that fills the page.
    case SB_BOTTOM: at = vertical ? static_cast<int>(Rows(state).size()) : RowsWidth(hwnd, state); break;
    default: return;
    }
    Changed(hwnd);
}

// Whole notches of the wheel scroll rows; what is left over waits for the next turn.
void Wheel(HWND hwnd, WPARAM wParam)
{
    TreeState& state = StateOf(hwnd);
    state.wheel += GET_WHEEL_DELTA_WPARAM(wParam);
    // With 120 to a notch, two turns of 80 make 160: one notch scrolls and 40 stays. Division and
    // remainder both round toward zero, so backward turns add up in the same way with negative
    // values.
    const int notches = state.wheel / WHEEL_DELTA;
    state.wheel %= WHEEL_DELTA;
    if (notches == 0) return;
    // A positive delta is a turn away from the user and moves toward the first row, hence the
    // subtraction.
    state.top -= notches * kWheelRows;
    Changed(hwnd);
}

TVITEMW Describe(TreeState& state, Node* node)
{
    TVITEMW item;
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    if (!node) return item;
    item.hItem = HandleOf(node);
    // Both flags are worked out from the tree at the time of the call, so a description made
    // before a notification may be out of date after it.
    item.state = (node == state.selected ? TVIS_SELECTED : 0) | (node->expanded ? TVIS_EXPANDED : 0);
    item.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
    item.lParam = node->param;
    return item;
}

// Asks the parent first; a refusal keeps the selection. The parent may change the tree while it
// is asked, so the new item is looked up again afterwards.
BOOL Select(HWND hwnd, Node* node, UINT action)
{
    TreeState& state = StateOf(hwnd);
    if (node == state.selected) {
        // Selecting the selected item again sends no notification; it only opens its branch and
        // scrolls to it.
        if (node) EnsureVisible(hwnd, state, node);
        return TRUE;
    }
    NMTREEVIEWW change;
    change.action = action;
    change.itemOld = Describe(state, state.selected);
    change.itemNew = Describe(state, node);
    HTREEITEM wanted = HandleOf(node);
    // A nonzero answer from the parent is the refusal. From here on the node pointer may be
    // dangling; only the handle is used.
    if (quillon::ui::detail::SendNotify(hwnd, TVN_SELCHANGINGW, &change.hdr)) return FALSE;
    if (!IsWindow(hwnd)) return FALSE;
    TreeState& now = StateOf(hwnd);
    Node* target = wanted ? Find(now, wanted) : nullptr;
    if (wanted && !target) return FALSE;
    // Described again, because the handler may have altered, deleted or replaced the old
    // selection.
    change.itemOld = Describe(now, now.selected);
    now.selected = target;
    // Before the second description, and before the parent hears of the change, so that the
    // handler finds the new item in sight.
    if (target) EnsureVisible(hwnd, now, target);
    change.itemNew = Describe(now, target);
    InvalidateRect(hwnd, nullptr, TRUE);
    quillon::ui::detail::SendNotify(hwnd, TVN_SELCHANGEDW, &change.hdr);
    return TRUE;
}

// An item does not count as its own ancestor, so closing the selected item leaves the selection
// alone.
bool IsAncestor(const Node* ancestor, const Node* node)
{
    for (const Node* p = node ? node->parent : nullptr; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

BOOL Expand(HWND hwnd, Node* node, WPARAM code)
{
    // An item without children is refused and its flag stays as it was.
    if (!node || node->children.empty()) return FALSE;
    TreeState& state = StateOf(hwnd);
    // Keeps the two bits that hold collapse, expand or toggle and drops further flags a caller may
    // add. Zero in these bits is refused below, before anything changes.
    WPARAM action = code & 0x3;
    bool open = action == TVE_TOGGLE ? !node->expanded : action == TVE_EXPAND;
    if (action != TVE_EXPAND && action != TVE_COLLAPSE && action != TVE_TOGGLE) return FALSE;
    node->expanded = open;
    // A selection inside the closing branch would have no row, so it is offered to the closed
    // item. This goes through Select, so the parent is notified and may destroy the window; hence
    // the check and the fresh StateOf after it.
    if (!open && IsAncestor(node, state.selected)) Select(hwnd, node, TVC_UNKNOWN);
    if (IsWindow(hwnd)) ScrollTo(hwnd, StateOf(hwnd), StateOf(hwnd).top);
    return TRUE;
}

// Erases a whole branch from the map, children first, since erasing an item destroys its list of
// children. The caller must already have taken the branch's top item out of its parent's list.
void Forget(TreeState& state, Node* node)
{
    for (Node* child : node->children) Forget(state, child);
    // Clears the selection without a notification, so that it does not point at a destroyed item.
    if (state.selected == node) state.selected = nullptr;
    state.nodes.erase(node->handle);
}

BOOL Delete(HWND hwnd, HTREEITEM item)
{
    TreeState& state = StateOf(hwnd);
    Node* node = item == nullptr || item == TVI_ROOT ? &state.root : Find(state, item);
    if (!node) return FALSE;
    if (node == &state.root) {
        state.nodes.clear();
        // The root is not in the map, so its list is emptied separately; its pointers went stale
        // with the line above.
        state.root.children.clear();
        state.selected = nullptr;
    } else {
        // Before Forget, which destroys the node and with it the way to its parent.
        std::erase(node->parent->children, node);
        Forget(state, node);
    }
    // Rows may have gone from above or below the view; the old top is kept as far as the remaining
    // rows allow.
    ScrollTo(hwnd, state, state.top);
    return TRUE;
}

// Takes only the fields named in the mask, for new items and for changes alike, so an unnamed
// field keeps its value.
void Apply(Node& node, const TVITEMW& item)
{
    if (item.mask & TVIF_TEXT) {
        node.text = item.pszText ? item.pszText : L"";
        node.width = -1;
    }
    if (item.mask & TVIF_IMAGE) node.image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) node.selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM) node.param = item.lParam;
    // Expansion is the one state bit taken here. The selection belongs to the tree and changes
    // through Select, which tells the parent.
    if ((item.mask & TVIF_STATE) && (item.stateMask & TVIS_EXPANDED)) node.expanded = (item.state & TVIS_EXPANDED) != 0;
}

LRESULT Insert(HWND hwnd, const TVINSERTSTRUCTW* insert)
{
    TreeState& state = StateOf(hwnd);
    if (!insert) return 0;
    Node* parent = FindParent(state, insert->hParent);
    if (!parent) return 0;
    auto& siblings = parent->children;
    auto node = std::make_unique<Node>();
    Apply(*node, insert->item);
    node->parent = parent;
    // The end is the default, used for TVI_LAST and for null. TVI_SORT goes before the first
    // sibling with a greater text, comparing character values, so "Z" comes before "a" and an
    // equal text goes after those already there.
    auto where = siblings.end();
    if (insert->hInsertAfter == TVI_FIRST) {
        where = siblings.begin();
    } else if (insert->hInsertAfter == TVI_SORT) {
        where = std::find_if(siblings.begin(), siblings.end(), [&](Node* n) { return n->text > node->text; });
    } else if (insert->hInsertAfter && insert->hInsertAfter != TVI_LAST) {
        // Only the new parent's own children count: a handle that is unknown or belongs to another
        // branch fails the insert. Nothing has been linked yet, so the new node is simply freed.
        auto after = std::find(siblings.begin(), siblings.end(), Find(state, insert->hInsertAfter));
        if (after == siblings.end()) return 0;
        where = after + 1;
    }
    // Kept because the move into the map below empties node. The map entry then owns the item
    // under this address, which stays valid while the map grows.
    Node* raw = node.get();
    raw->handle = NextHandle();
    siblings.insert(where, raw);
    state.nodes.emplace(raw->handle, std::move(node));
    Changed(hwnd);
    return reinterpret_cast<LRESULT>(HandleOf(raw));
}

BOOL GetItem(HWND hwnd, TVITEMW* item)
{
    TreeState& state = StateOf(hwnd);
    Node* node = item ? Find(state, item->hItem) : nullptr;
    if (!node) return FALSE;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // Leaves a place for the closing zero: with cchTextMax 5, "Folder" comes back as "Fold". A
        // size of 0 or less was skipped above, so the subtraction stays in range.
        size_t count = std::min(node->text.size(), static_cast<size_t>(item->cchTextMax - 1));
        node->text.copy(item->pszText, count);
        item->pszText[count] = L'\0';
    }
    if (item->mask & TVIF_IMAGE) item->iImage = node->image;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = node->selectedImage;
    if (item->mask & TVIF_PARAM) item->lParam = node->param;
    if (item->mask & TVIF_CHILDREN) item->cChildren = node->children.empty() ? 0 : 1;
    // Only the bits the caller asked for in stateMask are reported; stateMask itself is left as
    // given.
    if (item->mask & TVIF_STATE) item->state = Describe(state, node).state & item->stateMask;
    return TRUE;
}

BOOL SetItem(HWND hwnd, const TVITEMW* item)
{
    Node* node = item ? Find(StateOf(hwnd), item->hItem) : nullptr;
    if (!node) return FALSE;
    Apply(*node, *item);
    Changed(hwnd);
    return TRUE;
}

// The neighbour step places away under the same parent, or null past either end. The position is
// signed, so that stepping back from the first child gives -1 and not a huge index.
Node* Sibling(Node* node, int step)
{
    if (!node || !node->parent) return nullptr;
    auto& siblings = node->parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), node) - siblings.begin() + step;
    return at < 0 || at >= static_cast<std::ptrdiff_t>(siblings.size()) ? nullptr : siblings[static_cast<size_t>(at)];
}

// Steps through the rows on screen order, so it crosses between parents and children, unlike
// Sibling. Null at the ends and for an item in a closed branch.
Node* VisibleStep(TreeState& state, Node* node, int step)
{
    auto rows = Rows(state);
    int row = node ? RowOf(state, node) : -1;
    if (row < 0) return nullptr;
    int next = row + step;
    return next < 0 || next >= static_cast<int>(rows.size()) ? nullptr : rows[static_cast<size_t>(next)];
}

LRESULT NextItem(HWND hwnd, WPARAM code, HTREEITEM item)
{
    TreeState& state = StateOf(hwnd);
    // Null for codes that need no item; the cases that use it accept null and answer null.
    Node* node = Find(state, item);
    Node* found = nullptr;
    switch (code) {
    case TVGN_ROOT: found = state.root.children.empty() ? nullptr : state.root.children.front(); break;
    case TVGN_CARET: found = state.selected; break;
    case TVGN_CHILD: {
        // Looked up apart from node, so that TVI_ROOT or null asks for the first root item.
        Node* parent = FindParent(state, item);
        found = parent && !parent->children.empty() ? parent->children.front() : nullptr;
        break;
    }
    case TVGN_NEXT: found = Sibling(node, 1); break;
    case TVGN_PREVIOUS: found = Sibling(node, -1); break;
    // The state's root is not an item, so a root item's parent is reported as null.
    case TVGN_PARENT: found = node && node->parent != &state.root ? node->parent : nullptr; break;
    case TVGN_FIRSTVISIBLE: {
        auto rows = Rows(state);
        found = state.top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(state.top)] : nullptr;
        break;
    }
    case TVGN_NEXTVISIBLE: found = VisibleStep(state, node, 1); break;
    case TVGN_PREVIOUSVISIBLE: found = VisibleStep(state, node, -1); break;
    default: break;
    }
    return reinterpret_cast<LRESULT>(found ? HandleOf(found) : nullptr);
}

// Finds the row from y, then compares x with the parts of that row from right to left. The flags
// are filled in even when no item is hit.
LRESULT HitTest(HWND hwnd, TVHITTESTINFO* info)
{
    if (!info) return 0;
    TreeState& state = StateOf(hwnd);
    info->hItem = nullptr;
    info->flags = TVHT_NOWHERE;
    auto rows = Rows(state);
    // Needed before the division: -5 / 18 is 0 and would hit the first row shown.
    if (info->pt.y < 0) return 0;
    int row = state.top + info->pt.y / kItemHeight;
    if (row >= static_cast<int>(rows.size())) return 0;
    Node* node = rows[static_cast<size_t>(row)];
    int content = ContentLeft(hwnd, node);
    RECT label = LabelRect(hwnd, state, node, row);
    // Label and content positions ignore sideways scrolling, so the point is moved into the same
    // coordinates. With left at 30, a click at 10 is tested as 40.
    LONG x = info->pt.x + state.left;
    // The same conditions as in DrawButton, so that a click finds a button only where one is
    // drawn. The whole column counts, not just the box: with content at 21 that is x from 2 to 20.
    bool hasButton = !node->children.empty() && (Style(hwnd) & TVS_HASBUTTONS) && content > kIndent;
    if (x >= label.right)
        info->flags = TVHT_ONITEMRIGHT;
    else if (x >= label.left)
        info->flags = TVHT_ONITEMLABEL;
    else if (x >= content && state.images)
        info->flags = TVHT_ONITEMICON;
    else if (hasButton && x >= content - kIndent)
        info->flags = TVHT_ONITEMBUTTON;
    else
        info->flags = TVHT_ONITEMINDENT;
    info->hItem = HandleOf(node);
    return reinterpret_cast<LRESULT>(info->hItem);
}

BOOL ItemRect(HWND hwnd, BOOL textOnly, RECT* rect)
{
    if (!rect) return FALSE;
    TreeState& state = StateOf(hwnd);
    HTREEITEM item;
    // The caller puts the item's handle into the first bytes of the rectangle that takes the
    // answer, so it must be read before the rectangle is written. Copying the bytes avoids reading
    // a RECT as another type.
    std::memcpy(&item, rect, sizeof item);
    Node* node = Find(state, item);
    int row = node ? RowOf(state, node) : -1;
    if (row < 0) return FALSE;
    *rect = LabelRect(hwnd, state, node, row);
    // From the tree's own coordinates to the client's. Rows outside the page also get a rectangle,
    // above or below the client area.
    OffsetRect(rect, -state.left, 0);
    // The whole row spans the client area whatever the sideways scrolling, so only the top and
    // bottom of the label are kept.
    if (!textOnly) {
        RECT client;
        GetClientRect(hwnd, &client);
        rect->left = 0;
        rect->right = client.right;
    }
    return TRUE;
}

POINT ClickPoint(LPARAM lParam)
{
    return POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                 static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

void Click(HWND hwnd, LPARAM lParam, bool twice)
{
    SetFocus(hwnd);
    TVHITTESTINFO hit;
    hit.pt = ClickPoint(lParam);
    // HitTest answers null where there is no row; Find turns that into a null node, and the flags
    // then match neither test below.
    Node* node = Find(StateOf(hwnd), reinterpret_cast<HTREEITEM>(HitTest(hwnd, &hit)));
    // A second press on a button toggles again, so quick clicks on it each count. On the item
    // itself only the double click toggles, as the first press already selected it.
    if (hit.flags == TVHT_ONITEMBUTTON || (twice && (hit.flags & TVHT_ONITEM))) {
        Expand(hwnd, node, TVE_TOGGLE);
        return;
    }
    if (node && (hit.flags & TVHT_ONITEM)) Select(hwnd, node, TVC_BYMOUSE);
}

void Key(HWND hwnd, WPARAM key)
{
    // Enter goes to the parent as a notification, even when the tree is empty or nothing is
    // selected.
    if (key == VK_RETURN) {
        NMHDR enter;
        quillon::ui::detail::SendNotify(hwnd, NM_RETURN, &enter);
        return;
    }
    TreeState& state = StateOf(hwnd);
    Node* current = state.selected;
    auto rows = Rows(state);
    // Needed for front and back below.
    if (rows.empty()) return;
    Node* target = nullptr;
    switch (key) {
    // With nothing selected, both arrows start at the first row. At either end VisibleStep gives
    // null and the selection stays.
    case VK_UP: target = current ? VisibleStep(state, current, -1) : rows.front(); break;
    case VK_DOWN: target = current ? VisibleStep(state, current, 1) : rows.front(); break;
    case VK_HOME: target = rows.front(); break;
    case VK_END: target = rows.back(); break;
    // An open item closes first; a second press then moves to its parent. For a root item there is
    // nothing further to do.
    case VK_LEFT:
        if (current && current->expanded && !current->children.empty())
            Expand(hwnd, current, TVE_COLLAPSE);
        else if (current && current->parent != &state.root)
            target = current->parent;
        break;
    // The mirror of the left key: the first press opens the item, the next moves to its first
    // child. An item without children ignores it.
    case VK_RIGHT:
        if (current && !current->children.empty() && !current->expanded)
            Expand(hwnd, current, TVE_EXPAND);
        else if (current && !current->children.empty())
            target = current->children.front();
        break;
    default: break;
    }
    if (target) Select(hwnd, target, TVC_BYKEYBOARD);
}

void DrawLines(HDC dc, HWND hwnd, const Node* node, int y)
{
    DWORD style = Style(hwnd);
    if (!(style & TVS_HASLINES)) return;
    HPEN pen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, pen);
    int content = ContentLeft(hwnd, node);
    int mid = y + kItemHeight / 2;
    // A root item without TVS_LINESATROOT has its content at 2, so it has no column to draw in.
    if (content > kIndent) {
        // The middle of the column before the content: 21 - 9 - 2 = 10. DrawButton uses the same
        // sum, which puts its box on the crossing of the lines.
        int x = content - kIndent / 2 - 2;
        bool root = node->parent->parent == nullptr;
        MoveToEx(dc, x, mid, nullptr);
        LineTo(dc, content, mid);
        // The upright starts at the top of the row to meet the row above, except for the first
        // root item, which has nothing above it. It stops at the middle when no sibling follows.
        MoveToEx(dc, x, root && !Sibling(const_cast<Node*>(node), -1) ? mid : y, nullptr);
        LineTo(dc, x, Sibling(const_cast<Node*>(node), 1) ? y + kItemHeight : mid);
    }
    // The lines of the ancestors that have later siblings pass through this row.
    for (const Node* p = node->parent; p && p->parent; p = p->parent) {
        int x = ContentLeft(hwnd, p) - kIndent / 2 - 2;
        // An ancestor without a column gives a negative x, 2 - 9 - 2 = -9, and is passed over.
        if (x > 0 && Sibling(const_cast<Node*>(p), 1)) {
            MoveToEx(dc, x, y, nullptr);
            LineTo(dc, x, y + kItemHeight);
        }
    }
    SelectObject(dc, old);
    // Only after the old pen is selected back, since a pen still selected in a device context must
    // not be deleted.
    DeleteObject(pen);
}

void DrawButton(HDC dc, HWND hwnd, const Node* node, int y)
{
    int content = ContentLeft(hwnd, node);
    if (node->children.empty() || !(Style(hwnd) & TVS_HASBUTTONS) || content <= kIndent) return;
    int cx = content - kIndent / 2 - 2;
    int cy = y + kItemHeight / 2;
    // Right and bottom edges are not painted, so the box is 9 pixels each way with cx, cy in its
    // centre.
    RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
    // Drawn after DrawLines, so that the fill covers the lines running behind the button.
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, cx - 2, cy, nullptr);
    // LineTo leaves out its end point: the stroke runs from cx - 2 to cx + 2, 5 pixels. The
    // upright one, which makes the minus a plus, is the same for a closed item.
    LineTo(dc, cx + 3, cy);
    if (!node->expanded) {
        MoveToEx(dc, cx, cy - 2, nullptr);
        LineTo(dc, cx, cy + 3);
    }
    SelectObject(dc, old);
}

void Draw(HWND hwnd, HDC dc)
{
    TreeState& state = StateOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
    POINT origin{};
    // Shifts all later drawing by the sideways scrolling, so the helpers can use the tree's own
    // coordinates. The background is filled before this, as its rectangle is in client
    // coordinates.
    OffsetViewportOrgEx(dc, -state.left, 0, &origin);
    SetBkMode(dc, TRANSPARENT);
    bool focused = GetFocus() == hwnd;
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    auto rows = Rows(state);
    for (int row = state.top; row < static_cast<int>(rows.size()); ++row) {
        int y = (row - state.top) * kItemHeight;
        // The row cut off by the lower edge is still drawn, though PageRows does not count it.
        if (y >= client.bottom) break;
        Node* node = rows[static_cast<size_t>(row)];
        bool selected = node == state.selected;
        DrawLines(dc, hwnd, node, y);
        DrawButton(dc, hwnd, node, y);
        if (state.images)
            ImageList_Draw(state.images, selected ? node->selectedImage : node->image, dc, ContentLeft(hwnd, node),
                           y + (kItemHeight - kImageSize) / 2, ILD_TRANSPARENT);
        RECT label = LabelRect(hwnd, state, node, row);
        // Without the focus the selection shows only under TVS_SHOWSELALWAYS, and then on the
        // button colour with ordinary text. The highlight colours are kept for the focused tree.
        bool marked = selected && (focused || (GetWindowLongPtrW(hwnd, GWL_STYLE) & TVS_SHOWSELALWAYS));
        if (marked) FillRect(dc, &label, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(dc, !enabled            ? GetSysColor(COLOR_GRAYTEXT)
                         : marked && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                             : GetSysColor(COLOR_WINDOWTEXT));
        RECT text = label;
        text.left += 2;
        DrawTextW(dc, node->text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The device context belongs to the caller, so the origin and the font go back to what they
    // were.
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    SelectObject(dc, oldFont);
}

LRESULT TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    quillon::ui::detail::KeepControlState<TreeState>(hwnd, message);
    switch (message) {
    // In a dialog this leaves the arrow keys to the tree; otherwise they would move the focus to
    // another control.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case TVM_INSERTITEMW: return Insert(hwnd, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
    case TVM_DELETEITEM: return Delete(hwnd, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: return Expand(hwnd, Find(StateOf(hwnd), reinterpret_cast<HTREEITEM>(lParam)), wParam);
    case TVM_GETITEMRECT: return ItemRect(hwnd, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT: return static_cast<LRESULT>(StateOf(hwnd).nodes.size());
    case TVM_GETINDENT: return kIndent;
    case TVM_GETIMAGELIST: return wParam == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(StateOf(hwnd).images) : 0;
    case TVM_SETIMAGELIST: {
        if (wParam != TVSIL_NORMAL) return 0;
        // The caller gets the previous list back and has to free it if need be; the tree destroys
        // neither. Changed follows because images shift the labels and so the width of the rows.
        HIMAGELIST old = std::exchange(StateOf(hwnd).images, reinterpret_cast<HIMAGELIST>(lParam));
        Changed(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: return NextItem(hwnd, wParam, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SELECTITEM: {
        if (wParam != TVGN_CARET) return FALSE;
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        Node* node = Find(StateOf(hwnd), item);
        if (item && !node) return FALSE;
        return Select(hwnd, node, TVC_UNKNOWN);
    }
    case TVM_GETVISIBLECOUNT: return PageRows(hwnd);
    case TVM_HITTEST: return HitTest(hwnd, reinterpret_cast<TVHITTESTINFO*>(lParam));
    case TVM_ENSUREVISIBLE:
        // An unknown handle becomes null here, which EnsureVisible answers with FALSE.
        return EnsureVisible(hwnd, StateOf(hwnd), Find(StateOf(hwnd), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETITEMSTATE: {
        Node* node = Find(StateOf(hwnd), reinterpret_cast<HTREEITEM>(wParam));
        return node ? static_cast<LRESULT>(Describe(StateOf(hwnd), node).state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETITEMW: return GetItem(hwnd, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return SetItem(hwnd, reinterpret_cast<const TVITEMW*>(lParam));
    case WM_LBUTTONDOWN: Click(hwnd, lParam, false); return 0;
    case WM_LBUTTONUP: {
        NMHDR click;
        quillon::ui::detail::SendNotify(hwnd, NM_CLICK, &click);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        Click(hwnd, lParam, true);
        NMHDR click;
        // Click may have notified the parent of a new selection, and its handler may have
        // destroyed the window.
        if (IsWindow(hwnd)) quillon::ui::detail::SendNotify(hwnd, NM_DBLCLK, &click);
        return 0;
    }
    case WM_RBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_RBUTTONUP: {
        // A parent that does not take the right click leaves it to the context menu.
        NMHDR click;
        if (quillon::ui::detail::SendNotify(hwnd, NM_RCLICK, &click) || !IsWindow(hwnd)) return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        Scroll(hwnd, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(static_cast<DWORD>(wParam)),
               static_cast<SHORT>(HIWORD(static_cast<DWORD>(wParam))));
        return 0;
    case WM_MOUSEWHEEL: Wheel(hwnd, wParam); return 0;
    case WM_SETFONT:
        // The widths were measured in the old font. They are dropped for all items, including
        // those in closed branches, which UpdateBars does not visit. Changed comes after
        // DefWindowProcW, so that measuring asks for the font once the message has been handled.
        for (auto& [handle, node] : StateOf(hwnd).nodes) node->width = -1;
        DefWindowProcW(hwnd, message, wParam, lParam);
        Changed(hwnd);
        return 0;
    case WM_SIZE: Resized(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
    // The selection's colours depend on the focus, so the tree is drawn again when it comes or
    // goes.
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        // Painting is offered Draw first; what PaintControl does not take goes on to the default
        // handling.
        if (quillon::ui::detail::PaintControl(hwnd, message, wParam, Draw)) return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterTreeViewClass()
{
    static std::once_flag once;
    // Later calls do nothing, so this may be called before each use of the class.
    std::call_once(once, [] { RegisterControlClass(WC_TREEVIEWW, TreeProc, COLOR_WINDOW, 8); });
}

}  // namespace quillon::ui::detail
