// The layer's look: the toolkit's Fusion style, which looks alike on every desktop and headless,
// with one change. The stops a person moves the keyboard between (buttons, check boxes, radio
// buttons, drop-down lists, date fields, one-line edits) show a frame in the highlight colour
// whenever they have the keyboard. The style alone would show its focus cues only once a key has
// moved the keyboard, never when a window's own code gives it a stop (as the layer does for every
// stop), so a person who works without a mouse would not see where the keys go.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::qt {
namespace {

constexpr int kFrameWidth = 2;

// A one-line edit stands as a stop of its own; the edit inside a drop-down list or a date field
// is part of the stop around it, which shows the frame.
bool IsOwnStop(const QLineEdit* edit)
{
    const QWidget* parent = edit->parentWidget();
    return edit->hasFrame() && !qobject_cast<const QAbstractSpinBox*>(parent) &&
           !qobject_cast<const QComboBox*>(parent);
}

class LayerStyle : public QProxyStyle {
public:
    LayerStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const auto* edit = qobject_cast<const QLineEdit*>(widget);
        if (element == PE_PanelLineEdit && edit && IsOwnStop(edit)) FrameFocus(option, painter);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton)
            FrameFocus(option, painter);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        // A date field with its calendar is drawn as a drop-down list, one without as a spin box.
        if (control == CC_ComboBox || control == CC_SpinBox) FrameFocus(option, painter);
    }

private:
    // The frame inside the stop's rectangle, drawn over the stop's own edge.
    static void FrameFocus(const QStyleOption* option, QPainter* painter)
    {
        if (!(option->state & State_HasFocus) || !(option->state & State_Enabled)) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(
            QPen(option->palette.color(QPalette::Highlight), kFrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const int inset = kFrameWidth / 2;
        painter->drawRect(QRectF(option->rect).adjusted(inset, inset, -inset, -inset));
        painter->restore();
    }
};

}  // namespace

void UseLayerStyle() { QApplication::setStyle(new LayerStyle); }

}  // namespace quillon::ui::qt
