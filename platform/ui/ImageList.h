// Image lists: a row of same-sized images (with transparency) that tree views, tab controls and
// toolbars draw by index. A list is a GDI object of its creator, counted by GetGuiResources and
// freed by ImageList_Destroy; the controls that show one never free it.
#pragma once

#include "platform/ui/Gdi.h"

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND50 = 0x0004;  // drawn half through, as for a disabled button

constexpr int I_IMAGENONE = -2;

// Every image is cx × cy; `initial` and `grow` are room hints only. Null for a size below 1.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Appends the bitmap cut into images of the list's width (a narrower bitmap gives none); a mask
// bitmap's white pixels are transparent. The index of the first new image, or -1. The caller
// keeps its bitmaps.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The same, with the pixels of one colour transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// The icon's copy, scaled to the list's size, replaces image `index` (-1: is appended); the
// index it took, or -1. The caller keeps its icon.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// Removes image `index`, the later ones moving up; -1 removes all.
BOOL ImageList_Remove(HIMAGELIST list, int index);
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
// A new icon of the image, the caller's to destroy.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
