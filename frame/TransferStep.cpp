#include "frame/TransferStep.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "dtm/interfaces/NotificationIds.h"
#include "frame/DtmControl.h"
#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"

namespace frame {

namespace {

std::wstring Wide(const std::string& text) { return Utf8ToWide(text); }

void CancelledTransfer(JobContext& job, DtmSession& session, bool upload)
{
    const std::string name = upload ? "upload" : "download";
    job.step = "cancelling the " + name;
    const std::wstring tag = job.Tag();
    const FrameEvents& events = job.Host().Container().Events();
    const std::size_t before = events.All().size();
    // A transfer's progress carries its title; the DTM's own reads after going online show an
    // untitled progress of their own, which must not take the cancel meant for the transfer.
    std::size_t started = 0;
    const auto progressSince = [&](bool ended) {
        for (std::size_t i = ended ? started + 1 : before; i < events.All().size(); ++i) {
            const FrameEvent& event = events.All()[i];
            if (event.kind != EventKind::Progress || event.subject != tag) continue;
            if (!ended && !event.text.empty()) {
                started = i;
                return true;
            }
            if (ended && event.number == 100 && !event.flag) return true;
        }
        return false;
    };
    const std::wstring invokeId = Wide("cancelled-" + name + "-" + job.options.tag);
    session.RequestTransfer(upload, invokeId);
    if (!PumpUntil([&] { return progressSince(false); }, job.options.timeout))
        throw FrameError("the " + name + " showed no progress within the time-out");
    job.report.Cancelling(tag);
    session.CancelTransfer(invokeId);
    if (!PumpUntil([&] { return progressSince(true); }, job.options.timeout))
        throw FrameError("the cancelled " + name + " did not end within the time-out");
    // A transfer that ended before the cancel reached it says so with its finished event.
    const EventKind finished = upload ? EventKind::UploadFinished : EventKind::DownloadFinished;
    job.report.Note(events.Count(finished, invokeId) ? name + " ended before the cancel reached it"
                                                     : name + " cancelled");
}

// What a download that failed did, as the DTM told the watching online control: the values whose
// write the device confirmed (the DTM takes them into its image), and the names of those it sent
// without that confirmation (it marks them unknown).
struct FailedDownload {
    std::vector<ViewParameter> held;
    std::set<std::string> unconfirmed;
    std::string refusal;  // the device's refusal that ended it; empty: it broke off otherwise
};

// The device's refusal of the download's last write by the channel's record, where the DTM gave no
// word on it (a code no table of the command defines): "the device refused it (...)"; empty when
// that write was carried out or not answered.
std::string RefusalOnTheWire(JobContext& job, std::size_t wireFrom)
{
    const std::shared_ptr<ChannelGate>& gate = job.account.Gate();
    if (!gate) return "";
    const WireVerdict verdict = WriteOnTheWire(gate->Since(wireFrom), std::nullopt);
    // A request the device received garbled is a broken exchange, not a refusal.
    if (verdict.kind != WireVerdict::Kind::Answered || verdict.last.CarriedOut() || (verdict.last.code & 0x80) != 0)
        return "";
    return "the device refused it (" + UndefinedAnswerText(verdict.last) + ")";
}

FailedDownload ConfirmedBeforeTheFailure(JobContext& job, DtmControl& watch, DtmSession& session, std::size_t downloads,
                                         std::size_t wireFrom, bool cancelled = false)
{
    // The DTM tells the control of each value it changed in its image; the end notice of the
    // job's last download (the one after its start notice) follows them. A download this job
    // cancelled ends twice: the DTM says it ended when it is asked to cancel, and again once its
    // worker has the device's answer to the write under way, which is the end that counts.
    const std::optional<std::set<long>> noticed =
        watch.ParametersNoticedUntil(NotificationId::DownloadEnded, NotificationId::DownloadStarted, downloads,
                                     L"Canceled", cancelled ? 1 : SIZE_MAX, job.options.timeout);
    FailedDownload failed;
    if (!noticed) return failed;
    for (const ViewParameter& value : DownloadedValues(job, session)) {
        if (!noticed->count(value.id)) continue;
        const std::wstring image = watch.Description(DtmControl::kOnlineKind, value.id);
        const std::wstring sent = DescriptionValue(watch.Description(DtmControl::kOfflineKind, value.id), L"value");
        if (DescriptionValue(image, L"available") != L"0" && DescriptionValue(image, L"value") == sent)
            failed.held.push_back(value);
        else
            failed.unconfirmed.insert(WideToUtf8(value.name));
    }
    failed.refusal = watch.FirstRefusal();
    if (failed.refusal.empty()) failed.refusal = RefusalOnTheWire(job, wireFrom);
    return failed;
}

// A download the frame stopped: what the DTM sent after the stop, the channel turned away. When the
// device answered every transaction of the download, the values the DTM could not confirm never
// reached it: they wait for the next download, as those it never sent.
FailedDownload AfterTheStop(JobContext& job, FailedDownload failed, std::size_t wireFrom)
{
    const std::shared_ptr<ChannelGate>& gate = job.account.Gate();
    if (!gate || !gate->Stopped() || !failed.refusal.empty()) return failed;
    for (const ChannelGate::Transaction& transaction : gate->Since(wireFrom))
        if (transaction.came != ChannelGate::Came::Answer) return failed;
    failed.unconfirmed.clear();
    return failed;
}

// The values the device holds from the download, into the account, and what became of the
// changes it carries.
void AccountDownloaded(JobContext& job, const FailedDownload& download, bool whole)
{
    std::vector<std::string> texts;
    std::set<std::string> names;
    for (const ViewParameter& value : download.held) {
        texts.push_back(ValueText(value));
        names.insert(WideToUtf8(value.name));
    }
    job.account.Downloaded(texts, whole);
    job.changes.Downloaded(names, download.unconfirmed, download.refusal, whole);
}

// The values of the offline data set the record knows (read from the device, or given by the
// user), by id.
std::map<long, ViewParameter> KnownOfflineValues(JobContext& job, DtmSession& session)
{
    std::map<long, ViewParameter> known;
    if (!job.knownValues.KnowsAny()) return known;
    for (const ViewParameter& value : DownloadedValues(job, session))
        if (job.knownValues.Knows(value.id)) known.emplace(value.id, value);
    return known;
}

// The values an upload replaced in the offline data set, which the device did not hold: a value
// that waited for a download among them is gone, and said so.
void AccountReplaced(JobContext& job, DtmSession& session, const std::map<long, ViewParameter>& before)
{
    if (before.empty()) return;
    std::vector<std::string> replaced;
    for (const ViewParameter& value : DownloadedValues(job, session)) {
        const auto old = before.find(value.id);
        if (old == before.end() || old->second.value == value.value) continue;
        replaced.push_back(ValueText(old->second) + " (the device holds " + PrintableText(value.value) + ")");
    }
    job.account.Replaced(replaced);
}

}  // namespace

std::string ValueText(const ViewParameter& value)
{
    return PrintableText(value.name + L" = " + value.value) +
           (value.unit.empty() ? "" : " " + PrintableText(value.unit));
}

void Transfer(JobContext& job, DtmSession& session, bool upload)
{
    const std::string name = upload ? "upload" : "download";
    // A download that breaks off has written part of the data set: the DTM tells its online
    // control of each value of its image of the device that the failure changed. The control
    // watches from before a cancelled download, whose end notice may come late.
    std::optional<DtmControl> watch;
    if (!upload && OffersControlAccess(session.Dtm()))
        watch.emplace(session.Dtm(), kOnlineControl, Wide("frame-download-watch-" + job.options.tag));
    const std::size_t downloads = job.options.cancelTransfers ? 2 : 1;
    if (job.options.cancelTransfers) CancelledTransfer(job, session, upload);
    job.step = name + " of the data set";
    const std::wstring invokeId = Wide(name + "-" + job.options.tag);
    const std::wstring tag = job.Tag();
    const FrameEvents& events = job.Host().Container().Events();
    const std::size_t errorsBefore = events.Count(EventKind::ErrorMessage, tag);
    // What the upload will replace: the values the project knows.
    const std::map<long, ViewParameter> before =
        upload ? KnownOfflineValues(job, session) : std::map<long, ViewParameter>{};
    // The DTM's messages say which parameter failed and, for a refusal, the device's reason.
    bool finished = false;
    const std::size_t wireFrom = job.account.Gate() ? job.account.Gate()->Mark() : 0;
    if (!upload) job.changes.Downloading();
    try {
        finished = upload ? session.Upload(invokeId) : session.Download(invokeId);
    } catch (const JobInterrupted&) {
        // An interrupted job ends the transfer it started, and says what it wrote before that.
        const UninterruptedWaits stopping;
        try {
            session.CancelTransfer(invokeId);
            if (watch)
                AccountDownloaded(
                    job,
                    AfterTheStop(job, ConfirmedBeforeTheFailure(job, *watch, session, downloads, wireFrom, true),
                                 wireFrom),
                    false);
        } catch (const FrameError&) {
            // The interrupt is the job's end; what could not be learnt stays unsaid.
        }
        throw;
    } catch (const TransferRefused&) {
        // Nothing of it reached the device, and the frame gave nothing up: a value it was to carry
        // waits for the next download.
        if (!upload) AccountDownloaded(job, {}, false);
        throw;
    } catch (const FrameError&) {
        // The frame gives up on the transfer: its next request reaches the channel, not the
        // device, so the DTM ends it within one answer. A download cut off so may already have
        // written part of the data set: what the device confirmed by then goes into the account.
        job.account.GiveUp("the " + name);
        if (watch)
            AccountDownloaded(
                job, AfterTheStop(job, ConfirmedBeforeTheFailure(job, *watch, session, downloads, wireFrom), wireFrom),
                false);
        throw;
    }
    if (!finished) {
        const std::string said = ErrorsSince(events, tag, errorsBefore);
        if (watch) AccountDownloaded(job, ConfirmedBeforeTheFailure(job, *watch, session, downloads, wireFrom), false);
        throw FrameError("the DTM reports the " + name + " failed" + (said.empty() ? "" : ": " + said));
    }
    (upload ? job.uploaded : job.downloaded) = true;
    if (upload)
        AccountReplaced(job, session, before);
    else
        AccountDownloaded(job, {DownloadedValues(job, session), {}, ""}, true);
    // The data set now agrees with the device: read from it, or written to it.
    job.AllValuesKnown();
    job.report.Note(name + (upload ? " from the device finished" : " to the device finished"));
    // The DTM checks the device's identity before its first transfer and stops with a message
    // for a device of another type, so a finished upload has passed the check.
    if (upload && job.options.day) job.report.Note("identity check passed: the device is of the DTM's device type");
}

std::vector<ViewParameter> DownloadedValues(JobContext& job, DtmSession& session)
{
    if (!OffersControlAccess(session.Dtm())) return {};
    DtmControl control(session.Dtm(), kOfflineControl, Wide("frame-download-" + job.options.tag));
    return frame::ViewParameters(control.ViewData(DtmControl::kOfflineKind));
}

void ConfirmDownload(JobContext& job, DtmSession& session)
{
    if (job.uploaded) return;
    job.step = "checking the data set before the download";
    const bool parameters = session.Offers(IDtmParameter::iid);
    // Without a record of the values, a data set is taken as read unless the DTM says it holds its
    // defaults.
    const bool defaults = job.newDtm || (parameters && DataSetStateOf(session.Parameters()) == L"default");
    std::vector<std::string> values;
    bool ask = false;
    if (OffersControlAccess(session.Dtm())) {
        // Each value the download writes that neither came from the device nor was given by the user
        // is the DTM's initial one.
        for (const ViewParameter& value : DownloadedValues(job, session)) {
            const bool known = job.knownValues.Recorded() ? job.knownValues.Knows(value.id) : !defaults;
            if (known) continue;
            values.push_back(PrintableText(value.name + L" = " + value.value +
                                           (value.unit.empty() ? L"" : L" " + value.unit) +
                                           (value.label.empty() ? L"" : L" (" + value.label + L")")));
        }
        ask = !values.empty();
    } else {
        ask = defaults;
    }
    if (!ask) return;
    // A data set the DTM says it loaded from the device, whose record does not know a value (a
    // record edited by hand, or one an earlier frame wrote), holds values the frame cannot call
    // the DTM's initial ones.
    const bool loaded = parameters && DataSetStateOf(session.Parameters()) == L"allDataLoaded";
    const std::string tag = PrintableText(job.options.tag);
    const std::string what = loaded ? "the project's record of " + tag +
                                          " does not show every value read from the device or given with --set"
                                    : "the data set of " + tag + " was never read from the device";
    const std::string initial =
        loaded ? "values the record does not show read from the device" : "the DTM's initial values";
    job.Lines(
        what + "; the download would write " + initial + (values.empty() ? std::string(" over the device's own") : ":"),
        values);
    UserMessage question{L"messageQuestion", L"buttonsOkCancel", L"buttonCancel", L"Download to the device", {}};
    question.lines.push_back(Wide(what + "."));
    question.lines.push_back(Wide("The download writes " + initial + " over the device's own:"));
    for (const std::string& value : values) question.lines.push_back(Wide("  " + value));
    question.lines.push_back(L"Write them to the device?");
    if (job.responder->Confirm(job.Tag(), question)) return;
    throw FrameError(what + "; the download was not made and the device keeps its values (--answer buttonOk writes " +
                     initial + ", --upload reads the device first)");
}

}  // namespace frame
