// GDI over QPainter and QImage: objects, device contexts, text and blits. Every drawing call
// opens a painter on the device context's target for its own duration, so that any number of
// device contexts may draw on one surface.
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/ui/Backing.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/GdiObjects.h"
#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::qt {
namespace {

// Implements GDI's calls on handles that are the addresses of heap objects. Enter and MakeStock
// put the objects into one registry, and the calls that take a handle look it up there before they
// read the object. A device context points at an image, a window's surface or the selected bitmap,
// and keeps its pen, brush, font, colours, origin and clip in a state that SaveDC stacks. Objects
// count how often such states hold them, and DeleteObject refuses while that count is above zero.
// Nothing can be entered before the toolkit's application exists.
constexpr int kDefaultPixelSize = 11;
constexpr DWORD kErrorNotReady = 21;  // ERROR_NOT_READY  // 8 points at 96 pixels per inch
// Every font made here is of this family, whatever face its record names; the user-interface start
// loads its files, so that text sizes do not depend on the machine's own fonts.
const QString kFontFamily = QStringLiteral("DejaVu Sans");

// The lock guards the two sets, not the objects in them. Icons have a set of their own, so an
// icon's handle is not found by ObjectOf and a GDI object's is not found by IconOf.
struct Registry {
    std::mutex lock;
    std::unordered_set<GdiObject*> objects;
    std::unordered_set<IconObject*> icons;
};

// Fonts and text need the toolkit's application, which the user-interface thread starts.
bool ToolkitReady()
{
    // Checked before anything that may build the stock objects, since the stock font needs the
    // application. A caller sees the failure as a null or zero result with the last error set.
    if (QGuiApplication::instance()) return true;
    SetLastError(kErrorNotReady);
    return false;
}

Registry& Objects()
{
    // A static reference has no destructor to run at exit, so a late DeleteObject or DeleteDC
    // still finds the lock and the sets.
    static auto& registry =
        quillon::ProcessLifetime<Registry>("objects may still be deleted by windows destroyed at exit");
    return registry;
}

COLORREF ToColorRef(QRgb rgb)
{
    // QRgb keeps red in the high colour byte, COLORREF in the low one: 0xFF3A6EA5 becomes RGB(58,
    // 110, 165), which is 0x00A56E3A. The alpha is dropped.
    return RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb)));
}

