/*
 * Shows a white band with a device picture at the left, a company logo at the right and three text
 * lines between them. The picture setters wrap their source in a loader and hand it to SetPicture,
 * which fits the bitmap to the band's height, stores it and calls Layout. SetLine also ends in
 * Layout, so positions follow each change of text or picture. OnInitDialog has to create the child
 * windows and the brush before text can be shown. A click on a picture opens its link if the
 * controller permits it.
 */
#include "ui/shell/IdentificationArea.h"

#include <algorithm>

#include "platform/ui/Buttons.h"
#include "platform/ui/UrlOpener.h"
#include "ui/shell/ControlLog.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIUtilities.h"

namespace {

// SS_NOTIFY makes the static controls report clicks, which OnCommand relies on. SS_BITMAP lets
// them take the size of their bitmap, which Layout then reads back.
constexpr DWORD kPictureStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_BITMAP;
constexpr COLORREF kWhite = 0xFFFFFF;
// The order matters: SetLine and Layout use the position in this array, 0 to 2, as the line
// number.
constexpr std::array<int, 3> kLines{CIdentificationArea::kFirstLine, CIdentificationArea::kSecondLine,
                                    CIdentificationArea::kThirdLine};

// Positions and sizes are in dialog units. Layout replaces them with pixels, except for the
// height, which it takes from the first line.
DialogItemTemplate Line(int id, short y)
{
    DialogItemTemplate item;
    item.className = WC_STATIC;
    item.id = id;
    item.style = WS_VISIBLE | SS_LEFT;
    item.x = 25;
    item.y = y;
    item.cx = 297;
    item.cy = 8;
    return item;
}

// A null window counts as 0 by 0, so Layout needs no special case to measure it.
SIZE SizeOf(HWND window)
{
    RECT r{};
    if (window) GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

const DialogTemplate& CIdentificationArea::GetDialogTemplate()
{
    // Built on the first call and shared by later ones.
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL;
        t.exStyle = WS_EX_CONTROLPARENT;
        t.cx = 351;
        t.cy = 43;
        t.fontName = L"Tahoma";
        t.items = {Line(CIdentificationArea::kFirstLine, 7), Line(CIdentificationArea::kSecondLine, 17),
                   Line(CIdentificationArea::kThirdLine, 27)};
        return t;
    }();
    return dialog;
}

CIdentificationArea::CIdentificationArea() : m_picture(this), m_logo(this) {}

CIdentificationArea::~CIdentificationArea()
{
    // The picture windows give up their subclassing before the dialog goes, because the objects
    // behind it are members of this one.
    for (Picture* picture : {&m_picture, &m_logo})
        if (picture->window.m_hWnd && ::IsWindow(picture->window.m_hWnd)) picture->window.UnsubclassWindow(TRUE);
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    FreeDrawingObjects();
}

// Clearing each handle after deleting it lets this run twice, from OnDestroy and again from the
// destructor.
void CIdentificationArea::FreeDrawingObjects()
{
    for (Picture* picture : {&m_picture, &m_logo}) {
        if (picture->bitmap) DeleteObject(picture->bitmap);
        picture->bitmap = nullptr;
    }
    if (m_background) DeleteObject(m_background);
    m_background = nullptr;
}

LRESULT CIdentificationArea::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Left unhandled so that the usual processing of the message still follows.
    bHandled = FALSE;
    for (Picture* picture : {&m_picture, &m_logo})
        if (picture->window.m_hWnd && ::IsWindow(picture->window.m_hWnd)) picture->window.UnsubclassWindow(TRUE);
    FreeDrawingObjects();
    return 0;
}

LRESULT CIdentificationArea::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    for (Picture* picture : {&m_picture, &m_logo}) {
        // Created with no size; a control grows once SetPicture sends it a bitmap.
        HWND window = CreateWindowExW(0, WC_STATIC, L"", kPictureStyle, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
        picture->window.SubclassWindow(window);
    }
    for (int line : kLines) {
        HWND item = ::GetDlgItem(m_hWnd, line);
        // SS_NOPREFIX shows an ampersand in a text as it stands instead of underlining the next
        // letter.
        SetWindowLongPtrW(item, GWL_STYLE, GetWindowLongPtrW(item, GWL_STYLE) | SS_NOPREFIX);
    }
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    // SetPicture measures pictures against this starting height.
    m_areaHeight = r.bottom - r.top;
    m_background = CreateSolidBrush(kWhite);
    Layout();
    return TRUE;
}

