// GDI over the toolkit's painter and images: device contexts of windows (their drawing surface)
// and memory device contexts over bitmaps, DIB sections, pens, brushes, fonts, text, blits,
// system colours, bitmaps and icons from files.
//
// Every object is a handle with one owner: the one who created it frees it (DeleteObject,
// DeleteDC, ReleaseDC, EndPaint, DestroyIcon). Stock objects and system-colour brushes are
// never freed. GetGuiResources counts the living objects, so that a leak shows.
//
// Text: every font is the layer's one font (DejaVu Sans) at the pixel size the LOGFONT asks
// for (the dialog fonts' 8 points are 11 pixels; LOGPIXELSY is 96), so measurements are the
// same on every machine. Escapement turns the text (900: upwards, 2700: downwards).
//
// GDI works once the user-interface thread has started the toolkit (UserInterface.h); before
// that, and after it stopped, every call fails (null, FALSE or CLR_INVALID) with ERROR_NOT_READY.
// A window's device context is for the window's own thread; memory device contexts may be used
// on any thread, each by one thread at a time.
#pragma once

#include "platform/ui/WinUser.h"

#define QUILLON_DECLARE_GDI_HANDLE(name) \
    struct name##__;                     \
    using name = name##__*
QUILLON_DECLARE_GDI_HANDLE(HDC);
QUILLON_DECLARE_GDI_HANDLE(HPEN);
QUILLON_DECLARE_GDI_HANDLE(HFONT);
QUILLON_DECLARE_GDI_HANDLE(HBITMAP);
QUILLON_DECLARE_GDI_HANDLE(HRGN);
#undef QUILLON_DECLARE_GDI_HANDLE
using HGDIOBJ = void*;
using COLORREF = DWORD;
using LPCOLORREF = COLORREF*;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Painting.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// BeginPaint sends WM_ERASEBKGND when the window's background is to be erased; DefWindowProc
// answers it by filling with the class's background brush.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);  // with a 1×1 bitmap selected
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);  // a negative number counts back from the last SaveDC
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC hdc, int index);

// Objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int object);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);  // the previous object of that kind
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL DeleteObject(HGDIOBJ object);                        // FALSE for a stock object or one still selected
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);  // BITMAP or LOGFONTW
DWORD GetObjectType(HGDIOBJ object);
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_MEMDC = 10;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);

// Fonts.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight = 0;  // negative: character height in pixels; positive: cell height
    LONG lfWidth = 0;
    LONG lfEscapement = 0;  // tenths of a degree, anticlockwise
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    wchar_t lfFaceName[LF_FACESIZE] = {};
};
HFONT CreateFontIndirectW(const LOGFONTW* font);

// The system's non-client metrics: every font in it is the layer's one fixed font (the dialog
// font's 11 pixels), so that text measured with the message font is the same on every machine.
struct NONCLIENTMETRICSW {
    UINT cbSize = sizeof(NONCLIENTMETRICSW);
    int iBorderWidth = 1;
    int iScrollWidth = 17;
    int iScrollHeight = 17;
    int iCaptionWidth = 18;
    int iCaptionHeight = 18;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth = 12;
    int iSmCaptionHeight = 15;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth = 18;
    int iMenuHeight = 18;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth = 0;
};
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
// Only SPI_GETNONCLIENTMETRICS is answered (param points to the record, uiParam its size, at
// least up to lfMessageFont); FALSE with ERROR_INVALID_PARAMETER for anything else.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID param, UINT winIni);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName);

struct TEXTMETRICW {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 96;
    LONG tmDigitizedAspectY = 96;
    wchar_t tmFirstChar = 0x20;
    wchar_t tmLastChar = 0xFFFD;
    wchar_t tmDefaultChar = L'?';
    wchar_t tmBreakChar = L' ';
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = DEFAULT_CHARSET;
};
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);

// Text drawing.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_EXPANDTABS = 0x40;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;
// The height of the text; with DT_CALCRECT the rectangle is widened or heightened to the text
// and nothing is drawn. count -1: up to the terminating NUL.
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);

constexpr UINT ETO_OPAQUE = 0x2;
constexpr UINT ETO_CLIPPED = 0x4;
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);

