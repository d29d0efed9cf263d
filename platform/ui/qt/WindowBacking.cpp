// The widgets behind windows: made when a window is first shown, kept in step with its geometry,
// visibility, enabled state, z-order and focus, and painted through WM_ERASEBKGND and WM_PAINT.
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/ui/Backing.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Scrolling.h"
#include "platform/ui/qt/GdiObjects.h"
#include "platform/ui/qt/QtBacking.h"
#include "platform/win32/Window.h"

using quillon::win32::FindWindowLocked;
using quillon::win32::KernelLock;

namespace quillon::ui::qt {
namespace {

constexpr char kWindowProperty[] = "quillonWindow";
std::atomic<std::size_t> liveWindows{0};

std::map<std::wstring, ControlWidget*>& Adapters()
{
    static auto& adapters = quillon::ProcessLifetime<std::map<std::wstring, ControlWidget*>>(
        "windows destroyed at exit may still look up their adapter");
    return adapters;
}

std::wstring Folded(const std::wstring& className)
{
    std::wstring folded;
    for (wchar_t c : className) folded.push_back(static_cast<wchar_t>(towlower(c)));
    return folded;
}

// Superclasses by folded name, each with the folded name of the class it was made from.
struct Superclasses {
    std::mutex lock;
    std::map<std::wstring, std::wstring> bases;
};
Superclasses& TheSuperclasses()
{
    static auto& superclasses =
        quillon::ProcessLifetime<Superclasses>("windows destroyed at exit may still look up their class's adapter");
    return superclasses;
}

ControlWidget* AdapterOf(HWND hwnd)
{
    wchar_t name[256];
    if (!GetClassNameW(hwnd, name, 256)) return nullptr;
    std::wstring folded = Folded(name);
    Superclasses& superclasses = TheSuperclasses();
    std::lock_guard lock(superclasses.lock);
    // A superclass of a superclass ends at a class with an adapter, or at none.
    for (std::size_t depth = 0; depth <= superclasses.bases.size(); ++depth) {
        if (auto it = Adapters().find(folded); it != Adapters().end()) return it->second;
        auto base = superclasses.bases.find(folded);
        if (base == superclasses.bases.end()) return nullptr;
        folded = base->second;
    }
    return nullptr;
}

RECT RectOf(HWND hwnd);

// The window system sized a top-level window (a window manager, a person dragging its border):
// the window takes the widget's place as its own through SetWindowPos, so that its procedure hears
// WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE as for a change the program makes, once per change. A
// change the layer made itself finds the rectangle already equal and sends nothing again.
void FollowWindowSystem(HWND hwnd, const QRect& geometry)
{
    const RECT r = RectOf(hwnd);
    if (r.left == geometry.x() && r.top == geometry.y() && r.right - r.left == geometry.width() &&
        r.bottom - r.top == geometry.height())
        return;
    SetWindowPos(hwnd, nullptr, geometry.x(), geometry.y(), geometry.width(), geometry.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A window drawn by its own procedure: the widget shows the window's surface, which WM_PAINT
// draws on when it is invalid.
class WindowWidget : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, !IsTransparent(hwnd));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);  // moves without a button too, for hover and tooltips
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Backing* backing = BackingOf(hwnd_);
        if (!backing) return;
        if (backing->surface.size() != size()) {
            backing->surface = NewSurface(hwnd_, size());
            backing->invalid = true;
        }
        if (backing->invalid) {
            // What a transparent window drew before goes with it: the window draws anew.
            if (IsTransparent(hwnd_)) backing->surface.fill(Qt::transparent);
            backing->invalid = false;
            backing->paintRect = rect();
            SendMessageW(hwnd_, WM_PAINT, 0, 0);
            backing = BackingOf(hwnd_);
            if (!backing) return;
        }
        QPainter painter(this);
        painter.drawImage(event->rect(), backing->surface, event->rect());
    }

