// The widgets of the layer's standard controls: push buttons, static texts and one-line edits.
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

#include "platform/ui/Backing.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/UserInterface.h"
#include "platform/ui/qt/GdiObjects.h"
#include "platform/ui/qt/QtBacking.h"

namespace quillon::ui::qt {
namespace {

bool IsCheckBox(DWORD style)
{
    DWORD kind = style & BS_TYPEMASK;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}

bool IsRadioButton(DWORD style)
{
    DWORD kind = style & BS_TYPEMASK;
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// What a bitmap or icon handle shows now (empty for a handle that is gone).
QPixmap PixmapOf(UINT type, LPARAM handle)
{
    if (type == IMAGE_BITMAP)
        if (BitmapObject* bitmap = BitmapOf(reinterpret_cast<HGDIOBJ>(handle)))
            return QPixmap::fromImage(OpaquePixels(bitmap->image));
    if (type == IMAGE_ICON)
        if (IconObject* icon = IconOf(reinterpret_cast<HICON>(handle))) return QPixmap::fromImage(icon->image);
    return QPixmap();
}

QPixmap ImageOf(HWND hwnd, UINT getMessage)
{
    for (UINT type : {IMAGE_BITMAP, IMAGE_ICON})
        if (LPARAM image = SendMessageW(hwnd, getMessage, type, 0)) return PixmapOf(type, image);
    return QPixmap();
}

// The window keeps the check of a check box or radio button: a click goes the way of BM_CLICK,
// so that only an automatic one turns over, and the widget then shows the window's check again.
template <class Box>
Box* MakeBox(HWND hwnd, QWidget* parent)
{
    auto* box = new Box(parent);
    box->setAutoExclusive(false);
    QObject::connect(box, &QAbstractButton::clicked, [hwnd] {
        Defer(hwnd, [hwnd] {
            SendMessageW(hwnd, BM_CLICK, 0, 0);
            detail::SyncState(hwnd);
        });
    });
    return box;
}

// A push button clicks itself on the space bar only, as the platform's does: Enter belongs to
// the dialog or to the button's own window procedure, which turn it into the one click, also on
// the button that looks like the default one.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// The window keeps the check; a click on a check box goes the way of BM_CLICK, so that only an
// automatic one turns over.
class ButtonWidget : public ControlWidget {
public:
    QWidget* Create(HWND hwnd, QWidget* parent) override
    {
        auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        if (IsCheckBox(style)) return MakeBox<QCheckBox>(hwnd, parent);
        if (IsRadioButton(style)) return MakeBox<QRadioButton>(hwnd, parent);
        auto* button = new PushButton(parent);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, [hwnd] { QueueNotification(hwnd, BN_CLICKED); });
        return button;
    }
    // The text keeps its "&": the toolkit underlines the button's key, as the platform's buttons
    // show it. The key itself is the dialog's (IsDialogMessage), not a shortcut of the toolkit's.
    void SetText(QWidget* widget, const QString& text) override
    {
        widget->setProperty(kText, text);
        SyncStyle(widget, static_cast<DWORD>(GetWindowLongPtrW(WindowOfWidget(widget), GWL_STYLE)));
    }
    void SyncStyle(QWidget* widget, DWORD style) override
    {
        HWND hwnd = WindowOfWidget(widget);
        auto* button = static_cast<QAbstractButton*>(widget);
        // An image button shows its image in place of its text.
        QPixmap image = ImageOf(hwnd, BM_GETIMAGE);
        bool imageOnly = (style & (BS_BITMAP | BS_ICON)) != 0;
        button->setIcon(image.isNull() ? QIcon() : QIcon(image));
        if (!image.isNull()) button->setIconSize(image.size());
        button->setText(imageOnly && !image.isNull() ? QString() : widget->property(kText).toString());
        button->setShortcut(QKeySequence());
        if (IsCheckBox(style) || IsRadioButton(style)) {
            QSignalBlocker quiet(button);
            button->setChecked(SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
            return;
        }
        if (auto* push = qobject_cast<QPushButton*>(widget))
            push->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    }

private:
    static constexpr char kText[] = "quillonText";
};

// A text that ends in "..." where it does not fit, cut again whenever the label's width changes.
// A static whose procedure another one stands before (a subclass) may paint itself: its WM_PAINT
// draws on the window's surface, which is then shown, unless it leaves the painting to the static.
class StaticLabel : public QLabel {
public:
    using QLabel::QLabel;
    void SetEllipsis(const QString& text)
    {
        full_ = text;
        ellipsis_ = true;
        Elide();
    }
    void ClearEllipsis() { ellipsis_ = false; }
    // The text the label stands for, before any "..." replaced its end.
    QString WholeText() const { return ellipsis_ ? full_ : text(); }
    bool MayWrap() const { return wraps_ && !ellipsis_; }
    // Words wrap as the platform's static wraps them: only where the text's advances do not fit
    // the width. The toolkit's own wrapping also counts the overhang of the last letter (a "t"),
    // and wrapped a label that was made exactly as wide as its measured text.
    void SetWrapping(bool wraps, const QString& text)
    {
        wraps_ = wraps;
        setText(text);
        FollowWidth();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        if (ellipsis_) Elide();
        FollowWidth();
    }
    void paintEvent(QPaintEvent* event) override
    {
        HWND hwnd = WindowOfWidget(this);
        Backing* backing = BackingOf(hwnd);
        WNDCLASSEXW wc;
        if (!backing || !GetClassInfoExW(nullptr, WC_STATIC, &wc) ||
            GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(wc.lpfnWndProc)) {
            TakeTextColour(hwnd);
            QLabel::paintEvent(event);
            return;
        }
        backing->surface = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        backing->surface.fill(ToQColor(GetSysColor(COLOR_BTNFACE)));
        backing->paintRect = rect();
        backing->defaultPainted = false;
        SendMessageW(hwnd, WM_PAINT, 0, 0);
        backing = BackingOf(hwnd);
        if (!backing) return;
        if (backing->defaultPainted) {
            TakeTextColour(hwnd);
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), backing->surface);
    }

private:
    // A static draws its text in the colour its parent sets in its answer to WM_CTLCOLORSTATIC,
    // as the platform's statics ask before they draw (a link's blue, say).
    void TakeTextColour(HWND hwnd)
    {
        const HWND parent = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
        const HDC dc = parent ? CreateCompatibleDC(nullptr) : nullptr;
        if (!dc) return;
        SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
        const QColor colour = ToQColor(GetTextColor(dc));
        DeleteDC(dc);
        if (palette().color(QPalette::Active, QPalette::WindowText) == colour) return;
        QPalette changed = palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            changed.setColor(group, QPalette::WindowText, colour);
        setPalette(changed);
    }

    void Elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(width(), 0))); }
    void FollowWidth()
    {
        if (ellipsis_) return;
        const QString shown = text();
        const bool oneLine =
            !shown.contains(QLatin1Char('\n')) && std::ceil(QFontMetricsF(font()).horizontalAdvance(shown)) <= width();
        const bool wraps = wraps_ && !oneLine;
        if (wordWrap() != wraps) setWordWrap(wraps);
    }

    QString full_;
    bool ellipsis_ = false;
    bool wraps_ = true;
};

