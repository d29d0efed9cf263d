// Bitmaps and icons from files through the toolkit's image readers, their copies, and cursors.
#include <QImageReader>
#include <QPainter>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/base/ProcessLifetime.h"
#include "platform/ui/Backing.h"
#include "platform/ui/qt/GdiObjects.h"
#include "platform/ui/qt/QtBacking.h"

using namespace quillon::ui::qt;

namespace {

// Reported for a null name and for a picture that cannot be read alike, so callers cannot tell a
// missing file from a damaged one.
constexpr DWORD kErrorFileNotFound = 2;

// The image of the file nearest to the size asked for (0 × 0: the first one).
QImage ReadNearest(const QString& path, int cx, int cy)
{
    QImageReader reader(path);
    QImage best = reader.read();
    if (best.isNull() || cx <= 0 || cy <= 0) return best;
    // The distance is the sum of the differences in width and height. Asked for 32 × 32, images of
    // 16 × 16 and 48 × 48 are both 32 away, and the strict comparison below keeps the earlier one.
    auto distance = [&](const QImage& image) { return std::abs(image.width() - cx) + std::abs(image.height() - cy); };
    while (reader.jumpToNextImage()) {
        QImage next = reader.read();
        if (!next.isNull() && distance(next) < distance(best)) best = next;
    }
    return best;
}

QImage Sized(const QImage& image, int cx, int cy)
{
    // Both sides must be positive for any scaling: 0 × 16 returns the image at its own size, not
    // one 16 high.
    if (cx <= 0 || cy <= 0 || (image.width() == cx && image.height() == cy)) return image;
    return image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

HBITMAP EnterBitmap(const QImage& image)
{
    auto bitmap = std::make_unique<BitmapObject>();
    // The alpha channel decides the form: a picture that has one keeps its transparency,
    // premultiplied, while one without goes through OpaquePixels.
    bitmap->image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                            : OpaquePixels(image.convertToFormat(QImage::Format_RGB32));
    return static_cast<HBITMAP>(Enter(std::move(bitmap)));
}

}  // namespace

namespace {

HANDLE LoadImageFile(const std::wstring& path, UINT type, int cx, int cy)
{
    // The nearest image is picked first and then scaled for what is left: from 16 × 16 and 48 ×
    // 48, a request for 40 × 40 takes the 48 (16 away against 48) and shrinks it.
    QImage image = ReadNearest(ToQString(path.c_str()), cx, cy);
    if (image.isNull()) {
        SetLastError(kErrorFileNotFound);
        return nullptr;
    }
    if (type == IMAGE_BITMAP) return EnterBitmap(Sized(image, cx, cy));
    if (type == IMAGE_ICON || type == IMAGE_CURSOR)
        return EnterIcon(Sized(image, cx, cy).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// Shared icons by file, kind and size: made once, never destroyed.
struct SharedIcons {
    std::mutex lock;
    // The size in the key is the one asked for, not the picture's, so 0 × 0 and 32 × 32 are
    // separate entries even for a file that holds one 32 × 32 image.
    std::map<std::tuple<std::wstring, UINT, int, int>, HANDLE> icons;
};
HANDLE LoadSharedIcon(const std::wstring& path, UINT type, int cx, int cy)
{
    static auto& shared =
        quillon::ProcessLifetime<SharedIcons>("windows made or destroyed at exit may still ask for a shared icon");
    // Held through the load as well, so two threads asking for the same icon cannot both load it.
    std::lock_guard guard(shared.lock);
    // A new key gets a null handle here. If the load fails it stays null, and the next request
    // tries the file again.
    HANDLE& icon = shared.icons[{path, type, cx, cy}];
    if (!icon) {
        icon = LoadImageFile(path, type, cx, cy);
        // The mark makes DestroyIcon refuse the icon, which keeps the handle in the map valid for
        // later callers.
        if (IconObject* object = IconOf(static_cast<HICON>(icon))) object->shared = true;
    }
    return icon;
}

}  // namespace

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name) {
        SetLastError(kErrorFileNotFound);
        return nullptr;
    }
    std::wstring path;
    if (flags & LR_LOADFROMFILE) {
        // Such a name is a number carried in a pointer, not text, so copying it into the path
        // would read from a bad address.
        if (IS_INTRESOURCE(name)) {
            SetLastError(kErrorFileNotFound);
            return nullptr;
        }
        path = name;
    } else {
        path = quillon::ui::detail::ResourceFile(instance, name, type);
        if (path.empty()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
    }
    // Sharing applies to icons and cursors only. A bitmap asked for with LR_SHARED is made anew on
    // each call.
    if ((flags & LR_SHARED) && (type == IMAGE_ICON || type == IMAGE_CURSOR)) return LoadSharedIcon(path, type, cx, cy);
    return LoadImageFile(path, type, cx, cy);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // LR_DEFAULTSIZE is not acted on in LoadImageW; the 0 × 0 size is what selects the file's
    // first image, unscaled.
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    return static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags)
{
    HANDLE copy = nullptr;
    if (type == IMAGE_BITMAP) {
        if (BitmapObject* bitmap = BitmapOf(image)) copy = EnterBitmap(Sized(bitmap->image, cx, cy));
        // The original goes only once a copy exists, so a failed copy leaves the caller's bitmap
        // in place.
        if (copy && (flags & LR_COPYDELETEORG)) DeleteObject(image);
    } else if (IconObject* icon = IconOf(static_cast<HICON>(image))) {
        copy = EnterIcon(Sized(icon->image, cx, cy));
        // A shared icon survives this flag, since DestroyIcon refuses it.
        if (flags & LR_COPYDELETEORG) DestroyIcon(static_cast<HICON>(image));
    }
    if (!copy) SetLastError(ERROR_INVALID_HANDLE);
    return copy;
}

BOOL DestroyIcon(HICON handle)
{
    IconObject* icon = IconOf(handle);
    // The order matters: a shared icon is turned away before ForgetIcon is called, and the object
    // is deleted only after ForgetIcon has accepted it.
    if (!icon || icon->shared || !ForgetIcon(icon)) return FALSE;
    delete icon;
    return TRUE;
}

BOOL GetIconInfo(HICON handle, ICONINFO* info)
{
    IconObject* icon = IconOf(handle);
    if (!icon || !info) return FALSE;
    QImage mask(icon->image.size(), QImage::Format_RGB32);
    // The mask is white only where alpha is exactly 0; a pixel with alpha 1 already counts as
    // drawn. ImageList_Add reads white the same way.
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.setPixel(x, y, qAlpha(icon->image.pixel(x, y)) == 0 ? 0xFFFFFFFF : 0xFF000000);
    *info = ICONINFO{};
    // The hotspot is not stored with the icon; the centre is reported, 16, 16 for a 32 × 32 image.
    info->xHotspot = static_cast<DWORD>(icon->image.width() / 2);
    info->yHotspot = static_cast<DWORD>(icon->image.height() / 2);
    // Both bitmaps are new on each call and belong to the caller, who must delete them.
    info->hbmColor = EnterBitmap(icon->image);
    info->hbmMask = EnterBitmap(mask);
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH background, UINT)
{
    IconObject* icon = IconOf(handle);
    if (!icon) return FALSE;
    // Each side falls back on its own: 16 × 0 for a 32 × 32 icon draws it 16 wide and 32 high.
    QSize size(cx > 0 ? cx : icon->image.width(), cy > 0 ? cy : icon->image.height());
    // The background goes first, so that it shows through the icon's transparent pixels instead of
    // covering the icon.
    if (background) {
        RECT area{x, y, x + size.width(), y + size.height()};
        FillRect(hdc, &area, background);
    }
    return PaintOn(hdc, [&](QPainter& painter) { painter.drawImage(QRect(QPoint(x, y), size), icon->image); }) ? TRUE
                                                                                                               : FALSE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

namespace {

// The shared cursors: a shape each, never freed.
struct Cursors {
    HICON arrow = nullptr;
    HICON hand = nullptr;
    HICON ibeam = nullptr;
    HICON wait = nullptr;
    HICON sizeWestEast = nullptr;
    HICON sizeNorthSouth = nullptr;
    // The handle last given to SetCursor, which may be null or none of the shapes above.
    HICON current = nullptr;
};

HICON SharedCursor(Qt::CursorShape shape)
{
    // The picture is a blank placeholder, as every icon object has one; what appears on screen
    // comes from cursorShape, which SetCursor hands to ShowCursorShape.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    HICON cursor = EnterIcon(image);
    IconObject* icon = IconOf(cursor);
    icon->shared = true;
    icon->cursorShape = shape;
    return cursor;
}

Cursors& TheCursors()
{
    // Built on first use, once even with several threads asking, and kept on the heap so that no
    // destructor runs at exit.
    static Cursors* cursors = [] {
        auto* c = new Cursors;
        c->arrow = SharedCursor(Qt::ArrowCursor);
        c->hand = SharedCursor(Qt::PointingHandCursor);
        c->ibeam = SharedCursor(Qt::IBeamCursor);
        c->wait = SharedCursor(Qt::WaitCursor);
        c->sizeWestEast = SharedCursor(Qt::SizeHorCursor);
        c->sizeNorthSouth = SharedCursor(Qt::SizeVerCursor);
        c->current = c->arrow;
        return c;
    }();
    return *cursors;
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // Only the standard cursors, asked for without a module, are provided.
    if (instance) return nullptr;
    Cursors& cursors = TheCursors();
    // The names are compared as pointers, since the IDC_ values are numbers in pointer form and
    // not text. One not listed here gets the arrow.
    if (name == IDC_HAND) return cursors.hand;
    if (name == IDC_IBEAM) return cursors.ibeam;
    if (name == IDC_WAIT) return cursors.wait;
    if (name == IDC_SIZEWE) return cursors.sizeWestEast;
    if (name == IDC_SIZENS) return cursors.sizeNorthSouth;
    return cursors.arrow;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    // The shape goes to the widget of the window whose WM_SETCURSOR is running. A null cursor, or
    // one with a negative shape, changes nothing on screen but still becomes the current one.
    if (IconObject* icon = IconOf(cursor); icon && icon->cursorShape >= 0) ShowCursorShape(icon->cursorShape);
    // The previous cursor is returned, so a caller can show a wait cursor and put the old one back
    // afterwards.
    return std::exchange(TheCursors().current, cursor);
}

HCURSOR GetCursor() { return TheCursors().current; }
