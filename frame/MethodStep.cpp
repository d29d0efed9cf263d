#include "frame/MethodStep.h"

#include <algorithm>

#include "dtm/interfaces/NotificationIds.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "frame/MethodAbort.h"
#include "frame/ParameterChanges.h"
#include "frame/PutBackWatch.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "sim/DeviceState.h"

namespace frame {

namespace {

// Why a device method did not do its work: the values --method does not give, when a page asked
// for one, and how the DTM says the method ended, with the method's own word for it.
std::string MethodNotDone(const std::string& name, const MethodEnd& end, const std::vector<std::string>& unanswered)
{
    std::string text = "method " + name + " did not do its work: ";
    if (!unanswered.empty()) {
        text += "--method gives no values, and";
        for (std::size_t i = 0; i < unanswered.size(); ++i) text += (i ? ", " : " ") + unanswered[i];
        text += "; ";
    }
    if (end.outcome == WideToUtf8(MethodEndText::kFailed))
        text += "it failed";
    else if (end.outcome == WideToUtf8(MethodEndText::kCancelled))
        text += "it was cancelled";
    else if (end.outcome == WideToUtf8(MethodEndText::kAborted))
        text += "it gave up through its abort path";
    else
        text += "the DTM does not say how it ended";
    return text + (end.message.empty() ? "" : ": " + end.message);
}

// How long a method is served: the time-out, and the job's time less what its end needs. A method
// is cancelled when the job's time left is what the cancelled method needs to end and the DTM to
// be taken offline and released; when only the release's time is left it is served on without a
// limit of its own, until it ends or the watchdog interrupts the job.
DtmControl::MethodLimits MethodLimits(JobContext& job, const std::string& name)
{
    const FrameOptions& options = job.options;
    const MethodRoom room = MethodRoomOf(options.timeout, options.jobTimeout);
    const auto abandon = job.started + options.jobTimeout - room.release;
    FrameHost& host = job.Host();
    // The job's time stops the job at the method's cancel as an interrupt does: nothing but the
    // method's abort reaches the device from then on.
    const std::string why = "the job's time (--job-timeout " + std::to_string(options.jobTimeout.count()) +
                            " ms) was nearly out during method " + name;
    return {options.timeout, abandon - room.end, abandon,
            [&host] { return host.Channel().GetStatistics().busyAnswers; }, [&job, why] { job.account.CutShort(why); }};
}

// The method run to its end: the DTM is taken offline only after its method ended, however the
// job is stopped meanwhile. The channel's gate knows the method's abort from its start on, and
// hears of its end however the run ends: a method the DTM never took leaves the gate as it was.
DtmControl::MethodRun RunToItsEnd(JobContext& job, DtmControl& control, const std::string& name)
{
    const std::shared_ptr<ChannelGate>& gate = job.account.Gate();
    if (gate) gate->MethodRuns(MethodAbort::Of(name));
    struct GateHears {
        ChannelGate* gate;
        const DtmControl& control;
        ~GateHears()
        {
            if (!gate) return;
            if (control.MethodStarted())
                gate->MethodEnded();
            else
                gate->MethodNotStarted();
        }
    } hears{gate.get(), control};
    // A long wait on a device that does not take the abort's request that puts it back is said as
    // it lasts.
    PutBackWatch watch(gate, [&job](const std::string& line) { job.report.Note(line); });
    control.WatchWaits([&watch] { watch.Look(); });
    struct Unwatched {
        DtmControl& control;
        ~Unwatched() { control.WatchWaits(nullptr); }
    } const unwatched{control};
    DtmControl::MethodLimits limits = MethodLimits(job, name);
    if (gate) limits.started = [&gate] { gate->MethodStarted(); };
    if (job.methodStarting) job.methodStarting();
    try {
        DtmControl::MethodRun run = control.RunMethod(Utf8ToWide(name), limits);
        if (run.end.empty()) run.end = control.ServeToItsEnd();
        return run;
    } catch (const JobInterrupted&) {
        // The interrupt that stopped the job is the one raised, once the method has ended. A stop
        // before the DTM took the start ends the job at once: nothing runs that needs serving.
        try {
            if (control.MethodStarted() && !control.MethodEnded()) control.ServeToItsEnd();
        } catch (const JobInterrupted&) {
        }
        throw;
    }
}

}  // namespace

MethodRoom MethodRoomOf(std::chrono::milliseconds timeout, std::chrono::milliseconds jobTimeout)
{
    // A cancelled method ends at its next step: after the step under way on the device, one
    // transaction (tens of ms, a few hundred at the wire's own speed), or on a busy device when
    // the DTM has retried it ten times 200 ms apart. Taking the DTM offline and releasing it sends
    // the device nothing and ends in tens of ms; the rest is slack for a loaded machine. A short
    // job keeps half its time for the method.
    constexpr std::chrono::milliseconds kMethodEnd{2500};
    constexpr std::chrono::milliseconds kRelease{1000};
    const auto quarter = jobTimeout / 4;
    return {std::min({kMethodEnd, timeout, quarter}), std::min(kRelease, quarter)};
}

void RunMethods(JobContext& job, DtmSession& session)
{
    const FrameOptions& options = job.options;
    if (options.methods.empty()) return;
    job.step = "device methods";
    if (!OffersControlAccess(session.Dtm()))
        throw FrameError("the DTM offers its controls no access: no device method can run");
    const std::vector<std::string> offered = OfferedMethods(session.Dtm(), options.tag);
    for (const std::string& name : options.methods)
        if (std::find(offered.begin(), offered.end(), name) == offered.end())
            throw FrameError("the DTM's online control offers no method " + name +
                             " (--list lists the methods it offers)");
    const std::wstring tag = job.Tag();
    FrameHost& host = job.Host();
    const FrameEvents& events = host.Container().Events();
    DtmControl control(session.Dtm(), kOnlineControl, Utf8ToWide("frame-methods-" + options.tag));
    for (const std::string& name : options.methods) {
        job.step = "method " + name + " (IMethodInteraction)";
        const auto flag = [&] {
            return (host.Device().DeviceStatus() & sim::status::kConfigurationChanged) ? "set" : "clear";
        };
        const std::string before = flag();
        const std::size_t errorsBefore = events.Count(EventKind::ErrorMessage, tag);
        const unsigned busyBefore = host.Channel().GetStatistics().busyAnswers;
        const DtmControl::MethodRun run = RunToItsEnd(job, control, name);
        // Each page as shown, then the answer the frame gave it; the pages that asked for a value
        // the frame did not give.
        std::vector<std::string> texts;
        std::vector<std::string> unanswered;
        for (std::size_t i = 0; i < run.pages.size(); ++i) {
            const std::string page = "page " + std::to_string(i + 1);
            texts.push_back(page + ":");
            for (const std::string& line : DescribeMethodPage(run.pages[i])) texts.push_back("  " + line);
            texts.push_back("  " + DescribeMethodAnswer(run.pages[i]));
            if (const std::string asked = MethodPageAsks(run.pages[i]); !asked.empty())
                unanswered.push_back(page + " asked for " + asked);
        }
        job.Lines("method " + name + " (" + Count(run.pages.size(), "page") + "):", texts);
        if (run.timedOut || run.outOfTime) {
            const std::string cutOff = MethodCutOff(name, run, options.timeout, options.jobTimeout);
            // Its end says what the cancel left; a method that did not end is still the DTM's.
            if (run.end.empty()) throw FrameError(cutOff);
            job.report.Note(cutOff);
        }
        const MethodEnd end = ReadMethodEnd(run.end);
        // The DTM's word of a completed method does not outweigh what the device's record says it
        // may still hold.
        const std::vector<std::string> left =
            job.account.Gate() ? job.account.Gate()->DeviceLeftChanged() : std::vector<std::string>();
        const std::string ended = !end.Completed() ? "ended without doing its work"
                                  : left.empty()   ? "completed"
                                                   : "ended as the DTM says it completed, but " + LeftChangedText(left);
        job.report.Note("method " + name + " " + ended + "; the device's configuration-changed flag was " + before +
                        ", is " + flag());
        if (!end.Completed()) {
            // A device that stayed busy is the reason the method's own words may not name.
            const unsigned busy = host.Channel().GetStatistics().busyAnswers - busyBefore;
            // A step the channel turned away after the job's time stopped the job fails in the DTM's
            // words for a lost device: the stop is the reason.
            throw FrameError(MethodNotDone(name, end, unanswered) +
                             (busy ? " (the device answered busy, response code 32, " + Count(busy, "time") + ")"
                                   : "") +
                             (run.outOfTime ? "; the job's time had stopped the job, and the device was asked for "
                                              "nothing more but the method's abort"
                                            : ""));
        }
        // A method that fails a step says so to the frame and ends through its failure exit.
        if (events.Count(EventKind::ErrorMessage, tag) != errorsBefore)
            throw FrameError("method " + name + " ended through its failure exit: the DTM reported an error");
    }
}

}  // namespace frame