class StaticWidget : public ControlWidget {
public:
    QWidget* Create(HWND, QWidget* parent) override
    {
        auto* label = new StaticLabel(parent);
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
        auto* label = static_cast<StaticLabel*>(widget);
        DWORD kind = style & SS_TYPEMASK;
        label->ClearEllipsis();
        label->setFrameStyle(QFrame::NoFrame);
        if (kind == SS_ICON || kind == SS_BITMAP) {
            label->setPixmap(ImageOf(WindowOfWidget(widget), STM_GETIMAGE));
            label->setAlignment((style & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
            return;
        }
        if (kind == SS_ETCHEDHORZ || kind == SS_ETCHEDVERT || kind == SS_ETCHEDFRAME) {
            label->setText(QString());
            label->setFrameStyle((kind == SS_ETCHEDHORZ   ? QFrame::HLine
                                  : kind == SS_ETCHEDVERT ? QFrame::VLine
                                                          : QFrame::Box) |
                                 QFrame::Sunken);
            return;
        }
        QString text = widget->property(kText).toString();
        if (!(style & SS_NOPREFIX)) text = WithoutPrefix(text);
        Qt::Alignment horizontal = kind == SS_CENTER  ? Qt::AlignHCenter
                                   : kind == SS_RIGHT ? Qt::AlignRight
                                                      : Qt::AlignLeft;
        label->setAlignment(horizontal | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
        if (style & SS_ELLIPSISMASK) {
            label->setWordWrap(false);
            label->SetEllipsis(text);
        } else {
            label->SetWrapping(true, text);
        }
    }

private:
    static constexpr char kText[] = "quillonText";
};

// The widget shows the window's selection (the window keeps it).
void ShowSelection(QLineEdit* edit)
{
    DWORD start = 0;
    DWORD end = 0;
    HWND hwnd = WindowOfWidget(edit);
    SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (edit->text().size() != GetWindowTextLengthW(hwnd)) return;  // the widget is behind; it follows later
    int shownStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    int shownEnd = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    if (shownStart == static_cast<int>(start) && shownEnd == static_cast<int>(end)) return;
    if (start == end)
        edit->setCursorPosition(static_cast<int>(end));
    else
        edit->setSelection(static_cast<int>(start), static_cast<int>(end - start));
}

// An edit keeps its selection while another window has the keyboard, as the platform's does (it
// only hides it): the toolkit drops the selection as its widget loses the focus, which is no change
// of the window's, and the widget shows the window's again as the focus comes back. A field chosen
// whole stays so however often the keyboard leaves it for a moment, and what is typed replaces it.
class LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    bool LosingFocus() const { return losingFocus_; }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        losingFocus_ = true;
        QLineEdit::focusOutEvent(event);
        losingFocus_ = false;
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        ShowSelection(this);
    }

private:
    bool losingFocus_ = false;
};

// The window keeps the text and the selection; the widget reports the person's typing and moves
// of the caret back to it once it has handled the input.
class EditWidget : public ControlWidget {
public:
    QWidget* Create(HWND hwnd, QWidget* parent) override
    {
        auto* edit = new LineEdit(parent);
        // Cutting and pasting go through the window's messages, not a menu of the toolkit's own.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(edit, &QLineEdit::textEdited, [hwnd](const QString& text) {
            StoreTypedText(hwnd, text);
            SendMessageW(hwnd, EM_SETMODIFY, TRUE, 0);
            QueueNotification(hwnd, EN_CHANGE);
        });
        auto report = [hwnd, edit] {
            if (edit->LosingFocus()) return;
            int caret = edit->cursorPosition();
            int anchor = edit->hasSelectedText()
                             ? (edit->selectionStart() == caret ? edit->selectionEnd() : edit->selectionStart())
                             : caret;
            Defer(hwnd, [hwnd, anchor, caret] {
                SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(anchor), static_cast<LPARAM>(caret));
            });
        };
        QObject::connect(edit, &QLineEdit::cursorPositionChanged, report);
        QObject::connect(edit, &QLineEdit::selectionChanged, report);
        return edit;
    }
    void SetText(QWidget* widget, const QString& text) override
    {
        auto* edit = static_cast<QLineEdit*>(widget);
        QSignalBlocker quiet(edit);
        edit->setText(text);
        ShowSelection(edit);
    }
    void SyncStyle(QWidget* widget, DWORD style) override
    {
        auto* edit = static_cast<QLineEdit*>(widget);
        QSignalBlocker quiet(edit);
        edit->setReadOnly((style & ES_READONLY) != 0);
        edit->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        auto limit = SendMessageW(WindowOfWidget(widget), EM_GETLIMITTEXT, 0, 0);
        edit->setMaxLength(static_cast<int>(std::min<LRESULT>(limit, 32767)));
        ShowSelection(edit);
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

namespace quillon::ui::qt {
namespace {

int Advance(const QFont& font, const QString& text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// A label that breaks lines needs its widest word across; the lines at its width downwards.
ShownText LabelText(const StaticLabel& label)
{
    const QString text = label.WholeText();
    ShownText shown{text.toStdWString(), {}, {label.contentsRect().width(), label.contentsRect().height()}};
    int width = 0;
    if (label.MayWrap())
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            width = std::max(width, Advance(label.font(), word));
    else
        width = Advance(label.font(), text);
    const int height = label.wordWrap() ? label.heightForWidth(label.width()) : label.sizeHint().height();
    shown.needed = SIZE{width, height};
    return shown;
}

// A button draws its text in its style's contents rectangle: beside the box of a check box or
// radio button, inside the bevel of a push button.
ShownText ButtonText(const QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QStyle::SubElement part = qobject_cast<const QCheckBox*>(&button)      ? QStyle::SE_CheckBoxContents
                                    : qobject_cast<const QRadioButton*>(&button) ? QStyle::SE_RadioButtonContents
                                                                                 : QStyle::SE_PushButtonContents;
    const QRect room = button.style()->subElementRect(part, &option, &button);
    const QFontMetrics metrics(button.font());
    return ShownText{button.text().toStdWString(),
                     {Advance(button.font(), button.text()), metrics.height()},
                     {room.width(), room.height()}};
}

}  // namespace
}  // namespace quillon::ui::qt

namespace quillon::ui {

std::vector<ShownText> ShownTexts(HWND hwnd)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) return {};
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (std::wstring(name) == STATUSCLASSNAMEW) return detail::StatusBarTexts(hwnd);
    if (auto* label = dynamic_cast<qt::StaticLabel*>(backing->widget))
        if (!label->WholeText().isEmpty()) return {qt::LabelText(*label)};
    if (auto* button = qobject_cast<QAbstractButton*>(backing->widget))
        if (!button->text().isEmpty()) return {qt::ButtonText(*button)};
    return {};
}

}  // namespace quillon::ui
