// The widgets of the layer's standard controls: push buttons, static texts and one-line edits.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/ui/Backing.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::qt {
namespace {

bool IsCheckBox(DWORD style)
{
    DWORD kind = style & BS_TYPEMASK;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}

// The window keeps the check; a click on a check box goes the way of BM_CLICK, so that only an
// automatic one turns over.
class ButtonWidget : public ControlWidget {
public:
    QWidget* Create(HWND hwnd, QWidget* parent) override
    {
        if (IsCheckBox(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)))) {
            auto* box = new QCheckBox(parent);
            QObject::connect(box, &QCheckBox::clicked, [hwnd] {
                Defer(hwnd, [hwnd] {
                    SendMessageW(hwnd, BM_CLICK, 0, 0);
                    detail::SyncState(hwnd);  // the box turned itself over; the window's check holds
                });
            });
            return box;
        }
        auto* button = new QPushButton(parent);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, [hwnd] { QueueNotification(hwnd, BN_CLICKED); });
        return button;
    }
    void SetText(QWidget* widget, const QString& text) override
    {
        static_cast<QAbstractButton*>(widget)->setText(WithoutPrefix(text));
    }
    void SyncStyle(QWidget* widget, DWORD style) override
    {
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            QSignalBlocker quiet(box);
            box->setChecked(SendMessageW(WindowOfWidget(widget), BM_GETCHECK, 0, 0) == BST_CHECKED);
            return;
        }
        static_cast<QPushButton*>(widget)->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    }
};

class StaticWidget : public ControlWidget {
public:
    QWidget* Create(HWND, QWidget* parent) override
    {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    void SetText(QWidget* widget, const QString& text) override
    {
        widget->setProperty(kText, text);
        SyncStyle(widget, static_cast<DWORD>(GetWindowLongPtrW(WindowOfWidget(widget), GWL_STYLE)));
    }
    void SyncStyle(QWidget* widget, DWORD style) override
    {
        auto* label = static_cast<QLabel*>(widget);
        QString text = widget->property(kText).toString();
        label->setText((style & SS_NOPREFIX) ? text : WithoutPrefix(text));
        DWORD kind = style & SS_TYPEMASK;
        Qt::Alignment horizontal = kind == SS_CENTER  ? Qt::AlignHCenter
                                   : kind == SS_RIGHT ? Qt::AlignRight
                                                      : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
    }

private:
    static constexpr char kText[] = "quillonText";
};

class EditWidget : public ControlWidget {
public:
    QWidget* Create(HWND hwnd, QWidget* parent) override
    {
        auto* edit = new QLineEdit(parent);
        QObject::connect(edit, &QLineEdit::textEdited, [hwnd](const QString& text) {
            StoreTypedText(hwnd, text);
            QueueNotification(hwnd, EN_CHANGE);
        });
        return edit;
    }
    void SetText(QWidget* widget, const QString& text) override { static_cast<QLineEdit*>(widget)->setText(text); }
    void SyncStyle(QWidget* widget, DWORD style) override
    {
        auto* edit = static_cast<QLineEdit*>(widget);
        edit->setReadOnly((style & ES_READONLY) != 0);
        edit->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        auto limit = SendMessageW(WindowOfWidget(widget), EM_GETLIMITTEXT, 0, 0);
        edit->setMaxLength(static_cast<int>(std::min<LRESULT>(limit, 32767)));
    }
};

}  // namespace

void RegisterStandardWidgets()
{
    static ButtonWidget button;
    static StaticWidget label;
    static EditWidget edit;
    RegisterControlWidget(WC_BUTTON, &button);
    RegisterControlWidget(WC_STATIC, &label);
    RegisterControlWidget(WC_EDIT, &edit);
}

}  // namespace quillon::ui::qt
