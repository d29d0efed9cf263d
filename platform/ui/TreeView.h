// The tree view: items with a text, an image, a selected image and a value of the caller's,
// under a parent item, in order. One item may be selected (the caret); the parent hears of a
// change first (TVN_SELCHANGINGW, which it may refuse by answering nonzero: the selection then
// stays) and then of the change made (TVN_SELCHANGEDW). The person selects with a click or the
// arrow keys, opens and closes items with a click on the button, a double click or the left and
// right keys; clicks reach the parent as NM_CLICK, NM_DBLCLK and NM_RCLICK, the Enter key as
// NM_RETURN (CommonControls.h). Rows that do not fit are scrolled to with the tree's own bars
// (vertical by rows, horizontal by pixels) and the mouse wheel; the selected item is kept in sight.
//
// An item handle stays valid until its item is deleted; a handle the tree does not know is
// refused (null or FALSE), never followed. Deleting the selected item (or an ancestor) leaves
// nothing selected, without notification; collapsing an ancestor of the selected item selects
// that ancestor, with the notifications (TVC_UNKNOWN).
#pragma once

#include "platform/ui/CommonControls.h"
#include "platform/ui/ImageList.h"

constexpr wchar_t WC_TREEVIEWW[] = L"SysTreeView32";

struct TREEITEM__;
using HTREEITEM = TREEITEM__*;
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<LONG_PTR>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<LONG_PTR>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<LONG_PTR>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<LONG_PTR>(-0x0FFFD));

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;   // lParam the item; TVI_ROOT or null: all items
constexpr UINT TVM_EXPAND = TV_FIRST + 2;       // wParam TVE_*, lParam the item
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;  // wParam TRUE: the text only; lParam RECT* holding the item
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;  // wParam TVSIL_NORMAL; the previous list
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;  // wParam TVGN_*, lParam the item
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;   // wParam TVGN_CARET, lParam the item (null: none)
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;  // opens the ancestors and scrolls to the item
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;
constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;

constexpr WPARAM TVGN_ROOT = 0x0;
constexpr WPARAM TVGN_NEXT = 0x1;
constexpr WPARAM TVGN_PREVIOUS = 0x2;
constexpr WPARAM TVGN_PARENT = 0x3;
constexpr WPARAM TVGN_CHILD = 0x4;
constexpr WPARAM TVGN_FIRSTVISIBLE = 0x5;
constexpr WPARAM TVGN_NEXTVISIBLE = 0x6;
constexpr WPARAM TVGN_PREVIOUSVISIBLE = 0x7;
constexpr WPARAM TVGN_CARET = 0x9;

constexpr WPARAM TVE_COLLAPSE = 0x1;
constexpr WPARAM TVE_EXPAND = 0x2;
constexpr WPARAM TVE_TOGGLE = 0x3;

constexpr WPARAM TVSIL_NORMAL = 0;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;

struct TVITEMW {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    LPWSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
using TVITEM = TVITEMW;

struct TVINSERTSTRUCTW {
    HTREEITEM hParent = nullptr;       // TVI_ROOT or null: a root item
    HTREEITEM hInsertAfter = nullptr;  // TVI_FIRST, TVI_LAST, TVI_SORT or a child of hParent
    TVITEMW item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTW;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;
struct TVHITTESTINFO {
    POINT pt;  // client coordinates
    UINT flags = 0;
    HTREEITEM hItem = nullptr;
};

constexpr UINT TVN_FIRST = 0U - 400U;
constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50;
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;
constexpr UINT TVC_BYKEYBOARD = 2;
// itemOld and itemNew carry the handle, the state and the value (TVIF_HANDLE, TVIF_STATE, TVIF_PARAM).
struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action = TVC_UNKNOWN;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWW;

namespace quillon::ui::detail {

void RegisterTreeViewClass();

}  // namespace quillon::ui::detail
