// Image lists: GDI objects holding one image per index, drawn through the toolkit's painter.
#include <QPainter>
#include <algorithm>
#include <vector>

#include "platform/ui/ImageList.h"
#include "platform/ui/qt/GdiObjects.h"
#include "platform/ui/qt/QtBacking.h"

using namespace quillon::ui::qt;

namespace {

// Not a GDI type of its own to callers; only the counting and the handle check are shared.
constexpr DWORD kImageListType = 0x100;

// An image's index is its place in the vector. Append and ImageList_ReplaceIcon bring each image
// to exactly the list's size before storing it, so drawing needs no scaling.
struct ImageListObject : GdiObject {
    ImageListObject() : GdiObject(kImageListType) {}
    QSize size;
    std::vector<QImage> images;  // premultiplied, with alpha
};

// The type must match before the cast, as ObjectOf also finds other kinds of GDI object. The
// functions below take null as a bad handle and fail.
ImageListObject* ListOf(HIMAGELIST handle)
{
    GdiObject* object = ObjectOf(handle);
    return object && object->type == kImageListType ? static_cast<ImageListObject*>(object) : nullptr;
}

// Cuts the picture into images of the list's size, left to right, and appends them.
int Append(ImageListObject& list, QImage picture)
{
    // Without this check a picture narrower than one image would append nothing and still return
    // an index, one that belongs to no image.
    if (list.size.width() > picture.width()) return -1;
    int first = static_cast<int>(list.images.size());
    // Only whole images are cut: a picture 70 wide with images 16 wide gives four, at x 0, 16, 32
    // and 48, and the last 6 columns are dropped. Height is not checked; QImage::copy fills what
    // lies below a shorter picture with transparent pixels.
    for (int x = 0; x + list.size.width() <= picture.width(); x += list.size.width())
        list.images.push_back(picture.copy(QRect(QPoint(x, 0), list.size)));
    return first;
}

// The masking loops need a real alpha channel, as a pixel set to 0 must become transparent and not
// black. The premultiplied form that the list keeps is made after masking.
QImage WithAlpha(const QImage& image) { return OpaquePixels(image).convertToFormat(QImage::Format_ARGB32); }

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int initial, int)
{
    if (cx < 1 || cy < 1) return nullptr;
    auto list = std::make_unique<ImageListObject>();
    list->size = QSize(cx, cy);
    // A negative count turned into size_t would be huge and make reserve throw. Only capacity is
    // set aside here; the list still starts with no images.
    list->images.reserve(static_cast<size_t>(std::max(initial, 0)));
    return static_cast<HIMAGELIST>(Enter(std::move(list)));
}

// The check keeps a bitmap or brush handle passed by mistake from being deleted as if it were a
// list.
BOOL ImageList_Destroy(HIMAGELIST handle) { return ListOf(handle) ? DeleteObject(handle) : FALSE; }

int ImageList_GetImageCount(HIMAGELIST handle)
{
    ImageListObject* list = ListOf(handle);
    return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy)
{
    ImageListObject* list = ListOf(handle);
    // Both outputs are required; with either one null, neither is written.
    if (!list || !cx || !cy) return FALSE;
    *cx = list->size.width();
    *cy = list->size.height();
    return TRUE;
}

// Returns the index of the first image added, or -1. A wide picture may add several, which follow
// that index in order.
int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask)
{
    ImageListObject* list = ListOf(handle);
    BitmapObject* bitmap = BitmapOf(image);
    if (!list || !bitmap) return -1;
    QImage picture = WithAlpha(bitmap->image);
    if (BitmapObject* maskBitmap = BitmapOf(mask)) {
        const QImage& m = maskBitmap->image;
        // Only the area the picture and the mask share is visited, so pixels beyond a smaller mask
        // stay as they are. White in the mask means transparent, and any other colour leaves the
        // pixel alone.
        for (int y = 0; y < std::min(picture.height(), m.height()); ++y)
            for (int x = 0; x < std::min(picture.width(), m.width()); ++x)
                if ((m.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) picture.setPixel(x, y, 0);
    }
    return Append(*list, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask)
{
    ImageListObject* list = ListOf(handle);
    BitmapObject* bitmap = BitmapOf(image);
    if (!list || !bitmap) return -1;
    QImage picture = WithAlpha(bitmap->image);
    // QColor::rgb() sets the alpha byte to 0xFF, so it is cut off here and from each pixel below,
    // and only the colours are compared: 0xFFFF00FF becomes 0xFF00FF.
    QRgb transparent = ToQColor(mask).rgb() & 0xFFFFFF;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == transparent) picture.setPixel(x, y, 0);
    return Append(*list, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon)
{
    ImageListObject* list = ListOf(handle);
    IconObject* source = IconOf(icon);
    // An index of -1 appends; 0 up to the count less one replaces. With three images, 3 is refused
    // rather than taken as an append.
    if (!list || !source || index < -1 || index >= static_cast<int>(list->images.size())) return -1;
    // The icon is stretched to the list's size without keeping its proportions: a 32 × 16 icon in
    // a 16 × 16 list is squeezed to half its width.
    QImage image = source->image.size() == list->size
                       ? source->image
                       : source->image.scaled(list->size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (index == -1) {
        list->images.push_back(image);
        return static_cast<int>(list->images.size()) - 1;
    }
    list->images[static_cast<size_t>(index)] = image;
    return index;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index)
{
    ImageListObject* list = ListOf(handle);
    if (!list || index < -1 || index >= static_cast<int>(list->images.size())) return FALSE;
    // Here -1 means all images. Removing one moves those after it down: with four images, removing
    // 1 turns 2 and 3 into 1 and 2, so indexes kept by callers must be adjusted.
    if (index == -1)
        list->images.clear();
    else
        list->images.erase(list->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style)
{
    ImageListObject* list = ListOf(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
    const QImage& image = list->images[static_cast<size_t>(index)];
    return PaintOn(hdc,
                   [&](QPainter& painter) {
                       // This is the only style bit acted on; the rest of the style changes
                       // nothing.
                       if (style & ILD_BLEND50) painter.setOpacity(0.5);
                       painter.drawImage(QPoint(x, y), image);
                   })
               ? TRUE
               : FALSE;
}

HICON ImageList_GetIcon(HIMAGELIST handle, int index, UINT)
{
    ImageListObject* list = ListOf(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return nullptr;
    // The icon is not marked shared here, so it is the caller's to give up with DestroyIcon.
    return EnterIcon(list->images[static_cast<size_t>(index)]);
}
