// The toolkit side of the user-interface layer: what it keeps of a window, the widget adapters
// of window classes, and the bridges between GDI handles and the toolkit's painter and fonts.
// Internal to platform/ui/qt; the only place that includes Qt headers.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ui/Gdi.h"

namespace quillon::ui::qt {

// What the layer keeps for a window of the user-interface thread (not for message-only windows).
struct Backing {
    HWND hwnd = nullptr;
    QWidget* widget = nullptr;  // made when the window is first shown
    bool native = false;        // the widget is a toolkit control that handles its own input
    QImage surface;             // what the window's own painting draws on (windows without a control)
    bool invalid = true;        // the surface needs WM_PAINT before it is shown again
    QRect paintRect;
    HFONT font = nullptr;
    bool defaultPainted = false;  // WM_PAINT reached the default procedure (not only a subclass)
    // What a control's widget asked for while it handled replayed input (its notifications); it
    // runs once the widget has returned, so that a parent may destroy the control in its handler.
    std::vector<std::function<void()>> deferred;
};

// The window's record (null for a window of another thread or a message-only window).
Backing* BackingOf(HWND hwnd);
// A child window with WS_EX_TRANSPARENT shows what lies under it wherever its painting leaves its
// surface untouched; any other window's surface starts in the dialog colour.
bool IsTransparent(HWND hwnd);
QImage NewSurface(HWND hwnd, QSize size);
HWND WindowOfWidget(const QWidget* widget);

// The widget adapter of a window class: the common controls register one per class name.
class ControlWidget {
public:
    virtual ~ControlWidget() = default;
    virtual QWidget* Create(HWND hwnd, QWidget* parent) = 0;
    virtual void SetText(QWidget* widget, const QString& text) = 0;
    // The window's style changed (or the widget was just made).
    virtual void SyncStyle(QWidget* widget, DWORD style) = 0;
};
// The adapter lives as long as the process; a later registration of the name replaces it.
void RegisterControlWidget(const std::wstring& className, ControlWidget* adapter);

// For adapters: runs the action once the widget has handled the input handed back to it (see
// Backing), or at once when the widget is not handling such input.
void Defer(HWND hwnd, std::function<void()> action);
// For adapters: WM_COMMAND with the code to the parent, deferred as above.
void QueueNotification(HWND hwnd, WORD code);
// The widget is handling input handed back to it: a signal it raises now is the person's doing.
bool ReplayingInput();
// For adapters: the window's text becomes what the person typed, without WM_SETTEXT.
void StoreTypedText(HWND hwnd, const QString& text);

QString ToQString(const std::wstring& text);
QString ToQString(LPCWSTR text, int count = -1);
QColor ToQColor(COLORREF color);
// "&x" underlines x in the original's texts; here the marker goes and "&&" stands for "&".
QString WithoutPrefix(const QString& text);
QFont FontOf(HFONT font);  // the layer's fixed font for the handle (the dialog font for null)

// GDI internals.
HDC CreateWindowDC(HWND hwnd, QImage* surface);
// The window goes: device contexts still open on it draw on nothing from now on.
void DetachWindowDCs(HWND hwnd);
// Runs draw on a painter over the device context's target, with its origin and clip.
bool PaintOn(HDC hdc, const std::function<void(QPainter&)>& draw);

// Input: the filter that turns a widget's input into window messages, and the replay of such a
// message into a control's widget when it reaches the default window procedure.
void InstallInputFilter(QWidget* widget);
bool ReplayInput(Backing& backing, UINT message, WPARAM wParam, LPARAM lParam);
// A dialog of the toolkit has just taken the keyboard and runs its own loop, which serves no
// message of the thread's queue: the keys typed at the layer's windows and still waiting there
// (typed while the window waited) go to it now, in the order typed.
void HandWaitingKeysToDialog();

// The toolkit's own dialogs (the print and file dialogs, their questions) speak the layer's
// language where the system has the toolkit's translations; English otherwise.
void UseToolkitLanguage();

// The toolkit's style for every widget of the layer: every stop shows when it has the keyboard.
void UseLayerStyle();

void RegisterStandardWidgets();
// The widgets of the common controls (progress bar, ...).
void RegisterCommonWidgets();
// The widget of tooltips.
void RegisterTipWidgets();
// SetCursor while a window handles WM_SETCURSOR: its widget shows the shape (a Qt::CursorShape).
void ShowCursorShape(int shape);

}  // namespace quillon::ui::qt