void CIdentificationArea::Show(bool show)
{
    // The wish is recorded even while there is no window to show or hide.
    m_visible = show;
    if (m_hWnd) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CIdentificationArea::SetLine(int line, const std::wstring& text)
{
    // A text set before the window exists is dropped, not kept for later.
    if (!m_hWnd) return;
    HWND item = ::GetDlgItem(m_hWnd, kLines[static_cast<std::size_t>(line)]);
    ::SetWindowTextW(item, text.c_str());
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(item, WM_GETFONT, 0, 0));
    m_textWidths[static_cast<std::size_t>(line)] = MeasureTextWidth(item, text, font);
    Layout();
}

// The picture at the left, the logo at the right, the three lines between them.
void CIdentificationArea::Layout()
{
    if (!m_hWnd) return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const SIZE logo = SizeOf(m_logo.window.m_hWnd);
    const SIZE picture = SizeOf(m_picture.window.m_hWnd);
    ::SetWindowPos(m_logo.window.m_hWnd, nullptr, client.right - logo.cx - 3, 3, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_picture.window.m_hWnd, nullptr, 3, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // With a client width of 800, a picture 60 wide and a logo 100 wide, the lines start at 80 and
    // are 600 wide. They end at 680, which leaves 17 pixels before the logo at 697.
    const int x = picture.cx + 20;
    const int width = client.right - logo.cx - picture.cx - 40;
    const int height = SizeOf(::GetDlgItem(m_hWnd, kFirstLine)).cy;
    // Each line starts 4 pixels below the one before: a height of 13 gives tops of 10, 27 and 44.
    const std::array<int, 3> tops{10, height + 14, 2 * height + 18};
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        HWND item = ::GetDlgItem(m_hWnd, kLines[i]);
        ::MoveWindow(item, x, tops[i], width, height, TRUE);
        ::UpdateWindow(item);
    }
    ::UpdateWindow(m_picture.window.m_hWnd);
    ::UpdateWindow(m_logo.window.m_hWnd);
}

LRESULT CIdentificationArea::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout();
    return 0;
}

// A picture higher than the area allows is loaded again at a size that fits, keeping its
// proportions; one that does not load leaves the window without a picture.
void CIdentificationArea::SetPicture(Picture& picture, const std::function<HBITMAP(int, int)>& load)
{
    // A size of 0 by 0 asks the loader for the picture unscaled. The loader must return a new
    // bitmap on each call, since this method owns the result and may delete it.
    HBITMAP bitmap = load(0, 0);
    BITMAP info{};
    const int limit = m_areaHeight - kPictureMargin;
    if (bitmap && GetObjectW(bitmap, sizeof(info), &info) && limit > 0 && info.bmHeight > limit) {
        // With a limit of 50, a picture of 200 by 100 gives a factor of 2 and is loaded again at
        // 100 by 50.
        const double factor = static_cast<double>(info.bmHeight) / limit;
        DeleteObject(bitmap);
        bitmap = load(static_cast<int>(info.bmWidth / factor), static_cast<int>(info.bmHeight / factor));
    }
    if (picture.bitmap && picture.bitmap != bitmap) DeleteObject(picture.bitmap);
    picture.bitmap = bitmap;
    if (picture.window.m_hWnd)
        ::SendMessageW(picture.window.m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    Layout();
}

void CIdentificationArea::SetPictureFromFile(Picture& picture, const std::wstring& path)
{
    SetPicture(picture, [&path](int cx, int cy) {
        // An empty path gives no bitmap, so SetPicture removes the picture shown so far.
        if (path.empty()) return static_cast<HBITMAP>(nullptr);
        const UINT flags = LR_LOADFROMFILE | LR_CREATEDIBSECTION | (cx ? 0 : LR_DEFAULTSIZE);
        return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, cx, cy, flags));
    });
}

