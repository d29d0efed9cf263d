// The widget of tooltips: a frameless tip window of the toolkit that shows the window's text,
// wrapped at the width the window was given.
#include <QLabel>

#include "platform/ui/Tooltip.h"
#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::qt {
namespace {

class TipWidget : public ControlWidget {
public:
    QWidget* Create(HWND, QWidget*) override
    {
        auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setIndent(0);  // the text wraps at exactly the width the window measured
        label->setMargin(0);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    void SetText(QWidget* widget, const QString& text) override
    {
        // Only a tip with a maximum width wraps; the others keep to one line.
        auto* label = static_cast<QLabel*>(widget);
        label->setWordWrap(SendMessageW(WindowOfWidget(widget), TTM_GETMAXTIPWIDTH, 0, 0) > 0);
        label->setText(text);
    }
    void SyncStyle(QWidget* widget, DWORD style) override
    {
        bool balloon = (style & TTS_BALLOON) != 0;
        widget->setStyleSheet(balloon ? QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid "
                                                       "#767676; border-radius: 6px; padding: 7px; }")
                                      : QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid "
                                                       "#767676; padding: 3px; }"));
    }
};

}  // namespace

void RegisterTipWidgets()
{
    static TipWidget tip;
    RegisterControlWidget(TOOLTIPS_CLASSW, &tip);
}

}  // namespace quillon::ui::qt
