// The GDI objects behind the handles. Internal to platform/ui/qt.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Gdi.h"

namespace quillon::ui::qt {

struct GdiObject {
    explicit GdiObject(DWORD kind) : type(kind) {}
    virtual ~GdiObject() = default;
    DWORD type;
    bool stock = false;
    int selections = 0;  // device contexts that have it selected
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(OBJ_BRUSH) {}
    bool hollow = false;
    COLORREF color = 0;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(OBJ_FONT) {}
    LOGFONTW log;
    QFont font;
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(OBJ_BITMAP) {}
    QImage image;
    std::unique_ptr<uchar[]> bits;  // a DIB section's own pixels, which `image` draws on
};

// The pixels of an image without alpha, each one whole. The top byte of such a pixel is unused:
// a DIB section's owner writes 0x00RRGGBB as often as 0xFFRRGGBB, and the toolkit would take a
// zero there for a see-through pixel, blending it into its neighbours when it draws. Every copy of
// a bitmap's pixels that leaves the layer's own pixel access goes through here; an image with
// alpha comes back as it is.
QImage OpaquePixels(QImage image);

struct DcState {
    PenObject* pen = nullptr;
    BrushObject* brush = nullptr;
    FontObject* font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    QPoint position;
    QPoint origin;
    std::optional<QRect> clip;  // in device coordinates
};

struct DcObject : GdiObject {
    DcObject() : GdiObject(OBJ_DC) {}
    HWND window = nullptr;           // a window's device context draws on its surface
    QImage* target = nullptr;        // the surface, or the selected bitmap's image
    BitmapObject* bitmap = nullptr;  // of a memory device context
    QImage scratch;                  // the target of a window that has no surface
    DcState state;
    std::vector<DcState> saved;
};

// The living object behind a handle, or null (also for a handle of another kind).
GdiObject* ObjectOf(HGDIOBJ handle);
DcObject* DcOf(HDC hdc);
BitmapObject* BitmapOf(HGDIOBJ handle);
// Enters a new object; the handle is its address.
HGDIOBJ Enter(std::unique_ptr<GdiObject> object);
QFont QFontOf(const LOGFONTW& log);

// Icons are window-system objects: counted apart from GDI objects.
struct IconObject {
    QImage image;  // with alpha
    bool shared = false;
    int cursorShape = -1;  // a Qt::CursorShape for the shared cursors
};
IconObject* IconOf(HICON icon);
HICON EnterIcon(QImage image);
bool ForgetIcon(IconObject* icon);
std::size_t LiveIcons();
std::size_t LiveGdiObjects();
// Windows of the user-interface thread (in WindowBacking.cpp).
std::size_t LiveWindows();

}  // namespace quillon::ui::qt
