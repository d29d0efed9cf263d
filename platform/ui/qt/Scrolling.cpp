// A window's own scroll bars as toolkit scroll bars along its right and bottom edges. The window
// keeps the values: a person's move reaches the window as WM_HSCROLL / WM_VSCROLL, and the bar then
// shows whatever position the window sets in answer.
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>

#include "platform/ui/Backing.h"
#include "platform/ui/Scrolling.h"
#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::qt {
namespace {

constexpr char kVertical[] = "quillonVerticalBar";
constexpr char kHorizontal[] = "quillonHorizontalBar";
constexpr char kPlacer[] = "quillonBarPlacer";
constexpr char kCorner[] = "quillonBarCorner";

WORD CodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return SB_THUMBTRACK;
    }
}

void Show(HWND hwnd, QScrollBar* bar, int which)
{
    SCROLLINFO info;
    bool shown = false;
    if (!detail::ScrollBarOf(hwnd, which, &info, &shown)) shown = false;
    bar->setVisible(shown);
    if (!shown) return;
    const QSignalBlocker quiet(bar);
    int page = std::max(static_cast<int>(info.nPage), 1);
    bar->setRange(info.nMin, std::max(info.nMin, info.nMax - page + 1));
    bar->setPageStep(page);
    bar->setEnabled(info.nMax - info.nMin + 1 > static_cast<int>(info.nPage));
    if (!bar->isSliderDown()) bar->setValue(info.nPos);
}

// Keeps the bars at the edges of the window's widget as it changes size.
class BarPlacer : public QObject {
public:
    explicit BarPlacer(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) detail::SyncScrollBars(hwnd_);
        return false;
    }

private:
    HWND hwnd_;
};

QScrollBar* MakeBar(HWND hwnd, QWidget* widget, int which)
{
    auto* bar = new QScrollBar(which == SB_VERT ? Qt::Vertical : Qt::Horizontal, widget);
    bar->setObjectName(which == SB_VERT ? kVertical : kHorizontal);
    UINT message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    QPointer<QScrollBar> guard(bar);
    auto resync = [hwnd, guard, which] {
        if (guard) Show(hwnd, guard, which);
    };
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [hwnd, bar, message, resync](int action) {
        if (action == QAbstractSlider::SliderNoAction) return;
        SendMessageW(hwnd, message, MAKEWPARAM(CodeOf(action), static_cast<WORD>(bar->sliderPosition())), 0);
        // The toolkit moves its bar after this signal; the window's position is the one to show.
        if (action != QAbstractSlider::SliderMove) QMetaObject::invokeMethod(bar, resync, Qt::QueuedConnection);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, [hwnd, bar, message, resync] {
        SendMessageW(hwnd, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(bar->sliderPosition())), 0);
        SendMessageW(hwnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        QMetaObject::invokeMethod(bar, resync, Qt::QueuedConnection);
    });
    // The placer has no meta-object of its own, so it is found by name.
    if (!widget->findChild<QObject*>(kPlacer, Qt::FindDirectChildrenOnly)) {
        auto* placer = new BarPlacer(hwnd, widget);
        placer->setObjectName(kPlacer);
        widget->installEventFilter(placer);
    }
    return bar;
}

// The square between two bars is the bars' own: painted in their colour, so that nothing the
// window drew there before its bars came stays in it.
void PlaceCorner(QWidget* widget, bool shown, int size)
{
    auto* corner = widget->findChild<QWidget*>(kCorner, Qt::FindDirectChildrenOnly);
    if (!corner && !shown) return;
    if (!corner) {
        corner = new QWidget(widget);
        corner->setObjectName(kCorner);
        corner->setAutoFillBackground(true);
        QPalette palette = corner->palette();
        palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_BTNFACE)));
        corner->setPalette(palette);
    }
    corner->setGeometry(widget->width() - size, widget->height() - size, size, size);
    corner->setVisible(shown);
    if (shown) corner->raise();
}

}  // namespace
}  // namespace quillon::ui::qt

namespace quillon::ui::detail {

void SyncScrollBars(HWND hwnd)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget || backing->native) return;
    QWidget* widget = backing->widget;
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    bool vertical = style & WS_VSCROLL;
    bool horizontal = style & WS_HSCROLL;
    for (int which : {SB_VERT, SB_HORZ}) {
        const char* name = which == SB_VERT ? qt::kVertical : qt::kHorizontal;
        auto* bar = widget->findChild<QScrollBar*>(name, Qt::FindDirectChildrenOnly);
        if (!bar && !(which == SB_VERT ? vertical : horizontal)) continue;
        if (!bar) bar = qt::MakeBar(hwnd, widget, which);
        if (which == SB_VERT)
            bar->setGeometry(widget->width() - width, 0, width, widget->height() - (horizontal ? width : 0));
        else
            bar->setGeometry(0, widget->height() - width, widget->width() - (vertical ? width : 0), width);
        qt::Show(hwnd, bar, which);
        bar->raise();
    }
    qt::PlaceCorner(widget, vertical && horizontal, width);
}

}  // namespace quillon::ui::detail