    void resizeEvent(QResizeEvent*) override
    {
        if (Backing* backing = BackingOf(hwnd_)) backing->invalid = true;
        if (isWindow()) FollowWindowSystem(hwnd_, geometry());
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The window system's close box: the window decides, as with its own close box.
        event->ignore();
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    }

private:
    HWND hwnd_;
};

// The window's own text, as it keeps it (not through WM_GETTEXT, which a control may answer).
QString TextOf(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    return window ? ToQString(window->text) : QString();
}

QWidget* ParentWidget(HWND hwnd)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    if (!(style & WS_CHILD)) return nullptr;
    Backing* parent = BackingOf(GetParent(hwnd));
    return parent ? parent->widget : nullptr;
}

RECT RectOf(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    return window ? window->rect : RECT{};
}

// A top-level window with a title bar and no sizing border (a dialog, a message box) keeps the
// size its program gives it: the window system is told that a person cannot change it, and so
// offers no border to drag and no maximise.
bool FixedSize(HWND hwnd)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    return !(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION && !(style & WS_THICKFRAME);
}

void ApplyGeometry(Backing& backing)
{
    RECT r = RectOf(backing.hwnd);
    const int width = std::max<int>(r.right - r.left, 0);
    const int height = std::max<int>(r.bottom - r.top, 0);
    if (backing.widget->isWindow() && FixedSize(backing.hwnd)) backing.widget->setFixedSize(width, height);
    backing.widget->setGeometry(r.left, r.top, width, height);
}

// The widget of the top-level window that owns this one; null for a window without an owner.
QWidget* OwnerWidget(HWND hwnd)
{
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    Backing* backing = owner ? BackingOf(GetAncestor(owner, GA_ROOT)) : nullptr;
    return backing && backing->widget && backing->widget->windowHandle() ? backing->widget : nullptr;
}

// An owned top-level window (a dialog, a message box) belongs to its owner's window: the window
// system keeps it over that one and gives it no place of its own among the desktop's windows.
void StandOverOwner(Backing& backing)
{
    QWidget* owner = OwnerWidget(backing.hwnd);
    if (!owner) return;
    backing.widget->winId();  // the window system's window, to be told whose it is
    if (QWindow* window = backing.widget->windowHandle()) window->setTransientParent(owner->windowHandle());
}

