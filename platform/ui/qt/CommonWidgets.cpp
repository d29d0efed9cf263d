// The widgets of the common controls: each shows what its window keeps and turns the person's
// actions into the control's notifications.
#include <QProgressBar>
#include <algorithm>

#include "platform/ui/ProgressBar.h"
#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::qt {
namespace {

class ProgressWidget : public ControlWidget {
public:
    QWidget* Create(HWND, QWidget* parent) override
    {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        return bar;
    }
    void SetText(QWidget*, const QString&) override {}
    // Range and position change with the style's sync, so one place shows all of them.
    void SyncStyle(QWidget* widget, DWORD style) override
    {
        auto* bar = static_cast<QProgressBar*>(widget);
        HWND hwnd = WindowOfWidget(widget);
        auto get = [hwnd](int slot) { return static_cast<int>(GetWindowLongPtrW(hwnd, slot)); };
        bar->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        bar->setRange(get(detail::kProgressLow), std::max(get(detail::kProgressLow), get(detail::kProgressHigh)));
        bar->setValue(get(detail::kProgressPos));
    }
};

}  // namespace

void RegisterCommonWidgets()
{
    static ProgressWidget progress;
    RegisterControlWidget(PROGRESS_CLASSW, &progress);
}

}  // namespace quillon::ui::qt
