#include "platform/win32/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/ProcessLifetime.h"

namespace {

// The signal handler only writes the signal's number into the pipe; the dispatching thread reads
// it and asks the handlers, where anything may be done.
int pipeEnds[2] = {-1, -1};

// What the dispatching thread reads is never destroyed: the thread is detached and runs on while
// exit() destroys the process's statics, and a signal may come then.
std::mutex& HandlersLock()
{
    static auto& lock = quillon::ProcessLifetime<std::mutex>("the detached dispatching thread takes it after exit()");
    return lock;
}

std::vector<PHANDLER_ROUTINE>& Handlers()
{
    static auto& handlers =
        quillon::ProcessLifetime<std::vector<PHANDLER_ROUTINE>>("the detached dispatching thread reads it after exit()");
    return handlers;
}

// Held by the dispatching thread from the moment it takes the handlers until they have answered:
// a handler taken away is waited for until no dispatch that may call it is left.
std::mutex& DispatchLock()
{
    static auto& lock = quillon::ProcessLifetime<std::mutex>("the detached dispatching thread takes it after exit()");
    return lock;
}

std::atomic<unsigned long> handledEvents{0};

std::thread::id& DispatchThread()
{
    static std::thread::id id;
    return id;
}

extern "C" void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &number, 1);
    errno = saved;
}

// Each signal with the event it stands for.
struct SignalEvent {
    int signal;
    DWORD type;
    const char* name;
};
constexpr SignalEvent kSignalEvents[] = {{SIGINT, CTRL_C_EVENT, "SIGINT"},
                                         {SIGQUIT, CTRL_BREAK_EVENT, "SIGQUIT"},
                                         {SIGTERM, CTRL_CLOSE_EVENT, "SIGTERM"},
                                         {SIGHUP, CTRL_LOGOFF_EVENT, "SIGHUP"}};

DWORD EventOf(int signal)
{
    for (const SignalEvent& each : kSignalEvents)
        if (each.signal == signal) return each.type;
    return CTRL_CLOSE_EVENT;
}

void Dispatch()
{
    unsigned char number = 0;
    while (read(pipeEnds[0], &number, 1) == 1) {
        bool handled = false;
        {
            const std::lock_guard<std::mutex> dispatching(DispatchLock());
            std::vector<PHANDLER_ROUTINE> handlers;
            {
                const std::lock_guard<std::mutex> locked(HandlersLock());
                handlers = Handlers();
            }
            const DWORD type = EventOf(number);
            handled = std::any_of(handlers.rbegin(), handlers.rend(),
                                  [type](PHANDLER_ROUTINE handler) { return handler(type) != FALSE; });
        }
        if (handled) {
            ++handledEvents;
            continue;
        }
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

bool Install()
{
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    std::thread dispatcher(Dispatch);
    DispatchThread() = dispatcher.get_id();
    dispatcher.detach();
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return std::all_of(std::begin(kSignalEvents), std::end(kSignalEvents),
                       [&action](const SignalEvent& each) { return sigaction(each.signal, &action, nullptr) == 0; });
}

}  // namespace

unsigned long ConsoleEventsHandled() { return handledEvents.load(); }

void EndProcessWithin(DWORD grace, const char* lastWords, int (*status)())
{
    // One end: the first call's. Its thread reads nothing exit() destroys, and ends the process
    // whatever the other threads hold.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) return;
    std::thread([grace, lastWords, status] {
        std::this_thread::sleep_for(std::chrono::milliseconds(grace));
        // What the process said is not lost, unless a thread hangs in the middle of saying it.
        if (ftrylockfile(stdout) == 0) {
            fflush_unlocked(stdout);
            funlockfile(stdout);
        }
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, lastWords, std::strlen(lastWords));
        std::_Exit(status());
    }).detach();
}

const char* ConsoleEventSignal(DWORD controlType)
{
    for (const SignalEvent& each : kSignalEvents)
        if (each.type == controlType) return each.name;
    return "SIGTERM";
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add)
{
    if (!handler) return FALSE;
    static const bool installed = Install();
    if (!installed) return FALSE;
    {
        const std::lock_guard<std::mutex> locked(HandlersLock());
        auto& handlers = Handlers();
        if (add) {
            handlers.push_back(handler);
            return TRUE;
        }
        const auto found = std::find(handlers.rbegin(), handlers.rend(), handler);
        if (found == handlers.rend()) return FALSE;
        handlers.erase(std::next(found).base());
    }
    // A dispatch that took the handler before it went may still call it: once it has ended, what
    // the handler touches may end too. A handler that takes itself away does not wait for itself.
    if (std::this_thread::get_id() != DispatchThread()) {
        const std::lock_guard<std::mutex> waited(DispatchLock());
    }
    return TRUE;
}