// The classic desktop scheme.
const COLORREF kSystemColours[] = {RGB(200, 200, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
                                   RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
                                   RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
                                   RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
                                   RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
                                   RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
                                   RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
                                   RGB(192, 192, 192), RGB(49, 106, 197),  RGB(240, 240, 240)};
// The table is indexed by the COLOR_ constants, so its order must stay. Its 31 entries set the
// size of Stock::systemBrushes and the range of handle values, 1 to 31, that BrushOf takes for a
// colour index plus one.
constexpr int kSystemColourCount = static_cast<int>(sizeof(kSystemColours) / sizeof(kSystemColours[0]));

template <class Object>
Object* MakeStock()
{
    // The stock flag makes DeleteObject refuse the object and keeps it out of LiveGdiObjects. The
    // caller fills in the rest after the object is entered.
    auto* object = new Object;
    object->stock = true;
    std::lock_guard lock(Objects().lock);
    Objects().objects.insert(object);
    return object;
}

// A hollow brush keeps a colour too, but BrushFor does not look at it.
BrushObject* StockBrush(COLORREF color, bool hollow = false)
{
    auto* brush = MakeStock<BrushObject>();
    brush->color = color;
    brush->hollow = hollow;
    return brush;
}

PenObject* StockPen(COLORREF color, int style = PS_SOLID)
{
    auto* pen = MakeStock<PenObject>();
    pen->color = color;
    pen->style = style;
    return pen;
}

FontObject* StockFont()
{
    auto* font = MakeStock<FontObject>();
    // Negative, so QFontOf takes it as the character height itself: 11 pixels. The face name is
    // kept only in the record, where GetObjectW hands it back.
    font->log.lfHeight = -kDefaultPixelSize;
    wcscpy(font->log.lfFaceName, L"MS Shell Dlg");
    font->font = QFontOf(font->log);
    return font;
}

// The arrays follow the numbering of GetStockObject: brushes from WHITE_BRUSH to NULL_BRUSH, pens
// from WHITE_PEN to NULL_PEN less WHITE_PEN. A changed order would hand out the wrong object.
struct Stock {
    BrushObject* brushes[6];
    PenObject* pens[3];
    FontObject* font;
    BitmapObject* bitmap;  // the 1×1 bitmap of a fresh memory device context
    BrushObject* systemBrushes[kSystemColourCount];
};

Stock& Stocks()
{
    // Built once, on first use, and not freed. The initialiser must not call ObjectOf or Enter:
    // both call Stocks, which would enter this initialisation again.
    static Stock* stock = [] {
        auto* s = new Stock;
        s->brushes[0] = StockBrush(RGB(255, 255, 255));
        s->brushes[1] = StockBrush(RGB(192, 192, 192));
        s->brushes[2] = StockBrush(RGB(128, 128, 128));
        s->brushes[3] = StockBrush(RGB(64, 64, 64));
        s->brushes[4] = StockBrush(RGB(0, 0, 0));
        s->brushes[5] = StockBrush(0, true);
        s->pens[0] = StockPen(RGB(255, 255, 255));
        s->pens[1] = StockPen(RGB(0, 0, 0));
        s->pens[2] = StockPen(0, PS_NULL);
        s->font = StockFont();
        s->bitmap = MakeStock<BitmapObject>();
        s->bitmap->image = QImage(1, 1, QImage::Format_RGB32);
        s->bitmap->image.fill(Qt::black);
        for (int i = 0; i < kSystemColourCount; ++i) s->systemBrushes[i] = StockBrush(kSystemColours[i]);
        return s;
    }();
    return *stock;
}

// A brush handle, or a system colour index + 1 given as one.
BrushObject* BrushOf(HBRUSH handle)
{
    if (!ToolkitReady()) return nullptr;
    auto value = reinterpret_cast<UINT_PTR>(handle);
    // Small values cannot be object addresses, so they are taken as colour indices: COLOR_WINDOW +
    // 1 is 6 and gives systemBrushes[5], the white one.
    if (value >= 1 && value <= static_cast<UINT_PTR>(kSystemColourCount)) return Stocks().systemBrushes[value - 1];
    GdiObject* object = ObjectOf(handle);
    return object && object->type == OBJ_BRUSH ? static_cast<BrushObject*>(object) : nullptr;
}

// Gives back the counts one state holds on its pen, brush and font. Each state, current or saved,
// holds its own, so every Retain needs one Release; a missing one leaves the object undeletable.
void Release(DcState& state)
{
    for (GdiObject* object : {static_cast<GdiObject*>(state.pen), static_cast<GdiObject*>(state.brush),
                              static_cast<GdiObject*>(state.font)})
        if (object) --object->selections;
}

void Retain(DcState& state)
{
    for (GdiObject* object : {static_cast<GdiObject*>(state.pen), static_cast<GdiObject*>(state.brush),
                              static_cast<GdiObject*>(state.font)})
        if (object) ++object->selections;
}

// For a fresh device context only: it overwrites the pen, brush and font without releasing earlier
// ones. The start is a black pen, a white brush and the stock font.
void ResetState(DcObject& dc)
{
    Stock& stock = Stocks();
    dc.state.pen = stock.pens[1];
    dc.state.brush = stock.brushes[0];
    dc.state.font = stock.font;
    Retain(dc.state);
}

// Puts the object into the slot; the previous one comes back.
template <class Object>
HGDIOBJ Exchange(Object*& slot, GdiObject* object)
{
    Object* previous = slot;
    // The cast is unchecked; SelectObject has chosen the slot by the object's type before it comes
    // here.
    slot = static_cast<Object*>(object);
    // Selecting the object already in the slot adds one and takes one away, so its count stays as
    // it was.
    ++object->selections;
    if (previous) --previous->selections;
    return previous;
}

// Takes the handle out of the registry but leaves the memory to the caller, who deletes it
// afterwards. In that order no lookup can find an object that is already gone.
void Forget(GdiObject* object)
{
    std::lock_guard lock(Objects().lock);
    Objects().objects.erase(object);
}

QPen PenFor(const PenObject* pen)
{
    if (!pen || pen->style == PS_NULL) return QPen(Qt::NoPen);
    // A width of 0 or less draws one pixel wide. Styles other than dash, dot and null come out
    // solid.
    QPen qpen(ToQColor(pen->color), std::max(pen->width, 1));
    qpen.setStyle(pen->style == PS_DASH ? Qt::DashLine : pen->style == PS_DOT ? Qt::DotLine : Qt::SolidLine);
    return qpen;
}

QBrush BrushFor(const BrushObject* brush)
{
    // NoBrush makes a fill leave the pixels alone, which is what a hollow brush stands for.
    if (!brush || brush->hollow) return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(brush->color));
}

// A RECT's right and bottom lie outside it, a QRect's inside. Passing width and height keeps the
// area: {0, 0, 10, 5} becomes 10 by 5 pixels, and QRect::right() then says 9.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Null text gives an empty string whatever the count; a negative count reads up to the terminating
// zero.
QString Text(LPCWSTR text, int count)
{
    if (!text) return QString();
    return ToQString(text, count);
}

}  // namespace

QString WithoutPrefix(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The sign is skipped and the character after it kept, even when that is another sign:
        // "&File" gives "File" and "A && B" gives "A & B". A sign at the very end is dropped.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out.append(text[i]);
    }
    return out;
}

namespace {

int QtTextFlags(UINT format)
{
    int flags = 0;
    // Centre wins when both centre and right are asked for.
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        // The vertical flags count for a single line only; other text starts at the top whatever
        // the format says.
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP) flags |= Qt::TextDontClip;
    return flags;
}

Qt::TextElideMode ElideMode(UINT format)
{
    // The path form is tested first, so it wins over the end forms. DrawTextW elides only single
    // lines.
    if (format & DT_PATH_ELLIPSIS) return Qt::ElideMiddle;
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) return Qt::ElideRight;
    return Qt::ElideNone;
}

