#include "frame/TransferStep.h"

#include <optional>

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

// The values of a download that failed which the DTM, as it told the watching online control,
// now takes the device to hold: those whose write the device confirmed.
std::vector<std::string> ConfirmedBeforeTheFailure(JobContext& job, DtmControl& watch, DtmSession& session)
{
    // The DTM takes into its image the values of the writes the device confirmed and marks the
    // others it sent unknown, telling the control of each; its end notice follows them.
    const std::optional<std::set<long>> noticed =
        watch.ParametersNoticedUntil(NotificationId::DownloadEnded, job.options.timeout);
    if (!noticed) return {};
    std::vector<std::string> held;
    for (const ViewParameter& value : DownloadedValues(job, session)) {
        if (!noticed->count(value.id)) continue;
        const std::wstring image = watch.Description(DtmControl::kOnlineKind, value.id);
        const std::wstring sent = DescriptionValue(watch.Description(DtmControl::kOfflineKind, value.id), L"value");
        if (DescriptionValue(image, L"available") != L"0" && DescriptionValue(image, L"value") == sent)
            held.push_back(ValueText(value));
    }
    return held;
}

}  // namespace

std::string ValueText(const ViewParameter& value)
{
    return PrintableText(value.name + L" = " + value.value) + (value.unit.empty() ? "" : " " + WideToUtf8(value.unit));
}

void Transfer(JobContext& job, DtmSession& session, bool upload)
{
    const std::string name = upload ? "upload" : "download";
    if (job.options.cancelTransfers) CancelledTransfer(job, session, upload);
    job.step = name + " of the data set";
    const std::wstring invokeId = Wide(name + "-" + job.options.tag);
    const std::wstring tag = job.Tag();
    const FrameEvents& events = job.Host().Container().Events();
    const std::size_t errorsBefore = events.Count(EventKind::ErrorMessage, tag);
    // A download that breaks off has written part of the data set: the DTM tells its online
    // control of each value of its image of the device that the failure changed.
    std::optional<DtmControl> watch;
    if (!upload && OffersControlAccess(session.Dtm()))
        watch.emplace(session.Dtm(), kOnlineControl, Wide("frame-download-watch-" + job.options.tag));
    // The DTM's messages say which parameter failed and, for a refusal, the device's reason.
    if (!(upload ? session.Upload(invokeId) : session.Download(invokeId))) {
        const std::string said = ErrorsSince(events, tag, errorsBefore);
        const std::string left =
            watch ? job.LeftOnTheDevice(ConfirmedBeforeTheFailure(job, *watch, session), "this job's download") : "";
        const std::string detail = JoinedText(said, left);
        throw FrameError("the DTM reports the " + name + " failed" + (detail.empty() ? "" : ": " + detail));
    }
    (upload ? job.uploaded : job.downloaded) = true;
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

std::string DownloadedBefore(JobContext& job, DtmSession& session)
{
    if (!job.downloaded) return "";
    // The offline data set is what the download wrote: no method changes it.
    std::vector<std::string> written;
    for (const ViewParameter& value : DownloadedValues(job, session)) written.push_back(ValueText(value));
    const std::string left = job.LeftOnTheDevice(written, "this job's download");
    return left.empty() ? "" : " (" + left + ")";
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
            const bool known = job.knownValues ? job.knownValues->count(kEveryValue) > 0 ||
                                                     job.knownValues->count(static_cast<std::int32_t>(value.id)) > 0
                                               : !defaults;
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
    const std::string what = "the data set of " + job.options.tag + " was never read from the device";
    job.Lines(what + "; the download would write the DTM's initial values" +
                  (values.empty() ? std::string(" over the device's own") : ":"),
              values);
    UserMessage question{L"messageQuestion", L"buttonsOkCancel", L"buttonCancel", L"Download to the device", {}};
    question.lines.push_back(Wide(what + "."));
    question.lines.push_back(L"The download writes the DTM's initial values over the device's own:");
    for (const std::string& value : values) question.lines.push_back(Wide("  " + value));
    question.lines.push_back(L"Write them to the device?");
    if (job.responder->Confirm(job.Tag(), question)) return;
    throw FrameError(what +
                     "; the download was not made and the device keeps its values (--answer buttonOk "
                     "writes the DTM's initial values, --upload reads the device first)");
}

}  // namespace frame
