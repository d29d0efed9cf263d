// The widgets of the common controls: each shows what its window keeps and turns the person's
// actions into the control's notifications.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>
#include <optional>
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/DatePicker.h"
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

// Tells the parent when the list opens and closes, and keeps the window's dropped state with it.
class DropDownList : public QComboBox {
public:
    DropDownList(HWND hwnd, QWidget* parent) : QComboBox(parent), hwnd_(hwnd) {}
    void showPopup() override
    {
        if (dropped_) return;
        dropped_ = true;
        QueueNotification(hwnd_, CBN_DROPDOWN);
        QComboBox::showPopup();
        if (!SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0)) SendMessageW(hwnd_, CB_SHOWDROPDOWN, TRUE, 0);
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (!dropped_) return;
        dropped_ = false;
        if (SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0)) SendMessageW(hwnd_, CB_SHOWDROPDOWN, FALSE, 0);
        QueueNotification(hwnd_, CBN_CLOSEUP);
    }
    bool Dropped() const { return dropped_; }

protected:
    // The selection field in the colour its parent answers WM_CTLCOLOREDIT with, as the platform's
    // list asks before it draws: a list its control keeps from being changed for a while (its
    // value is being read) shows it, and a person sees why a key there changes nothing.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (const std::optional<QColor> colour = FieldColour())
            painter.fillRect(style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this),
                             *colour);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    // The parent's colour for the field; none where it is the window colour the style draws.
    std::optional<QColor> FieldColour() const
    {
        const HWND parent = GetParent(hwnd_);
        const HDC dc = parent ? CreateCompatibleDC(nullptr) : nullptr;
        if (!dc) return std::nullopt;
        SendMessageW(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_));
        const COLORREF colour = GetBkColor(dc);
        DeleteDC(dc);
        if (colour == GetSysColor(COLOR_WINDOW)) return std::nullopt;
        return ToQColor(colour);
    }

    HWND hwnd_;
    bool dropped_ = false;
};

// The list and the selection are the window's; the widget is filled from them when they change
// and left alone when it already shows them (as after the person's own choice).
class ComboWidget : public ControlWidget {
public:
    QWidget* Create(HWND hwnd, QWidget* parent) override
    {
        auto* combo = new DropDownList(hwnd, parent);
        combo->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(combo, &QComboBox::activated, [hwnd](int index) {
            if (SendMessageW(hwnd, CB_GETCURSEL, 0, 0) == index) return;
            SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            QueueNotification(hwnd, CBN_SELCHANGE);
            QueueNotification(hwnd, CBN_SELENDOK);
        });
        return combo;
    }
    void SetText(QWidget*, const QString&) override {}
    void SyncStyle(QWidget* widget, DWORD) override
    {
        auto* combo = static_cast<QComboBox*>(widget);
        HWND hwnd = WindowOfWidget(widget);
        QStringList items;
        auto count = static_cast<int>(SendMessageW(hwnd, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::wstring text(static_cast<size_t>(SendMessageW(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)), L'\0');
            SendMessageW(hwnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            items.append(ToQString(text));
        }
        QSignalBlocker quiet(combo);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) shown.append(combo->itemText(i));
        if (shown != items) {
            combo->clear();
            combo->addItems(items);
        }
        combo->setCurrentIndex(static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0)));
        // The window's height is the opened list's; the field shows at the height of a field.
        auto field = static_cast<int>(SendMessageW(hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        combo->setMaximumHeight(std::max(field + 8, combo->minimumSizeHint().height()));
        auto* list = static_cast<DropDownList*>(combo);
        bool dropped = SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (dropped && !list->Dropped()) list->showPopup();
        if (!dropped && list->Dropped()) list->hidePopup();
    }
};

// Sends the person's new date to the parent once the widget has returned.
void NotifyDateChange(HWND hwnd)
{
    Defer(hwnd, [hwnd] {
        NMDATETIMECHANGE change;
        change.nmhdr = {hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), DTN_DATETIMECHANGE};
        change.dwFlags = static_cast<DWORD>(SendMessageW(hwnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&change.st)));
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
    });
}

