/*
 * Shows a bitmap from a file or a library resource in a static control and turns a click into an
 * action event. Two bitmaps are kept: the one loaded, and a 32-bit copy in which the colour of the
 * top-left pixel is replaced by the dialog's face colour. Path or resource id and size must be set
 * before loading; LoadBitmap then builds the copy and ShowBitmap hands it to the window. Create
 * does this for a window of its own, while an attached window gets its picture from Update.
 */
#include "ui/controls/FdtImageControl.h"

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Without the notify bit a static control lets the mouse through to its parent, and OnLButtonUp
// would not run.
constexpr DWORD kImageStyle = 0x5000010E;  // child, visible, notify, bitmap
// An address inside the control library, naming its module for its folder and resources.
const char kInThisLibrary = 0;

HINSTANCE ThisLibrary() { return reinterpret_cast<HINSTANCE>(const_cast<char*>(&kInThisLibrary)); }

// A pixel as 0x00RRGGBB, the order of a 32-bit device-independent bitmap.
DWORD PixelOf(COLORREF colour)
{
    // A COLORREF keeps red in the low byte, so red and blue change places: RGB(255, 128, 0) is
    // 0x000080FF as a COLORREF and 0x00FF8000 here.
    return (static_cast<DWORD>(GetRValue(colour)) << 16) | (static_cast<DWORD>(GetGValue(colour)) << 8) |
           GetBValue(colour);
}

}  // namespace

CFdtImageControl::~CFdtImageControl()
{
    // A window the control made goes first, so that the display bitmap is not deleted while that
    // window still shows it.
    DestroyWindows();
    if (m_displayBitmap) ::DeleteObject(m_displayBitmap);
    if (m_bitmap) ::DeleteObject(m_bitmap);
}

void CFdtImageControl::SetImagePath(const std::wstring& path)
{
    // An empty path makes LoadBitmap use the resource id instead of a file.
    m_fromFile = !path.empty();
    m_imagePath = path;
    // A drive colon or a leading slash names a full path here.
    if (m_fromFile && path.find(L':') == std::wstring::npos && path.front() != L'/')
        m_imagePath = CombinePath(GetModuleDirectory(&kInThisLibrary), L"\\", path);
}

void CFdtImageControl::SetResourceId(int id)
{
    m_resourceId = id;
    SetImagePath(L"");
}

void CFdtImageControl::SetImageSize(int width, int height)
{
    m_width = width;
    m_height = height;
    // Both sizes must be given to scale the picture: 64 by 0 loads it at its own size, not 64
    // wide.
    m_sizeFromImage = width == 0 || height == 0;
}

bool CFdtImageControl::LoadBitmap()
{
    UINT flags = LR_CREATEDIBSECTION | (m_fromFile ? LR_LOADFROMFILE : 0) | (m_sizeFromImage ? LR_DEFAULTSIZE : 0);
    const int width = m_sizeFromImage ? 0 : m_width;
    const int height = m_sizeFromImage ? 0 : m_height;
    const HANDLE loaded = m_fromFile
                              ? ::LoadImageW(nullptr, m_imagePath.c_str(), IMAGE_BITMAP, width, height, flags)
                              : ::LoadImageW(ThisLibrary(), MAKEINTRESOURCEW(static_cast<WORD>(m_resourceId & 0xFFFF)),
                                             IMAGE_BITMAP, width, height, flags);
    // Failure returns before any member changes, so the former picture stays in place.
    if (!loaded) return false;
    const auto bitmap = static_cast<HBITMAP>(loaded);
    if (m_bitmap && m_bitmap != bitmap) ::DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    // The real size is written back because MakeDisplayBitmap needs it for its copy.
    // m_sizeFromImage stays true, so the next load measures its own bitmap.
    if (m_sizeFromImage) {
        BITMAP description{};
        ::GetObjectW(m_bitmap, sizeof(description), &description);
        m_width = description.bmWidth;
        m_height = description.bmHeight;
    }
    MakeDisplayBitmap();
    return true;
}

