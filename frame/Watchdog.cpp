#include "frame/Watchdog.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

#include "frame/MessagePump.h"
#include "frame/MethodAbort.h"
#include "platform/win32/Console.h"
#include "platform/win32/Threads.h"
#include "platform/win32/UnfinishedFiles.h"

namespace frame {

namespace {

// How long an interrupted job has to let go of its DTM and say its account.
constexpr DWORD kInterruptGrace = 5000;
// How long the end waits for the file system to remove a temporary file, and for the job to finish
// saying an account it has begun.
constexpr std::chrono::milliseconds kRemovalBound{1000};
constexpr std::chrono::milliseconds kSayingBound{2000};

std::atomic<Watchdog*> watching{nullptr};

// The exit status the job decided with its account; until it has, a job that said no success.
std::atomic<int> accountStatus{1};
int AccountStatus() { return accountStatus.load(); }

// A signal once the account is being said changes nothing the job did, but a process whose end
// hangs (the DTM's release, the channel, the toolkit) is not left to SIGKILL: it ends with the
// account's status once the grace is over.
void EndAfterTheAccount();

BOOL OnControl(DWORD type)
{
    Watchdog* watchdog = watching.load();
    if (!watchdog) return FALSE;
    watchdog->Interrupt(ConsoleEventSignal(type));
    return TRUE;
}

// Under every watchdog's handler, from the first job on and never taken away: a signal that comes
// after a job has ended (its account said, its watchdog gone) takes no default action, so the
// process ends with the status of the account it said.
BOOL AfterTheJob(DWORD)
{
    EndAfterTheAccount();
    return TRUE;
}

void EndAfterTheAccount()
{
    static constexpr char kLastWords[] =
        "quillon-frame: the process did not end within 5000 ms of a signal that came after the job's account; "
        "it ends with the account's exit status\n";
    EndProcessWithin(kInterruptGrace, kLastWords, &AccountStatus);
}

}  // namespace

Watchdog::Watchdog(std::chrono::milliseconds limit, std::ostream& errors, JobAccount& account, std::string heading)
    : limit_(limit), errors_(errors), account_(account), heading_(std::move(heading)), jobThread_(GetCurrentThreadId())
{
    done_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    interrupted_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &Watchdog::Watch, this, 0, nullptr);
    watching.store(this);
    static const BOOL settled = SetConsoleCtrlHandler(&AfterTheJob, TRUE);
    static_cast<void>(settled);
    SetConsoleCtrlHandler(&OnControl, TRUE);
}

Watchdog::~Watchdog()
{
    // The removal waits for a dispatch that may still call the handler: nothing of it reaches this
    // watchdog once it is gone.
    SetConsoleCtrlHandler(&OnControl, FALSE);
    watching.store(nullptr);
    SetEvent(done_);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    CloseHandle(interrupted_);
    CloseHandle(done_);
}

void Watchdog::Interrupt(const char* signal)
{
    // First the gate: whatever the job's thread and the DTM's do next, nothing more reaches the
    // device. Once the account is being said, the job has ended as it says: the signal changes
    // nothing, and the process ends with the account's status.
    if (!account_.Interrupted(signal)) {
        EndAfterTheAccount();
        return;
    }
    if (signal_.exchange(signal)) {
        AwaitPutBack();
        StopNow(std::string("the job was interrupted again (") + signal + ")");
    }
    InterruptWaits(jobThread_, std::string("the job was interrupted (") + signal + ")");
    SetEvent(interrupted_);
}

void Watchdog::JobEnds(int exitStatus) const { accountStatus.store(exitStatus); }

void Watchdog::StopNow(const std::string& why)
{
    // A second end (the grace and a second interrupt at once) leaves the account to the first.
    if (stopping_.exchange(true)) {
        account_.AwaitSaid(kSayingBound);
        std::_Exit(1);
    }
    // Not even a running method's abort passes any more: the account says what it left.
    if (account_.Gate()) account_.Gate()->Seal(why);
    // A line in one piece, as the account below: the job's threads may still be writing theirs.
    errors_ << "quillon-frame: " + why + "; stopping\n" << std::flush;
    // The job's thread may be stuck anywhere (in the DTM, in the file system): nothing more is
    // saved, a save under way loses its temporary file when it can, and what the job did is said.
    account_.Stopped();
    if (!RemoveUnfinishedFiles(kRemovalBound).empty()) account_.SaveWithdrawn();
    if (const std::optional<JobAccount::Words> words = account_.Say()) {
        // A job that asked for no change and changed nothing has no account to say.
        std::string text = words->lines.empty() ? "" : heading_ + "\n";
        for (const std::string& line : words->lines) text += "  " + line + "\n";
        errors_ << text;  // in one piece too
        errors_.flush();
    } else {
        // The job is saying its account: one account, whole.
        account_.AwaitSaid(kSayingBound);
    }
    errors_.flush();
    std::_Exit(1);
}