// A top-level window with a title bar gets the frame its style asks for: the title, the window
// menu and close box with WS_SYSMENU, the minimise and maximise boxes only with their styles; a
// popup (a dialog, a message box) is a dialog to the window system.
void ApplyFrame(QWidget* widget, DWORD style)
{
    if ((style & WS_CAPTION) != WS_CAPTION) return;
    Qt::WindowFlags flags =
        ((style & WS_POPUP) ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    widget->setWindowFlags(flags);
}

// Makes the widget, after those of the parents, hidden; false when a parent cannot have one.
bool EnsureWidget(Backing& backing)
{
    if (backing.widget) return true;
    HWND parent = nullptr;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(backing.hwnd, GWL_STYLE));
    if (style & WS_CHILD) {
        parent = GetParent(backing.hwnd);
        Backing* parentBacking = BackingOf(parent);
        if (!parentBacking || !EnsureWidget(*parentBacking)) return false;
        // Making the parent's widget gives its visible children theirs, this one among them: a
        // second widget would stay where the window was then, with what it showed then.
        if (backing.widget) return true;
    }
    QWidget* parentWidget = ParentWidget(backing.hwnd);
    ControlWidget* adapter = AdapterOf(backing.hwnd);
    backing.native = adapter != nullptr;
    backing.widget =
        adapter ? adapter->Create(backing.hwnd, parentWidget) : new WindowWidget(backing.hwnd, parentWidget);
    backing.widget->setProperty(kWindowProperty, QVariant::fromValue(reinterpret_cast<qulonglong>(backing.hwnd)));
    backing.widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    backing.widget->hide();
    InstallInputFilter(backing.widget);
    QString text = TextOf(backing.hwnd);
    if (!parentWidget && !adapter) {
        ApplyFrame(backing.widget, style);
        StandOverOwner(backing);
    }
    if (!parentWidget) backing.widget->setWindowTitle(text);
    if (adapter) {
        adapter->SetText(backing.widget, text);
        adapter->SyncStyle(backing.widget, style);
    }
    backing.widget->setFont(FontOf(backing.font));
    backing.widget->setEnabled(!(style & WS_DISABLED));
    ApplyGeometry(backing);
    detail::SyncZOrder(backing.hwnd);
    // Visible children made while this window was being created (in its WM_CREATE) found no
    // widget to live in; they get theirs now.
    for (HWND child = GetWindow(backing.hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Backing* childBacking = BackingOf(child);
        if (childBacking && !childBacking->widget && (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
            detail::SyncVisibility(child);
    }
    return true;
}

class QtWindowBackend : public win32::WindowBackend {
public:
    bool MayCreate(DWORD style, HWND parent) override
    {
        if (!(style & WS_VISIBLE) || parent == HWND_MESSAGE || detail::OnUserInterfaceThread()) return true;
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }

    void Created(HWND hwnd) override
    {
        if (!detail::OnUserInterfaceThread()) return;
        {
            std::lock_guard lock(KernelLock());
            auto window = FindWindowLocked(hwnd);
            if (!window || window->messageOnly) return;
            auto* backing = new Backing;
            backing->hwnd = hwnd;
            window->backing = backing;
            ++liveWindows;
        }
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) detail::SyncVisibility(hwnd);
    }

    void Destroyed(HWND hwnd) override
    {
        if (detail::FocusWindow() == hwnd) detail::FocusWindowDestroyed(hwnd);
        if (detail::ActiveWindow() == hwnd) detail::ActiveWindow() = nullptr;
        Backing* backing = nullptr;
        {
            std::lock_guard lock(KernelLock());
            auto window = FindWindowLocked(hwnd);
            if (!window) return;
            backing = static_cast<Backing*>(window->backing);
            window->backing = nullptr;
        }
        detail::ForgetScrollBars(hwnd);
        if (!backing) return;
        --liveWindows;
        DetachWindowDCs(hwnd);
        if (backing->widget) {
            // The children's widgets went before (WM_NCDESTROY comes bottom-up); what the toolkit
            // made inside a control goes with it.
            delete backing->widget;
        }
        delete backing;
    }

    void TextChanged(HWND hwnd) override
    {
        Backing* backing = BackingOf(hwnd);
        if (!backing || !backing->widget) return;
        QString text = TextOf(hwnd);
        if (backing->widget->isWindow()) backing->widget->setWindowTitle(text);
        if (ControlWidget* adapter = backing->native ? AdapterOf(hwnd) : nullptr)
            adapter->SetText(backing->widget, text);
        else
            detail::RequestPaint(hwnd, nullptr, true, false);
    }

    LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};

LRESULT EraseBackground(HWND hwnd, HDC hdc)
{
    wchar_t name[64];
    WNDCLASSEXW wc;
    if (!GetClassNameW(hwnd, name, 64) || !GetClassInfoExW(nullptr, name, &wc) || !wc.hbrBackground) return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, wc.hbrBackground);
    return 1;
}

LRESULT ControlColour(HDC hdc, UINT message)
{
    bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    int background = window ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// WM_PRINT: background, client area and children, each child at its place.
void Print(HWND hwnd, HDC hdc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return;
    if (flags & PRF_ERASEBKGND) SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    if (flags & PRF_CLIENT) SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), flags);
    if (!(flags & PRF_CHILDREN)) return;
    std::vector<HWND> children;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {  // bottom first, so the top is drawn last
        if (!(GetWindowLongPtrW(*it, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r = RectOf(*it);
        int saved = SaveDC(hdc);
        OffsetViewportOrgEx(hdc, r.left, r.top, nullptr);
        IntersectClipRect(hdc, 0, 0, r.right - r.left, r.bottom - r.top);
        SendMessageW(*it, WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags | PRF_ERASEBKGND);
        RestoreDC(hdc, saved);
    }
}

void PrintControl(Backing& backing, HDC hdc)
{
    if (!backing.native || !backing.widget) return;
    PaintOn(hdc, [&](QPainter& painter) {
        backing.widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    });
}

LRESULT Help(HWND hwnd, LPARAM lParam)
{
    if (HWND parent = GetParent(hwnd); parent && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD))
        return SendMessageW(parent, WM_HELP, 0, lParam);
    return TRUE;
}

void SendHelp(HWND hwnd)
{
    HELPINFO info;
    info.iCtrlId = GetDlgCtrlID(hwnd);
    info.hItemHandle = hwnd;
    info.dwContextId = GetWindowContextHelpId(hwnd);
    GetCursorPos(&info.MousePos);
    SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT QtWindowBackend::DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Backing* backing = BackingOf(hwnd);
    switch (message) {
    case WM_PAINT: {
        if (backing) backing->defaultPainted = true;
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return ControlColour(reinterpret_cast<HDC>(wParam), message);
    case WM_PRINT: Print(hwnd, reinterpret_cast<HDC>(wParam), lParam); return 0;
    case WM_PRINTCLIENT:
        if (backing) PrintControl(*backing, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SETFONT:
        if (backing) {
            backing->font = reinterpret_cast<HFONT>(wParam);
            if (backing->widget) backing->widget->setFont(FontOf(backing->font));
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(backing ? backing->font : nullptr);
    case WM_HELP: return Help(hwnd, lParam);
    case WM_SETREDRAW:
        if (backing && backing->widget) {
            backing->widget->setUpdatesEnabled(wParam != FALSE);
            if (wParam) backing->invalid = true;
        }
        return 0;
    case WM_RBUTTONUP: {
        POINT at{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                 static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
        ClientToScreen(hwnd, &at);
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        break;
    }
    case WM_MOUSEWHEEL:
        // A child that does not scroll leaves the wheel to its parent.
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)
            return SendMessageW(GetParent(hwnd), message, wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        // A child that does not show a menu of its own leaves it to its parent.
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)
            return SendMessageW(GetParent(hwnd), message, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            SendHelp(hwnd);
            return 0;
        }
        break;
    default: break;
    }
    if (backing && backing->native && ReplayInput(*backing, message, wParam, lParam)) {
        std::vector<std::function<void()>> deferred;
        if (Backing* still = BackingOf(hwnd)) deferred.swap(still->deferred);
        for (const auto& action : deferred) action();
    }
    return 0;
}

QtWindowBackend& Backend()
{
    static auto& backend =
        quillon::ProcessLifetime<QtWindowBackend>("windows destroyed at exit may still reach the backend");
    return backend;
}

}  // namespace

Backing* BackingOf(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    return window ? static_cast<Backing*>(window->backing) : nullptr;
}

bool IsTransparent(HWND hwnd)
{
    return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) &&
           (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD);
}

QImage NewSurface(HWND hwnd, QSize size)
{
    const bool transparent = IsTransparent(hwnd);
    QImage surface(size.expandedTo(QSize(1, 1)),
                   transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    surface.fill(transparent ? QColor(Qt::transparent) : ToQColor(GetSysColor(COLOR_BTNFACE)));
    return surface;
}

HWND WindowOfWidget(const QWidget* widget)
{
    return widget ? reinterpret_cast<HWND>(widget->property(kWindowProperty).toULongLong()) : nullptr;
}

void RegisterControlWidget(const std::wstring& className, ControlWidget* adapter)
{
    Adapters()[Folded(className)] = adapter;
}

void Defer(HWND hwnd, std::function<void()> action)
{
    Backing* backing = BackingOf(hwnd);
    if (backing && ReplayingInput())
        backing->deferred.push_back(std::move(action));
    else if (backing)
        action();
}

void QueueNotification(HWND hwnd, WORD code)
{
    Defer(hwnd, [hwnd, code] { detail::NotifyCommand(hwnd, code); });
}

void StoreTypedText(HWND hwnd, const QString& text)
{
    std::lock_guard lock(KernelLock());
    if (auto window = FindWindowLocked(hwnd)) window->text = text.toStdWString();
}

std::size_t LiveWindows() { return liveWindows; }

void InstallWindowBackend() { win32::SetWindowBackend(&Backend()); }

}  // namespace quillon::ui::qt

namespace quillon::ui {

void RegisterSuperclass(const std::wstring& className, const std::wstring& baseClassName)
{
    qt::Superclasses& superclasses = qt::TheSuperclasses();
    std::lock_guard lock(superclasses.lock);
    superclasses.bases[qt::Folded(className)] = qt::Folded(baseClassName);
}

DWORD TitleBarButtons(HWND hwnd)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget || !backing->widget->isWindow()) return 0;
    const Qt::WindowFlags flags = backing->widget->windowFlags();
    // Without a frame of its style the window system puts its usual buttons.
    if (!(flags & Qt::CustomizeWindowHint)) return WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (!(flags & Qt::WindowTitleHint)) return 0;
    return ((flags & Qt::WindowCloseButtonHint) ? WS_SYSMENU : 0) |
           ((flags & Qt::WindowMinimizeButtonHint) ? WS_MINIMIZEBOX : 0) |
           ((flags & Qt::WindowMaximizeButtonHint) ? WS_MAXIMIZEBOX : 0);
}

bool ResizableByWindowSystem(HWND hwnd)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget || !backing->widget->isWindow()) return false;
    return backing->widget->minimumSize() != backing->widget->maximumSize();
}