// Builds the copy that the window shows. The face colour is written into the pixels, so a later
// change of the system colours shows only after the next load. Each pixel of the matching colour
// is replaced, also inside the picture.
void CFdtImageControl::MakeDisplayBitmap()
{
    const HDC windowDc = ::GetDC(m_hWnd);
    const HDC source = ::CreateCompatibleDC(windowDc);
    const HGDIOBJ formerSource = ::SelectObject(source, m_bitmap);
    m_transparentColour = m_hWnd ? ::GetPixel(source, 0, 0) : 0;

    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = m_height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel fills one DWORD and rows have no padding, so the loop below can run over
    // width times height as one array.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP display = ::CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (display) {
        const HDC target = ::CreateCompatibleDC(windowDc);
        // The former object is put back before the DC is deleted, which leaves the bitmap free for
        // use by the window.
        const HGDIOBJ formerTarget = ::SelectObject(target, display);
        ::BitBlt(target, 0, 0, m_width, m_height, source, 0, 0, SRCCOPY);
        ::SelectObject(target, formerTarget);
        ::DeleteDC(target);
        auto* pixels = static_cast<DWORD*>(bits);
        const DWORD transparent = PixelOf(m_transparentColour);
        const DWORD face = PixelOf(::GetSysColor(COLOR_BTNFACE));
        // The mask drops the unused top byte before comparing. With a white corner pixel,
        // 0x00FFFFFF is replaced, and a face colour of RGB(240, 240, 240) is written as
        // 0x00F0F0F0.
        for (long i = 0; pixels && i < static_cast<long>(m_width) * m_height; ++i)
            if ((pixels[i] & 0x00FFFFFF) == transparent) pixels[i] = face;
        // The former copy is deleted here, so a successful load has to be followed by ShowBitmap
        // to give the window the new handle.
        if (m_displayBitmap && m_displayBitmap != display) ::DeleteObject(m_displayBitmap);
        m_displayBitmap = display;
    }
    ::SelectObject(source, formerSource);
    ::DeleteDC(source);
    ::ReleaseDC(m_hWnd, windowDc);
}

void CFdtImageControl::ShowBitmap()
{
    if (m_hWnd && m_displayBitmap)
        ::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_displayBitmap));
}

void CFdtImageControl::Create()
{
    if (IsAttached()) return;
    // A child's default place is its parent's corner; the bitmap gives the size.
    const HWND window = ::CreateWindowExW(WS_EX_TRANSPARENT, L"STATIC", L"", kImageStyle, 0, 0, 0, 0, GetParentWindow(),
                                          nullptr, nullptr, nullptr);
    // The window has to exist before LoadBitmap, because the corner pixel is read only when m_hWnd
    // is set.
    if (window) SubclassWindow(window);
    LoadBitmap();
    ShowBitmap();
}

void CFdtImageControl::DestroyWindows()
{
    if (IsAttached() || !m_hWnd || !::IsWindow(m_hWnd)) return;
    // Kept in a local because UnsubclassWindow clears m_hWnd.
    const HWND window = m_hWnd;
    UnsubclassWindow();
    ::DestroyWindow(window);
}

void CFdtImageControl::Attach(HWND window)
{
    SetAttached(true);
    if (::IsWindow(window)) SubclassWindow(window);
}

LRESULT CFdtImageControl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (IsAttached()) UnsubclassWindow();
    handled = FALSE;
    return 0;
}

void CFdtImageControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    ReadAvailable(controlData);
    ReadSemanticError(controlData);
    ReadRefreshing(controlData);
    ReadEnabled(controlData);
    ApplyEnabled();
    ReadModified(controlData);
    // Set before the picture is loaded, as LoadBitmap scales to this size. A missing attribute
    // counts as 0 and so selects the bitmap's own size.
    SetImageSize(StringToInt(GetXmlNodeValue(controlData, L"./@width", L"0"), 10),
                 StringToInt(GetXmlNodeValue(controlData, L"./@height", L"0"), 10));
    const auto path = ReadAttribute(controlData, L"./@imagePath");
    if (path && *path != m_imagePath) {
        SetImagePath(*path);
        if (LoadBitmap()) ShowBitmap();
    } else if (const auto resource = ReadAttribute(controlData, L"./@resourceId")) {
        SetResourceId(StringToInt(*resource, 10));
        if (LoadBitmap()) ShowBitmap();
    }
}

void CFdtImageControl::ApplyEnabled()
{
    if (m_hWnd) ::EnableWindow(m_hWnd, IsEnabled());
}

void CFdtImageControl::GetSize(int& width, int& height) const
{
    RECT rect{};
    AddWindowRect(rect, m_hWnd);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CFdtImageControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!m_hWnd) return;
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    ScreenToView(rect, x, y);
}

void CFdtImageControl::Move(int x, int y)
{
    int width = 0;
    int height = 0;
    // The current size is read first because MoveWindow sets place and size together.
    GetSize(width, height);
    if (m_hWnd) ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
}

LRESULT CFdtImageControl::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // An action id of -1 means no action; the click is then left to the static control's own
    // procedure.
    if (!m_controller || m_actionId == -1) {
        handled = FALSE;
        return 0;
    }
    CActionEventImpl event(m_actionId);
    m_controller->DispatchEvent(event);
    return 0;
}