DWORD Watchdog::Watch(void* parameter)
{
    auto* self = static_cast<Watchdog*>(parameter);
    const HANDLE both[] = {self->done_, self->interrupted_};
    const DWORD limit = self->limit_ >= kNoLimit ? INFINITE : static_cast<DWORD>(self->limit_.count());
    const DWORD started = GetTickCount();
    const DWORD woke = WaitForMultipleObjects(2, both, FALSE, limit);
    if (woke == WAIT_OBJECT_0) return 0;
    if (woke == WAIT_OBJECT_0 + 1) {
        const auto left = [&] {
            const DWORD spent = GetTickCount() - started;
            return spent < limit ? limit - spent : 0;
        };
        const DWORD interrupted = GetTickCount();
        if (self->ServeAbort(left()) ||
            WaitForSingleObject(self->done_, std::min(left(), kInterruptGrace)) == WAIT_OBJECT_0)
            return 0;
        self->StopNow(std::string("the interrupted job (") + self->signal_.load() + ") did not stop within " +
                      std::to_string(GetTickCount() - interrupted) + " ms");
    }
    self->OutOfTime("the job did not finish within " + std::to_string(self->limit_.count()) + " ms (--job-timeout)");
    return 0;
}

bool Watchdog::ServeAbort(DWORD left) const
{
    // A cancelled method's abort puts the device back, and its own waits are longer than the grace
    // (the sensor trim's are ten seconds): it is served to its end first, up to the longest any
    // abort takes on its own, and the grace is for what follows it (the DTM let go, the save).
    constexpr DWORD kSlice = 20;
    const std::shared_ptr<ChannelGate>& gate = account_.Gate();
    const DWORD bound = std::min<DWORD>(left, static_cast<DWORD>(MethodAbort::LongestServing().count()));
    const DWORD from = GetTickCount();
    while (gate && gate->MethodRunning() && GetTickCount() - from < bound)
        if (WaitForSingleObject(done_, kSlice) == WAIT_OBJECT_0) return true;
    return false;
}

void Watchdog::AwaitPutBack() const
{
    const std::shared_ptr<ChannelGate>& gate = account_.Gate();
    if (!gate) return;
    gate->AwaitPutBack([this](std::chrono::milliseconds slice) {
        return WaitForSingleObject(done_, static_cast<DWORD>(slice.count())) != WAIT_OBJECT_0;
    });
}

void Watchdog::OutOfTime(const std::string& why)
{
    // A device method's abort puts the device back as the method leaves it: the job is stopped as
    // an interrupt stops it, and given the same grace to serve the abort to its end.
    const std::shared_ptr<ChannelGate>& gate = account_.Gate();
    if (!gate || !gate->MethodRunning()) StopNow(why);
    // A method whose start the DTM has not taken yet runs nothing to serve: the job stops at once,
    // and lets go of its DTM as an interrupted one does.
    const bool starting = gate->MethodStarting();
    account_.CutShort(why);
    errors_ << "quillon-frame: " << why
            << (starting ? "; a device method was being started: the job stops, or serves the method's abort to its "
                           "end if the DTM took it, within "
                         : "; the running method's abort is served to its end, for ")
            << kInterruptGrace << " ms at most" << std::endl;
    InterruptWaits(jobThread_, why);
    if (WaitForSingleObject(done_, kInterruptGrace) == WAIT_OBJECT_0) return;
    StopNow(why + (starting || gate->MethodStarting() ? ", and the job did not stop within "
                                                      : ", and its running method did not end within ") +
            std::to_string(kInterruptGrace) + " ms after that");
}

}  // namespace frame
