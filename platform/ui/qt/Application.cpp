// The user-interface thread: the toolkit's application and the event pump through which the
// thread's waits sleep in the toolkit's dispatcher.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTimer>
#include <QTranslator>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/ui/AnalogGauge.h"
#include "platform/ui/Backing.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/IpAddress.h"
#include "platform/ui/LedLamp.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Tooltip.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UiLanguage.h"
#include "platform/ui/UserInterface.h"
#include "platform/ui/qt/QtBacking.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/ThreadState.h"
#include "platform/win32/Window.h"

namespace quillon::ui::qt {
void InstallWindowBackend();
}

namespace {

using quillon::win32::Clock;

std::atomic<DWORD> uiThread{0};
// Changed under applicationLock, which calls of other threads into the toolkit's queue take.
QApplication* application = nullptr;
std::mutex applicationLock;
// Modal loops end as they open, until the user interface stops.
bool modalLoopsEnded = false;
// The calls of other threads for the user-interface thread, under callsLock. The toolkit's queue
// carries only the call that runs them, which the toolkit hands over under a lock of its own that
// ThreadSanitizer does not see; every call of ours goes from thread to thread under callsLock.
std::mutex callsLock;
std::deque<std::function<void()>> calls;

// One call for each one posted, the oldest first: a call that opens a modal loop leaves the later
// ones to that loop, as the toolkit's queue would.
void RunCallOfOtherThreads()
{
    std::function<void()> call;
    {
        const std::lock_guard<std::mutex> locked(callsLock);
        if (calls.empty()) return;
        call = std::move(calls.front());
        calls.pop_front();
    }
    call();
}

// The toolkit's hand-over: a plain function, nothing else of ours (cmake/tsan.supp names this, so
// it stays a call of its own: inlined, the suppression would find no frame of that name).
[[gnu::noinline]] bool PostRunOfCalls(QObject* receiver)
{
    return QMetaObject::invokeMethod(receiver, &RunCallOfOtherThreads, Qt::QueuedConnection);
}

// Sleeps in the toolkit's dispatcher: its wakeUp ends the sleep from any thread, and a wake-up
// that comes before the sleep ends the next one at once, so none is lost.
class QtEventPump : public quillon::win32::EventPump {
public:
    explicit QtEventPump(QAbstractEventDispatcher* dispatcher) : dispatcher_(dispatcher) {}

    void WakeUp() override { dispatcher_->wakeUp(); }

    void Sleep(std::optional<Clock::time_point> until) override
    {
        QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
        QTimer limit;
        if (until) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            if (left > 0) {
                limit.setSingleShot(true);
                limit.setTimerType(Qt::PreciseTimer);
                limit.start(static_cast<int>(std::min<long long>(left, 0x7FFFFFFF)));
                flags |= QEventLoop::WaitForMoreEvents;
            }
        } else {
            flags |= QEventLoop::WaitForMoreEvents;
        }
        dispatcher_->processEvents(flags);
    }

private:
    QAbstractEventDispatcher* dispatcher_;
};

QtEventPump* pump = nullptr;
QTranslator* toolkitWords = nullptr;  // the toolkit's German, while it is installed

void LoadFixedFont()
{
    static const char* const kFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    for (const char* file : kFiles)
        if (QFontDatabase::addApplicationFont(QString::fromUtf8(file)) < 0)
            std::fprintf(stderr, "user interface: the font %s cannot be loaded; text sizes will differ\n", file);
}

// Notices of the toolkit for no one, not printed: without XDG_RUNTIME_DIR (a session started by
// no desktop login, a job under xvfb-run) it warns on every start that it takes a folder of its
// own, and without a window system (the offscreen platform) that a dialog's fixed size goes to no
// window system. Every other message of the toolkit goes where it went.
const char* const kQuietNotices[] = {"QStandardPaths: XDG_RUNTIME_DIR not set",
                                     "This plugin does not support propagateSizeHints()"};
QtMessageHandler toolkitMessages = nullptr;

void ToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    for (const char* notice : kQuietNotices)
        if (type == QtWarningMsg && message.startsWith(QLatin1String(notice))) return;
    toolkitMessages(type, context, message);
}

}  // namespace