// Lines and areas.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC hdc, int x, int y);  // the end point is not drawn
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Polygon(HDC hdc, const POINT* points, int count);
// A brush handle may also be a system colour index + 1.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// Blits.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop);
// Copies the source's pixels except those of the transparent colour, stretched to the target.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    UINT transparent);

// Bitmaps: 32 bits per pixel. DIB sections give their pixels as rows of BGRX from the top.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    LPVOID bmBits = nullptr;
};
struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0;  // negative: rows from the top
    WORD biPlanes = 1;
    WORD biBitCount = 32;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Only 32-bit BI_RGB sections. The rows are kept from the top also for a positive biHeight.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// System colours: a fixed table (the classic desktop scheme).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// Images from files: BMP, ICO and PNG, through the toolkit's image readers.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_COPYDELETEORG = 0x0008;
constexpr UINT LR_SHARED = 0x8000;
// With LR_LOADFROMFILE the name is a file path; an icon file's image nearest to cx × cy is taken
// (LR_DEFAULTSIZE or 0: its first).
//
// Without it the name is a resource id (MAKEINTRESOURCE) of the module `instance`, and the
// resources are files of a folder: for an address inside a module (a library's instance, null
// for the program) the folder "<module file>.res" beside the module's file (the resources of
// /opt/q/libQuillonOnline.so are in /opt/q/libQuillonOnline.so.res/); for a handle from
// LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE, that folder. Resource id n is the file "n.ico",
// "n.png" or "n.bmp" of the folder, tried in that order for an icon or cursor and as "n.bmp",
// "n.png", "n.ico" for a bitmap. Null (ERROR_RESOURCE_NAME_NOT_FOUND) when there is none; names
// other than ids are not resources here.
//
// LR_SHARED with an icon: the same file at the same size gives the same handle, which is never
// destroyed (as the system's shared icons) and is not counted among the process's objects.
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// A module's icon resource at its first size, shared (LoadImageW with LR_SHARED).
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// A module's bitmap resource at its own size, the caller's to delete.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);
struct ICONINFO {
    BOOL fIcon = TRUE;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask = nullptr;  // both bitmaps are the caller's to delete
    HBITMAP hbmColor = nullptr;
};
BOOL GetIconInfo(HICON icon, ICONINFO* info);
constexpr UINT DI_NORMAL = 0x3;
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// Cursors are the toolkit's shapes; they are shared and never freed.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(id)); }
inline LPCWSTR MAKEINTRESOURCE(WORD id) { return MAKEINTRESOURCEW(id); }
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<UINT_PTR>(name) >> 16) == 0; }
inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const LPCWSTR IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline const LPCWSTR IDC_WAIT = MAKEINTRESOURCEW(32514);
inline const LPCWSTR IDC_HAND = MAKEINTRESOURCEW(32649);
inline const LPCWSTR IDC_SIZEWE = MAKEINTRESOURCEW(32644);  // over a splitter's bar
inline const LPCWSTR IDC_SIZENS = MAKEINTRESOURCEW(32645);  // over a horizontal splitter's bar
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);  // on the window under the mouse; the previous cursor
HCURSOR GetCursor();

// Living objects of the process: GR_GDIOBJECTS counts pens, brushes, fonts, bitmaps and device
// contexts; GR_USEROBJECTS counts windows and icons.
constexpr DWORD GR_GDIOBJECTS = 0;
constexpr DWORD GR_USEROBJECTS = 1;
HANDLE GetCurrentProcess();
DWORD GetGuiResources(HANDLE process, DWORD flags);

// The names without the W.
inline int DrawText(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    return DrawTextW(hdc, text, count, rect, format);
}
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx)
{
    return ExtTextOutW(hdc, x, y, options, rect, text, count, dx);
}
inline BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR text, int count, LPSIZE size)
{
    return GetTextExtentPoint32W(hdc, text, count, size);
}
inline HFONT CreateFontIndirect(const LOGFONTW* font) { return CreateFontIndirectW(font); }
inline HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    return LoadImageW(instance, name, type, cx, cy, flags);
}
inline HICON LoadIcon(HINSTANCE instance, LPCWSTR name) { return LoadIconW(instance, name); }
inline HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name) { return LoadBitmapW(instance, name); }
inline int GetObject(HGDIOBJ object, int size, LPVOID buffer) { return GetObjectW(object, size, buffer); }
using LOGFONT = LOGFONTW;
using TEXTMETRIC = TEXTMETRICW;