HWND TransientOwner(HWND hwnd)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    QWidget* owner = backing && backing->widget ? qt::OwnerWidget(hwnd) : nullptr;
    const QWindow* window = backing && backing->widget ? backing->widget->windowHandle() : nullptr;
    if (!owner || !window || window->transientParent() != owner->windowHandle()) return nullptr;
    return GetAncestor(GetWindow(hwnd, GW_OWNER), GA_ROOT);
}

}  // namespace quillon::ui

namespace quillon::ui::detail {

using qt::Backing;
using qt::BackingOf;

bool SyncVisibility(HWND hwnd)
{
    Backing* backing = BackingOf(hwnd);
    bool visible = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!backing) return !visible || OnUserInterfaceThread();
    if (!backing->widget && (!visible || !qt::EnsureWidget(*backing))) return !visible;
    backing->widget->setVisible(visible);
    if (visible) {
        backing->invalid = true;
        // The window with the keyboard focus may get its widget, or be shown, only now: the toolkit
        // is told, or it gives the focus to a widget of its own choice when the window activates.
        const HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) SyncFocus(focus);
    }
    return true;
}

void SyncGeometry(HWND hwnd)
{
    Backing* backing = BackingOf(hwnd);
    if (backing && backing->widget) qt::ApplyGeometry(*backing);
}

void SyncState(HWND hwnd)
{
    Backing* backing = BackingOf(hwnd);
    if (!backing || !backing->widget) return;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    backing->widget->setEnabled(!(style & WS_DISABLED));
    if (auto* adapter = backing->native ? qt::AdapterOf(hwnd) : nullptr) adapter->SyncStyle(backing->widget, style);
}

void SyncZOrder(HWND hwnd)
{
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    if (!parent) return;
    std::vector<HWND> siblings;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        siblings.push_back(child);
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
        if (Backing* backing = BackingOf(*it); backing && backing->widget) backing->widget->raise();
}

void RequestPaint(HWND hwnd, const RECT* rect, bool, bool now)
{
    Backing* backing = BackingOf(hwnd);
    if (!backing || !backing->widget) return;
    backing->invalid = true;
    QRect area = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                      : backing->widget->rect();
    if (now && backing->widget->isVisible())
        backing->widget->repaint(area);
    else
        backing->widget->update(area);
}

}  // namespace quillon::ui::detail