// The width a text takes on one line, whole pixels rounded up: the fonts are unhinted, so their
// advances have fractions, and a window made as wide as the rounded-down width would wrap the
// text it was measured for.
int TextWidth(const QFont& font, const QString& text)
{
    // An advance of 40.2 gives 41.
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QFont CurrentFont(const DcObject& dc) { return dc.state.font ? dc.state.font->font : Stocks().font->font; }
LONG Escapement(const DcObject& dc) { return dc.state.font ? dc.state.font->log.lfEscapement : 0; }

// Text at (x, y) as its top-left corner, turned by the font's escapement, with the background
// filled in opaque mode.
void DrawTextAt(QPainter& painter, const DcObject& dc, QPointF at, const QString& text)
{
    QFont font = CurrentFont(dc);
    QFontMetrics metrics(font);
    painter.save();
    painter.translate(at);
    // The escapement is in tenths of a degree counterclockwise, while the painter turns clockwise
    // in degrees: 900 becomes rotate(-90) and the text runs upwards. The turn comes after the move
    // to the text's corner, so that corner stays in place, and before the fill, so the background
    // turns too.
    if (LONG escapement = Escapement(dc)) painter.rotate(-escapement / 10.0);
    QRect box(0, 0, TextWidth(font, text), metrics.height());
    if (dc.state.bkMode == OPAQUE) painter.fillRect(box, ToQColor(dc.state.bkColor));
    painter.setFont(font);
    painter.setPen(ToQColor(dc.state.textColor));
    // The painter wants the baseline, the caller gave the top: the ascent lies between them.
    painter.drawText(QPointF(0, metrics.ascent()), text);
    painter.restore();
}

QPainter::CompositionMode ModeOf(DWORD rop)
{
    // Any other code, SRCCOPY among them, replaces the destination's pixels.
    switch (rop) {
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

// The source's pixels of the rectangle, copied so that a blit within one image reads the
// pixels before it writes.
QImage SourcePixels(HDC source, int sx, int sy, int sw, int sh)
{
    DcObject* dc = DcOf(source);
    if (!dc || !dc->target) return QImage();
    QPoint origin = dc->state.origin;
    // The painter's translation does not apply to a plain copy, so the origin is added by hand.
    // Parts of the rectangle outside an RGB32 image come back black.
    return OpaquePixels(dc->target->copy(sx + origin.x(), sy + origin.y(), sw, sh));
}

}  // namespace

GdiObject* ObjectOf(HGDIOBJ handle)
{
    if (!handle || !ToolkitReady()) return nullptr;
    // Must run before the lock is taken: the first call builds the stock objects, and MakeStock
    // takes the same lock, which is not recursive.
    Stocks();
    auto* object = static_cast<GdiObject*>(handle);
    std::lock_guard lock(Objects().lock);
    // The handle is compared as an address and not read, so a handle that was deleted or made up
    // gives null instead of a read of foreign memory.
    return Objects().objects.count(object) ? object : nullptr;
}

DcObject* DcOf(HDC hdc)
{
    GdiObject* object = ObjectOf(hdc);
    // Both kinds of device context pass; callers that need one kind check the type themselves.
    return object && (object->type == OBJ_DC || object->type == OBJ_MEMDC) ? static_cast<DcObject*>(object) : nullptr;
}

BitmapObject* BitmapOf(HGDIOBJ handle)
{
    GdiObject* object = ObjectOf(handle);
    return object && object->type == OBJ_BITMAP ? static_cast<BitmapObject*>(object) : nullptr;
}

// Takes ownership: the address becomes the handle, and DeleteObject or DeleteDC frees it. Without
// the application the result is null, and the object is freed as the unique_ptr goes.
HGDIOBJ Enter(std::unique_ptr<GdiObject> object)
{
    if (!ToolkitReady()) return nullptr;
    Stocks();
    GdiObject* raw = object.release();
    std::lock_guard lock(Objects().lock);
    Objects().objects.insert(raw);
    return raw;
}

QImage OpaquePixels(QImage image)
{
    // The top byte of this format carries no alpha, and memory handed out by CreateDIBSection may
    // hold anything there. It is set to 0xFF so that later drawing does not take it for
    // transparency; other formats pass unchanged.
    if (image.format() != QImage::Format_RGB32) return image;
    for (int y = 0; y < image.height(); ++y) {
        // scanLine detaches an image that shares its pixels, so the caller's own copy is not
        // altered.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::for_each(line, line + image.width(), [](QRgb& pixel) { pixel |= 0xFF000000u; });
    }
    return image;
}

QFont QFontOf(const LOGFONTW& log)
{
    QFont font(kFontFamily);
    font.setStyleStrategy(QFont::NoFontMerging);
    // Without hinting the advances have fractions, which is why TextWidth rounds up.
    font.setHintingPreference(QFont::PreferNoHinting);
    int pixels = kDefaultPixelSize;
    // A negative height is the character height, a positive one the height of the whole cell and
    // scaled down: 16 gives (13744 + 500) / 1000 = 14 pixels, 13 gives 11. Zero keeps the default
    // of 11.
    if (log.lfHeight < 0) pixels = -log.lfHeight;
    if (log.lfHeight > 0) pixels = std::max<LONG>(1, (log.lfHeight * 859 + 500) / 1000);  // cell to character height
    font.setPixelSize(pixels);
    // There are just two weights: 500 draws as normal, 600 as bold.
    font.setBold(log.lfWeight >= 600);
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    return font;
}

QFont FontOf(HFONT handle)
{
    GdiObject* object = ObjectOf(handle);
    if (object && object->type == OBJ_FONT) return static_cast<FontObject*>(object)->font;
    // A null handle, a deleted one or one of another type falls back to the stock font, so callers
    // need no check.
    return Stocks().font->font;
}

QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }

QString ToQString(LPCWSTR text, int count)
{
    if (!text) return QString();
    // A count of zero or more is trusted as it stands: the text must hold that many characters,
    // and a zero among them does not end it.
    size_t length = count < 0 ? wcslen(text) : static_cast<size_t>(count);
    return QString::fromWCharArray(text, static_cast<qsizetype>(length));
}

QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

HDC CreateWindowDC(HWND hwnd, QImage* surface)
{
    if (!ToolkitReady()) return nullptr;
    auto dc = std::make_unique<DcObject>();
    dc->window = hwnd;
    if (surface && !surface->isNull()) {
        dc->target = surface;
    } else {
        // A window without a surface gets one pixel of the context's own, so that measuring and
        // drawing calls still work. The target may point into the object because it lives on the
        // heap and does not move when Enter takes it.
        dc->scratch = QImage(1, 1, QImage::Format_RGB32);
        dc->target = &dc->scratch;
    }
    ResetState(*dc);
    return static_cast<HDC>(Enter(std::move(dc)));
}

// Turns a window's device contexts away from its surface and onto a pixel of their own, so that
// those still held do not point at a surface that goes away. They stay valid handles and must
// still be released.
void DetachWindowDCs(HWND hwnd)
{
    std::lock_guard lock(Objects().lock);
    for (GdiObject* object : Objects().objects) {
        if (object->type != OBJ_DC) continue;
        auto* dc = static_cast<DcObject*>(object);
        if (dc->window != hwnd) continue;
        dc->scratch = QImage(1, 1, QImage::Format_RGB32);
        dc->target = &dc->scratch;
    }
}

bool PaintOn(HDC hdc, const std::function<void(QPainter&)>& draw)
{
    DcObject* dc = DcOf(hdc);
    if (!dc || !dc->target || dc->target->isNull()) return false;
    // An image takes one painter at a time, so the callback must not call PaintOn for the same
    // target.
    QPainter painter(dc->target);
    // The clip is kept in the surface's coordinates and so must be set before the translation;
    // after it, the origin would be added twice.
    if (dc->state.clip) painter.setClipRect(*dc->state.clip);
    painter.translate(dc->state.origin);
    draw(painter);
    return true;
}

IconObject* IconOf(HICON icon)
{
    auto* object = reinterpret_cast<IconObject*>(icon);
    // Unlike ObjectOf, this needs neither the application nor the stock objects.
    std::lock_guard lock(Objects().lock);
    return Objects().icons.count(object) ? object : nullptr;
}

HICON EnterIcon(QImage image)
{
    auto* icon = new IconObject{std::move(image)};
    std::lock_guard lock(Objects().lock);
    Objects().icons.insert(icon);
    return reinterpret_cast<HICON>(icon);
}

// Removes the icon from the set without freeing it. The result is false for an icon that was not,
// or is no longer, entered, so a second call for the same one is harmless.
bool ForgetIcon(IconObject* icon)
{
    std::lock_guard lock(Objects().lock);
    return Objects().icons.erase(icon) > 0;
}

std::size_t LiveIcons()
{
    std::lock_guard lock(Objects().lock);
    return static_cast<std::size_t>(
        std::count_if(Objects().icons.begin(), Objects().icons.end(), [](IconObject* i) { return !i->shared; }));
}

std::size_t LiveGdiObjects()
{
    // Asked first so that a mere count neither builds the stock objects nor sets the last error.
    // Device contexts are counted too, as they share the set.
    if (!QGuiApplication::instance()) return 0;
    Stocks();
    std::lock_guard lock(Objects().lock);
    return static_cast<std::size_t>(
        std::count_if(Objects().objects.begin(), Objects().objects.end(), [](GdiObject* o) { return !o->stock; }));
}

}  // namespace quillon::ui::qt