namespace quillon::ui {

bool StartUserInterface()
{
    DWORD self = GetCurrentThreadId();
    DWORD none = 0;
    if (!uiThread.compare_exchange_strong(none, self)) return none == self;
    static int argc = 1;
    static char name[] = "quillon";
    static char* argv[] = {name, nullptr};
    static const bool filtered = [] {
        toolkitMessages = qInstallMessageHandler(ToolkitMessage);
        return true;
    }();
    (void)filtered;
    {
        const std::lock_guard<std::mutex> locked(applicationLock);
        application = new QApplication(argc, argv);
    }
    // The toolkit takes the environment's locale for the whole process, and with it the C
    // library's decimal comma of a German one. The numbers the DTM writes and reads as text (its
    // fields' values, its pages, the documents it keeps) keep the full stop the controls and the
    // documents read, whatever the person's language.
    std::setlocale(LC_NUMERIC, "C");
    modalLoopsEnded = false;
    QApplication::setQuitOnLastWindowClosed(false);
    qt::UseLayerStyle();
    LoadFixedFont();
    detail::RegisterDialogClasses();
    detail::RegisterStandardClasses();
    detail::RegisterProgressBarClass();
    detail::RegisterLedLampClass();
    detail::RegisterAnalogGaugeClass();
    detail::RegisterComboBoxClass();
    detail::RegisterStatusBarClass();
    detail::RegisterIpAddressClass();
    detail::RegisterDatePickerClass();
    detail::RegisterTreeViewClass();
    detail::RegisterTabControlClass();
    detail::RegisterTooltipClass();
    detail::RegisterToolbarClass();
    qt::RegisterStandardWidgets();
    qt::RegisterCommonWidgets();
    qt::RegisterTipWidgets();
    qt::InstallWindowBackend();
    pump = new QtEventPump(QAbstractEventDispatcher::instance());
    auto& thread = win32::CurrentThread();
    std::lock_guard lock(win32::KernelLock());
    thread.wake.SetPump(pump);
    return true;
}

void StopUserInterface()
{
    if (!IsUserInterfaceThread()) return;
    delete toolkitWords;
    toolkitWords = nullptr;
    {
        std::lock_guard lock(win32::KernelLock());
        win32::CurrentThread().wake.SetPump(nullptr);
    }
    win32::SetWindowBackend(nullptr);
    delete pump;
    pump = nullptr;
    QApplication* ending = nullptr;
    {
        // Calls queued by other threads and not yet run go with the application.
        const std::lock_guard<std::mutex> locked(applicationLock);
        ending = std::exchange(application, nullptr);
        const std::lock_guard<std::mutex> dropped(callsLock);
        calls.clear();
    }
    delete ending;
    modalLoopsEnded = false;
    uiThread = 0;
}

bool IsUserInterfaceThread() { return uiThread != 0 && uiThread == GetCurrentThreadId(); }

void ProcessToolkitEvents()
{
    if (!IsUserInterfaceThread()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CallFromEveryLoop(std::function<void()> call)
{
    // The toolkit's queue of the application's thread is served by every loop there, its own
    // dialogs' too.
    const std::lock_guard<std::mutex> locked(applicationLock);
    if (!application) return false;
    {
        const std::lock_guard<std::mutex> queued(callsLock);
        calls.push_back(std::move(call));
    }
    return PostRunOfCalls(application);
}

void EndModalLoops()
{
    if (!IsUserInterfaceThread()) return;
    modalLoopsEnded = true;
    // A popup that will not close is left: the loop below must end.
    for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) break;
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->reject();
    detail::EndModalDialogs();
}

bool ModalLoopsEnded() { return IsUserInterfaceThread() && modalLoopsEnded; }

bool ShowsOnScreen() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

std::size_t WidgetCount() { return application ? static_cast<std::size_t>(QApplication::allWidgets().size()) : 0; }

bool SaveWindowImage(HWND hwnd, const std::string& path, std::string& why)
{
    return SaveWindowImage(hwnd, FindFileTarget(path), why);
}

bool SaveWindowImage(HWND hwnd, const FileTarget& target, std::string& why)
{
    qt::Backing* backing = qt::BackingOf(hwnd);
    if (!backing || !backing->widget) {
        why = "the window shows nothing";
        return false;
    }
    // Nothing is drawn for a path no picture may replace (a device, a pipe, a folder).
    why = WhyNotReplaceable(target);
    if (!why.empty()) return false;
    ProcessToolkitEvents();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !backing->widget->grab().save(&buffer, "PNG")) {
        why = "the window's picture could not be made";
        return false;
    }
    why = ReplaceFileContents(target, std::span(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                                static_cast<std::size_t>(png.size())));
    return why.empty();
}

bool SaveWindowImage(HWND hwnd, const std::string& path)
{
    std::string why;
    return SaveWindowImage(hwnd, path, why);
}

}  // namespace quillon::ui

namespace quillon::ui::qt {

void UseToolkitLanguage()
{
    if (!application || SpeaksGerman() == (toolkitWords != nullptr)) return;
    if (toolkitWords) {
        QCoreApplication::removeTranslator(toolkitWords);
        delete toolkitWords;
        toolkitWords = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);  // as below
        return;
    }
    auto words = std::make_unique<QTranslator>();
    // "qt" gathers the toolkit's catalogues; a system without them keeps the toolkit's English.
    if (!words->load(QLocale(QLocale::German), QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(words.get()))
        return;
    toolkitWords = words.release();
    // The toolkit tells its windows of the new words through their queue, and each tells its
    // children: a dialog made in one of them meanwhile would hear it once open and get the
    // toolkit's words back on its buttons (Speichern on the file dialog's print button). The
    // windows hear it now, before a dialog is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

}  // namespace quillon::ui::qt

namespace quillon::ui::detail {
bool OnUserInterfaceThread() { return IsUserInterfaceThread(); }
}  // namespace quillon::ui::detail