void CIdentificationArea::SetPictureFromResource(Picture& picture, int resourceId)
{
    HINSTANCE module = m_module;
    SetPicture(picture, [module, resourceId](int cx, int cy) {
        // Without a module there is nothing to load from, and the picture is removed.
        if (!module) return static_cast<HBITMAP>(nullptr);
        return static_cast<HBITMAP>(
            LoadImageW(module, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, cx, cy, LR_CREATEDIBSECTION));
    });
}

// The caller keeps its bitmap; the area shows a copy.
void CIdentificationArea::SetPictureFromBitmap(Picture& picture, HBITMAP bitmap)
{
    // Unlike an empty path, a null bitmap leaves the present picture in place.
    if (!bitmap) return;
    SetPicture(picture, [bitmap](int cx, int cy) {
        // A second call copies from the caller's bitmap again, so scaling starts from the full
        // picture and not from a copy.
        return static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, cx, cy, LR_CREATEDIBSECTION));
    });
}

void CIdentificationArea::SetDevicePictureBitmap(HBITMAP bitmap) { SetPictureFromBitmap(m_picture, bitmap); }
void CIdentificationArea::SetDevicePictureResource(int resourceId) { SetPictureFromResource(m_picture, resourceId); }
void CIdentificationArea::SetDevicePictureFile(const std::wstring& path) { SetPictureFromFile(m_picture, path); }
void CIdentificationArea::SetCompanyLogoBitmap(HBITMAP bitmap) { SetPictureFromBitmap(m_logo, bitmap); }
void CIdentificationArea::SetCompanyLogoResource(int resourceId) { SetPictureFromResource(m_logo, resourceId); }
void CIdentificationArea::SetCompanyLogoFile(const std::wstring& path) { SetPictureFromFile(m_logo, path); }

CIdentificationArea::Picture* CIdentificationArea::PictureOf(HWND window)
{
    // Without this test a null handle would match a picture whose window is not created yet.
    // Commands that come from a menu carry a null handle.
    if (!window) return nullptr;
    if (window == m_picture.window.m_hWnd) return &m_picture;
    if (window == m_logo.window.m_hWnd) return &m_logo;
    return nullptr;
}

LRESULT CIdentificationArea::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    Picture* picture = PictureOf(reinterpret_cast<HWND>(lParam));
    // Whatever is not a click on one of the two pictures is passed on.
    if (!picture || HIWORD(static_cast<DWORD>(wParam)) != STN_CLICKED) {
        bHandled = FALSE;
        return 0;
    }
    // A click on a picture counts as handled even when no link opens.
    if (m_controller && m_controller->IsPrivateDialogEnabled() && !picture->link.empty()) OpenLink(picture->link);
    return 0;
}

// Only a web page opens, in the browser; whatever else a link names is dropped and logged.
void CIdentificationArea::OpenLink(const std::wstring& link)
{
    // Catching everything keeps an exception from leaving the message handler that called this.
    try {
        std::wstring reason;
        if (!quillon::ui::OpenWebUrl(link, reason)) LogControlMessage(L"Link not opened: " + reason);
    } catch (...) {
        LogControlMessage(L"Link not opened: " + link);
    }
}

// The message names the window under the pointer in wParam. Returning TRUE keeps the default
// handling from setting the arrow again.
LRESULT CIdentificationArea::OnSetCursor(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    const Picture* picture = PictureOf(reinterpret_cast<HWND>(wParam));
    if (!picture || picture->link.empty()) {
        bHandled = FALSE;
        return 0;
    }
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
}

LRESULT CIdentificationArea::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, m_background);
    // TRUE reports the background as erased, so the default brush is not painted over it.
    return TRUE;
}

LRESULT CIdentificationArea::OnColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    // Only the three text lines get the white background; other controls keep the default colours.
    if (std::find(kLines.begin(), kLines.end(), id) == kLines.end() || !m_background) {
        bHandled = FALSE;
        return 0;
    }
    // The colour fills behind the letters and the returned brush fills the rest of the control, so
    // both have to be white. The brush stays owned by the area.
    SetBkColor(reinterpret_cast<HDC>(wParam), kWhite);
    return reinterpret_cast<LRESULT>(m_background);
}