using namespace quillon::ui::qt;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    if (!paint || !IsWindow(hwnd)) return nullptr;
    Backing* backing = BackingOf(hwnd);
    HDC hdc = CreateWindowDC(hwnd, backing ? &backing->surface : nullptr);
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    RECT client;
    GetClientRect(hwnd, &client);
    paint->rcPaint = client;
    if (backing && !backing->paintRect.isNull()) {
        QRect r = backing->paintRect;
        // QRect's right and bottom are the last pixels inside, RECT's lie one further: a rectangle
        // at 10 with width 20 has right() 29 and gives 30. Without a paint rectangle the whole
        // client area stands.
        paint->rcPaint = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
    // Sent once the context exists, because the window draws its background on it. A nonzero
    // answer means it did so, and fErase becomes FALSE; zero leaves the erasing to the caller.
    paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint) return FALSE;
    // Cleared so that a later BeginPaint does not take this rectangle again.
    if (Backing* backing = BackingOf(hwnd)) backing->paintRect = QRect();
    return DeleteDC(paint->hdc);
}

HDC GetDC(HWND hwnd)
{
    Backing* backing = hwnd ? BackingOf(hwnd) : nullptr;
    if (backing && backing->widget && !backing->native && backing->surface.size() != backing->widget->size()) {
        // The new image is assigned to the same member, so device contexts already pointing at the
        // surface draw on the new one.
        backing->surface = NewSurface(hwnd, backing->widget->size());
        backing->invalid = true;
    }
    return CreateWindowDC(hwnd, backing ? &backing->surface : nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    DcObject* dc = DcOf(hdc);
    if (!dc || dc->type != OBJ_DC) return 0;
    // The drawing went to the surface; the update asks the toolkit to repaint the widget. A memory
    // device context is turned away above and is for DeleteDC.
    if (Backing* backing = BackingOf(hwnd); backing && backing->widget) backing->widget->update();
    return DeleteDC(hdc);
}

HDC CreateCompatibleDC(HDC)
{
    if (!ToolkitReady()) return nullptr;
    auto dc = std::make_unique<DcObject>();
    dc->type = OBJ_MEMDC;
    // Until a bitmap is selected the context draws on the one-pixel stock bitmap, which every
    // fresh memory context shares. The target must follow dc->bitmap at all times; SelectObject
    // changes both together.
    dc->bitmap = Stocks().bitmap;
    ++dc->bitmap->selections;
    dc->target = &dc->bitmap->image;
    ResetState(*dc);
    return static_cast<HDC>(Enter(std::move(dc)));
}

BOOL DeleteDC(HDC hdc)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return FALSE;
    Release(dc->state);
    // Saved states that were not restored hold counts too; left unreleased, their pens, brushes
    // and fonts could not be deleted any more.
    for (DcState& saved : dc->saved) Release(saved);
    if (dc->bitmap) --dc->bitmap->selections;
    Forget(dc);
    delete dc;
    return TRUE;
}