// Tells the window when the person opens or closes the calendar.
class CalendarWatcher : public QObject {
public:
    CalendarWatcher(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            HWND hwnd = hwnd_;
            WPARAM open = event->type() == QEvent::Show;
            Defer(hwnd, [hwnd, open] { SendMessageW(hwnd, detail::kPickerSetDropped, open, 0); });
        }
        return false;
    }

private:
    HWND hwnd_;
};

// Alt+Down, Alt+Up and F4 open the calendar, as on the platform's date picker; the toolkit's date
// field opens it only for a click on its arrow, which these keys stand for here.
class DateField : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!OpensCalendar(*event) || !calendarPopup() || isReadOnly()) {
            QDateEdit::keyPressEvent(event);
            return;
        }
        QStyleOptionComboBox field;
        field.initFrom(this);
        field.editable = true;
        field.subControls = QStyle::SC_All;
        const QPointF arrow =
            style()->subControlRect(QStyle::CC_ComboBox, &field, QStyle::SC_ComboBoxArrow, this).center();
        QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        mousePressEvent(&press);
        event->accept();
    }

private:
    static bool OpensCalendar(const QKeyEvent& event)
    {
        const Qt::KeyboardModifiers held =
            event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (event.key() == Qt::Key_F4) return held == Qt::NoModifier;
        return (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up) && held == Qt::AltModifier;
    }
};

// The person's date becomes the window's, and its parent hears of the change.
void TakeDate(HWND hwnd, QDate date)
{
    SYSTEMTIME st{static_cast<WORD>(date.year()),
                  static_cast<WORD>(date.month()),
                  static_cast<WORD>(date.dayOfWeek() % 7),
                  static_cast<WORD>(date.day()),
                  0,
                  0,
                  0,
                  0};
    SendMessageW(hwnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    NotifyDateChange(hwnd);
}

class DateWidget : public ControlWidget {
public:
    QWidget* Create(HWND hwnd, QWidget* parent) override
    {
        auto* edit = new DateField(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // The open calendar's arrows only move its mark, as on the platform's picker: the toolkit's
        // field follows the mark, and its date is not the window's until the person picks the day
        // (Enter, a click); closed otherwise (Escape), the calendar leaves the date as it was, and
        // the field shows the window's date again. The pick is taken before the calendar closes,
        // so that the parent hears of the new date before it hears of the close.
        auto* calendar = new QCalendarWidget(edit);
        QObject::connect(calendar, &QCalendarWidget::activated, [hwnd](QDate date) { TakeDate(hwnd, date); });
        QObject::connect(calendar, &QCalendarWidget::clicked, [hwnd](QDate date) { TakeDate(hwnd, date); });
        edit->setCalendarWidget(calendar);
        calendar->window()->installEventFilter(new CalendarWatcher(hwnd, edit));
        // Signals while the window's date is shown are blocked, so this is the person's change.
        QObject::connect(edit, &QDateEdit::dateChanged, [hwnd, calendar](QDate date) {
            if (!calendar->window()->isVisible()) TakeDate(hwnd, date);
        });
        return edit;
    }
    void SetText(QWidget*, const QString&) override {}
    void SyncStyle(QWidget* widget, DWORD) override
    {
        auto* edit = static_cast<QDateEdit*>(widget);
        QWidget* calendar = edit->calendarWidget()->window();
        if (calendar->isVisible() && !SendMessageW(WindowOfWidget(widget), detail::kPickerIsDropped, 0, 0))
            calendar->hide();
        SYSTEMTIME st{};
        if (SendMessageW(WindowOfWidget(widget), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return;
        QSignalBlocker quiet(edit);
        edit->setDate(QDate(st.wYear, st.wMonth, st.wDay));
    }
};

}  // namespace

void RegisterCommonWidgets()
{
    static DateWidget date;
    RegisterControlWidget(DATETIMEPICK_CLASSW, &date);
    static ProgressWidget progress;
    static ComboWidget combo;
    RegisterControlWidget(PROGRESS_CLASSW, &progress);
    RegisterControlWidget(WC_COMBOBOX, &combo);
}

}  // namespace quillon::ui::qt