int SaveDC(HDC hdc)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    // The copy holds its own counts, so an object selected out afterwards still cannot be deleted
    // while a saved state would bring it back.
    Retain(dc->saved.back());
    // The level counts from 1, so 0 is left to mean failure.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the newest, positive ones name a level: with three saved,
    // -1 gives index 2, while 1 gives index 0 and drops levels 2 and 3 as well. Zero gives index
    // -1 and is refused.
    int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count) return FALSE;
    Release(dc->state);
    // The counts the saved state holds pass to the current one, so nothing is retained here. The
    // selected bitmap is not part of the state and stays.
    dc->state = dc->saved[static_cast<size_t>(index)];
    for (int i = index + 1; i < count; ++i) Release(dc->saved[static_cast<size_t>(i)]);
    dc->saved.resize(static_cast<size_t>(index));
    return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = POINT{dc->state.origin.x(), dc->state.origin.y()};
    dc->state.origin = QPoint(x, y);
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return FALSE;
    return SetViewportOrgEx(hdc, dc->state.origin.x() + dx, dc->state.origin.y() + dy, previous);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    constexpr int SIMPLEREGION = 2;
    DcObject* dc = DcOf(hdc);
    if (!dc) return 0;
    // Stored with the origin of this moment added, so moving the origin later does not move the
    // clip. With the origin at (10, 10), the rectangle (0, 0, 20, 20) covers 10 to 30 on the
    // surface.
    QRect clip = QRect(left, top, right - left, bottom - top).translated(dc->state.origin);
    // The clip can only shrink here; RestoreDC brings a wider one back.
    dc->state.clip = dc->state.clip ? dc->state.clip->intersected(clip) : clip;
    return SIMPLEREGION;
}

int GetDeviceCaps(HDC, int index)
{
    // Fixed answers, independent of the real screen: 96 pixels per inch belongs with the pixel
    // sizes the fonts are set in.
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case HORZRES: return 1920;
    case VERTRES: return 1080;
    default: return 0;
    }
}

HGDIOBJ GetStockObject(int object)
{
    if (!ToolkitReady()) return nullptr;
    Stock& stock = Stocks();
    if (object >= WHITE_BRUSH && object <= NULL_BRUSH) return stock.brushes[object];
    // The pens' numbers follow the brushes', so the first pen's is taken off to get the index.
    if (object >= WHITE_PEN && object <= NULL_PEN) return stock.pens[object - WHITE_PEN];
    if (object == SYSTEM_FONT || object == DEFAULT_GUI_FONT) return stock.font;
    return nullptr;
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID param, UINT)
{
    // A record that ends before iPaddedBorderWidth is accepted, as callers built for the shorter
    // structure pass that size.
    constexpr auto kNeeded = static_cast<UINT>(offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth));
    if (action != SPI_GETNONCLIENTMETRICS || !param || uiParam < kNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every font of the metrics is the stock dialog font, whatever the record's size.
    LOGFONTW font;
    font.lfHeight = -kDefaultPixelSize;
    wcscpy(font.lfFaceName, L"MS Shell Dlg");
    NONCLIENTMETRICSW metrics;
    metrics.lfCaptionFont = metrics.lfSmCaptionFont = metrics.lfMenuFont = metrics.lfStatusFont =
        metrics.lfMessageFont = font;
    metrics.lfCaptionFont.lfWeight = FW_BOLD;
    metrics.cbSize = uiParam;
    // Copies no more than the caller says its record holds, and no more than there is.
    std::memcpy(param, &metrics, std::min<std::size_t>(uiParam, sizeof metrics));
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle)
{
    DcObject* dc = DcOf(hdc);
    GdiObject* object = ObjectOf(handle);
    if (!dc || !object) return nullptr;
    DcState& s = dc->state;
    // The object's type picks the slot. The object returned is the one selected before, which
    // callers select again before they delete their own.
    switch (object->type) {
    case OBJ_PEN: return Exchange(s.pen, object);
    case OBJ_BRUSH: return Exchange(s.brush, object);
    case OBJ_FONT: return Exchange(s.font, object);
    case OBJ_BITMAP: {
        auto* bitmap = static_cast<BitmapObject*>(object);
        // A bitmap goes into memory contexts only, and into one at a time; selecting it again
        // where it already is succeeds. The stock bitmap is exempt, since many contexts hold it at
        // once.
        if (dc->type != OBJ_MEMDC || (bitmap->selections > 0 && bitmap != dc->bitmap && !bitmap->stock)) return nullptr;
        dc->target = &bitmap->image;
        return Exchange(dc->bitmap, object);
    }
    default: return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ handle)
{
    GdiObject* object = ObjectOf(handle);
    // An object still selected stays alive and the call says FALSE: a state's pointer to it would
    // otherwise dangle. Device contexts are left to DeleteDC, which also gives back the counts
    // they hold.
    if (!object || object->stock || object->selections > 0 || object->type == OBJ_DC || object->type == OBJ_MEMDC)
        return FALSE;
    Forget(object);
    delete object;
    return TRUE;
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer)
{
    GdiObject* object = ObjectOf(handle);
    if (!object) return 0;
    if (object->type == OBJ_BITMAP) {
        // A null buffer asks for the size needed. A buffer that is too small gets nothing, not a
        // part.
        if (!buffer) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        auto* bitmap = static_cast<BitmapObject*>(object);
        BITMAP info;
        info.bmWidth = bitmap->image.width();
        info.bmHeight = bitmap->image.height();
        info.bmWidthBytes = static_cast<LONG>(bitmap->image.bytesPerLine());
        // Only bitmaps of CreateDIBSection have memory of their own to show. The pointer lasts as
        // long as the bitmap.
        info.bmBits = bitmap->bits ? bitmap->bits.get() : nullptr;
        *static_cast<BITMAP*>(buffer) = info;
        return sizeof(BITMAP);
    }
    if (object->type == OBJ_FONT) {
        if (!buffer) return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
        *static_cast<LOGFONTW*>(buffer) = static_cast<FontObject*>(object)->log;
        return sizeof(LOGFONTW);
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    GdiObject* object = ObjectOf(handle);
    return object ? object->type : 0;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto pen = std::make_unique<PenObject>();
    pen->style = style;
    // Kept as given; PenFor raises it to at least one when drawing.
    pen->width = width;
    pen->color = color;
    return static_cast<HPEN>(Enter(std::move(pen)));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_unique<BrushObject>();
    brush->color = color;
    return static_cast<HBRUSH>(Enter(std::move(brush)));
}

HFONT CreateFontIndirectW(const LOGFONTW* log)
{
    if (!log || !ToolkitReady()) return nullptr;
    auto font = std::make_unique<FontObject>();
    font->log = *log;
    // Made once here, so selecting and drawing need not build it again. The record is kept beside
    // it for GetObjectW and for the escapement, which a QFont does not hold.
    font->font = QFontOf(*log);
    return static_cast<HFONT>(Enter(std::move(font)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD, DWORD, DWORD, DWORD, LPCWSTR faceName)
{
    LOGFONTW log;
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    // Zero means no preference and becomes the normal weight.
    log.lfWeight = weight ? weight : FW_NORMAL;
    log.lfItalic = static_cast<BYTE>(italic != 0);
    log.lfUnderline = static_cast<BYTE>(underline != 0);
    log.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    log.lfCharSet = static_cast<BYTE>(charSet);
    if (faceName) wcsncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&log);
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics)
{
    DcObject* dc = DcOf(hdc);
    if (!dc || !metrics) return FALSE;
    QFont font = CurrentFont(*dc);
    QFontMetrics fm(font);
    *metrics = TEXTMETRICW{};
    metrics->tmHeight = fm.height();
    metrics->tmAscent = fm.ascent();
    metrics->tmDescent = fm.descent();
    // The cell height less the character height. pixelSize() is usable because QFontOf sets every
    // font in pixels; a font set in points would answer -1.
    metrics->tmInternalLeading = std::max(0, fm.height() - font.pixelSize());
    metrics->tmExternalLeading = std::max(0, fm.leading());
    metrics->tmAveCharWidth = fm.averageCharWidth();
    metrics->tmMaxCharWidth = fm.maxWidth();
    metrics->tmWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    metrics->tmItalic = static_cast<BYTE>(font.italic());
    metrics->tmUnderlined = static_cast<BYTE>(font.underline());
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size)
{
    DcObject* dc = DcOf(hdc);
    // A count of zero is valid even with null text and gives width 0 at a full line's height; a
    // negative count is refused here, not read as "to the end".
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    QFont font = CurrentFont(*dc);
    *size = SIZE{TextWidth(font, Text(text, count)), QFontMetrics(font).height()};
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DcObject* dc = DcOf(hdc);
    // The previous colour comes back, so that the caller can restore it.
    return dc ? std::exchange(dc->state.textColor, color) : CLR_INVALID;
}

COLORREF GetTextColor(HDC hdc)
{
    DcObject* dc = DcOf(hdc);
    return dc ? dc->state.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    DcObject* dc = DcOf(hdc);
    return dc ? std::exchange(dc->state.bkColor, color) : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc)
{
    DcObject* dc = DcOf(hdc);
    return dc ? dc->state.bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    DcObject* dc = DcOf(hdc);
    // Zero is the failure answer, and an unknown mode leaves the current one in place.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->state.bkMode, mode);
}

int GetBkMode(HDC hdc)
{
    DcObject* dc = DcOf(hdc);
    return dc ? dc->state.bkMode : 0;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    DcObject* dc = DcOf(hdc);
    if (!dc || !rect) return 0;
    QString s = Text(text, count);
    // Done before any measuring, so that the signs take no width.
    if (!(format & DT_NOPREFIX)) s = WithoutPrefix(s);
    QFont font = CurrentFont(*dc);
    QFontMetrics fm(font);
    int flags = QtTextFlags(format);
    QRect area = ToQRect(*rect);
    // Shortened before the bounds are taken, so the background fits what is drawn. When only the
    // size is asked for, the whole text is measured.
    if ((format & DT_SINGLELINE) && ElideMode(format) != Qt::ElideNone && !(format & DT_CALCRECT))
        s = fm.elidedText(s, ElideMode(format), area.width());
    bool wraps = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    // Text that does not wrap gets a vast width so that only its own line breaks count, and a
    // quarter of INT_MAX leaves room for sums on it. The alignment is taken out because only the
    // size is wanted, and centring would push the bounds far into that area.
    QRect bounds = (format & DT_SINGLELINE)
                       ? QRect(0, 0, TextWidth(font, s), fm.height())
                       : fm.boundingRect(QRect(0, 0, wraps ? area.width() : INT_MAX / 4, INT_MAX / 4),
                                         flags & ~Qt::AlignVertical_Mask & ~Qt::AlignHorizontal_Mask, s);
    // Empty text still counts as one line.
    int height = s.isEmpty() ? fm.height() : bounds.height();
    if (format & DT_CALCRECT) {
        // Left and top stay and nothing is drawn: with left at 10 and a text 57 wide, right
        // becomes 67.
        rect->right = rect->left + bounds.width();
        rect->bottom = rect->top + height;
        return height;
    }
    PaintOn(hdc, [&](QPainter& painter) {
        if (dc->state.bkMode == OPAQUE) {
            // The background covers the text's own box, placed by the same alignment as the text
            // and no wider than the rectangle, not the whole rectangle.
            QRect filled = QStyle::alignedRect(
                Qt::LeftToRight, Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)),
                QSize(std::min(bounds.width(), area.width()), height), area);
            painter.fillRect(filled, ToQColor(dc->state.bkColor));
        }
        painter.setFont(font);
        painter.setPen(ToQColor(dc->state.textColor));
        if (LONG escapement = Escapement(*dc)) {
            // Turned about the rectangle's top-left corner. The text then leaves the upright box,
            // so the box must not clip it; the context's own clip still holds.
            painter.translate(area.topLeft());
            painter.rotate(-escapement / 10.0);
            painter.drawText(QRect(QPoint(0, 0), area.size()), flags | Qt::TextDontClip, s);
        } else {
            painter.drawText(area, flags, s);
        }
    });
    return height;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int*)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return FALSE;
    QString s = Text(text, static_cast<int>(count));
    return PaintOn(hdc,
                   [&](QPainter& painter) {
                       // The fill depends on the option alone, not on the background mode, and
                       // happens without text too: a call with no characters is a plain fill.
                       if (rect && (options & ETO_OPAQUE))
                           painter.fillRect(ToQRect(*rect), ToQColor(dc->state.bkColor));
                       // Intersected with the context's clip, not put in its place. It applies to
                       // the text alone, as the fill is already done.
                       if (rect && (options & ETO_CLIPPED)) painter.setClipRect(ToQRect(*rect), Qt::IntersectClip);
                       if (!s.isEmpty()) DrawTextAt(painter, *dc, QPointF(x, y), s);
                   })
               ? TRUE
               : FALSE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count)
{
    // A negative count draws nothing; cast as it is, it would become a huge unsigned one.
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)), nullptr);
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = POINT{dc->state.position.x(), dc->state.position.y()};
    dc->state.position = QPoint(x, y);
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    DcObject* dc = DcOf(hdc);
    if (!dc) return FALSE;
    QPoint from = dc->state.position;
    QPoint to(x, y);
    PaintOn(hdc, [&](QPainter& painter) {
        painter.setPen(PenFor(dc->state.pen));
        if (from == to) return;
        // The end point is not drawn: stop one pixel short along the longer axis.
        QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
        // From (0, 0) to (10, 4) the step starts as (1, 1); x is the longer way, so y is cleared
        // and the line ends at (9, 4). On a tie x is shortened.
        if (std::abs(to.x() - from.x()) >= std::abs(to.y() - from.y()))
            step.setY(0);
        else
            step.setX(0);
        painter.drawLine(from, to - step);
    });
    // The position moves to the full end point, so the next line begins on the pixel this one left
    // out.
    dc->state.position = to;
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DcObject* dc = DcOf(hdc);
    return dc && PaintOn(hdc, [&](QPainter& painter) {
               // Fill and outline are drawn apart because the painter's outline reaches one pixel
               // past the rectangle it is given. For 0 to 10 the fill covers pixels 0 to 9, and
               // the outline, given a size of 9, ends on pixel 9 as well.
               painter.setPen(Qt::NoPen);
               painter.setBrush(BrushFor(dc->state.brush));
               painter.drawRect(QRect(left, top, right - left, bottom - top));
               QPen pen = PenFor(dc->state.pen);
               if (pen.style() == Qt::NoPen) return;
               painter.setBrush(Qt::NoBrush);
               painter.setPen(pen);
               painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
           });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    DcObject* dc = DcOf(hdc);
    return dc && PaintOn(hdc, [&](QPainter& painter) {
               painter.setPen(PenFor(dc->state.pen));
               painter.setBrush(BrushFor(dc->state.brush));
               // One less each way, so that the outline stays inside the right and bottom edges.
               painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
           });
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    DcObject* dc = DcOf(hdc);
    if (!dc || !points || count < 2) return FALSE;
    QPolygon polygon;
    for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    return PaintOn(hdc, [&](QPainter& painter) {
        painter.setPen(PenFor(dc->state.pen));
        painter.setBrush(BrushFor(dc->state.brush));
        // The painter joins the last point to the first, so callers need not repeat it.
        painter.drawPolygon(polygon);
    });
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    BrushObject* object = BrushOf(brush);
    if (!rect || !object) return 0;
    // The right column and bottom row of the RECT stay free, so rectangles that share an edge do
    // not overlap. A hollow brush draws nothing and still gives 1.
    return PaintOn(hdc, [&](QPainter& painter) { painter.fillRect(ToQRect(*rect), BrushFor(object)); }) ? 1 : 0;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    BrushObject* object = BrushOf(brush);
    if (!rect || !object) return 0;
    return PaintOn(hdc,
                   [&](QPainter& painter) {
                       // The frame lies inside the rectangle, one pixel wide: for {0, 0, 10, 10}
                       // the rows and columns 0 and 9, since QRect's right() and bottom() are the
                       // last pixels inside.
                       QRect r = ToQRect(*rect);
                       QBrush b = BrushFor(object);
                       painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), b);
                       painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), b);
                       painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), b);
                       painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), b);
                   })
               ? 1
               : 0;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DcObject* dc = DcOf(hdc);
    if (!dc || !dc->target) return CLR_INVALID;
    // No painter is opened here, so the origin is added by hand and the bounds are checked first.
    QPoint at = QPoint(x, y) + dc->state.origin;
    if (!dc->target->valid(at)) return CLR_INVALID;
    return ToColorRef(dc->target->pixel(at));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DcObject* dc = DcOf(hdc);
    if (!dc || !dc->target) return CLR_INVALID;
    QPoint at = QPoint(x, y) + dc->state.origin;
    if (!dc->target->valid(at)) return CLR_INVALID;
    dc->target->setPixelColor(at, ToQColor(color));
    return color;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop)
{
    DcObject* dc = DcOf(dest);
    if (!dc) return FALSE;
    // These codes need no source, so the source handle is not looked at and may be null.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        return PaintOn(dest, [&](QPainter& painter) {
            QBrush fill = rop == PATCOPY ? BrushFor(dc->state.brush) : QBrush(rop == BLACKNESS ? Qt::black : Qt::white);
            painter.fillRect(QRect(x, y, width, height), fill);
        });
    }
    // Copied before the destination's painter opens, so both handles may name the same surface and
    // the areas may overlap.
    QImage pixels = SourcePixels(source, sx, sy, sw, sh);
    if (pixels.isNull()) return FALSE;
    return PaintOn(dest, [&](QPainter& painter) {
        painter.setCompositionMode(ModeOf(rop));
        // Scales the pixels when the two sizes differ; BitBlt passes equal sizes, so nothing is
        // scaled there.
        painter.drawImage(QRect(x, y, width, height), pixels);
    });
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    UINT transparent)
{
    QImage pixels = SourcePixels(source, sx, sy, sw, sh);
    if (pixels.isNull() || !DcOf(dest)) return FALSE;
    // The source's usual format has no alpha, and the see-through pixels need one.
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    // Brought from COLORREF to the image's byte order and compared without the top byte: RGB(255,
    // 0, 0) is 0x0000FF as given and 0xFF0000 as the key.
    QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
    for (int row = 0; row < pixels.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(row));
        for (int column = 0; column < pixels.width(); ++column)
            line[column] = (line[column] & 0xFFFFFF) == key ? 0 : (line[column] | 0xFF000000);
    }
    // The key was replaced before any scaling, so it is compared with the source's exact colours.
    // The painter's default mode leaves the destination as it is where the alpha is 0.
    return PaintOn(dest, [&](QPainter& painter) { painter.drawImage(QRect(x, y, width, height), pixels); });
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->image = QImage(width, height, QImage::Format_RGB32);
    // A new QImage's pixels are undefined until they are filled.
    bitmap->image.fill(Qt::black);
    return static_cast<HBITMAP>(Enter(std::move(bitmap)));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB ||
        info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int width = info->bmiHeader.biWidth;
    int height = std::abs(info->bmiHeader.biHeight);
    auto bitmap = std::make_unique<BitmapObject>();
    // Multiplied as size_t, because width times height times 4 can exceed an int.
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // The bitmap owns this memory, set to zero, and the image below only refers to it, so the two
    // must live equally long.
    bitmap->bits.reset(new uchar[size]());
    // BGRX: the owner's top byte is no alpha.
    bitmap->image = QImage(bitmap->bits.get(), width, height, width * 4, QImage::Format_RGB32);
    // The caller writes straight into the pixels the image shows, with no copy between, and must
    // stop once the bitmap is deleted.
    if (bits) *bits = bitmap->bits.get();
    return static_cast<HBITMAP>(Enter(std::move(bitmap)));
}

DWORD GetSysColor(int index) { return index >= 0 && index < kSystemColourCount ? kSystemColours[index] : 0; }

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= kSystemColourCount || !ToolkitReady()) return nullptr;
    // Cast to the base first, so the handle is the very address the registry holds. It is a stock
    // brush, which DeleteObject refuses to free.
    return reinterpret_cast<HBRUSH>(static_cast<GdiObject*>(Stocks().systemBrushes[index]));
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

DWORD GetGuiResources(HANDLE, DWORD flags)
{
    // The process handle is ignored: the counts are this process's own. Stock objects and shared
    // icons are left out, so a count that keeps growing points to handles not given back.
    if (flags == GR_GDIOBJECTS) return static_cast<DWORD>(LiveGdiObjects());
    if (flags == GR_USEROBJECTS)
        return static_cast<DWORD>(LiveIcons() + LiveWindows() + quillon::ui::detail::LiveMenus());
    return 0;
}
