/*
 * Puts the DTM's picture of a day beside the simulated device's, as notes and line blocks in the
 * job's account. The parameter document comes from the session, while view values and the live
 * reading need a DtmControl registered with the DTM just for that call. ReadBack runs the closing
 * sequence: device state, DTM reading, comparison, tag verdict, refusals. Functions set job.step
 * before the work it names, but ViewParameters sets none and runs under its caller's step.
 */
#include "frame/DayViews.h"

#include <algorithm>

#include "frame/DeviceReport.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/SetStep.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "sim/DeviceParameters.h"

namespace frame {

namespace {

// The live gas reading as the DTM reads it from the device, beside the simulator's own.
void ShowDtmReading(JobContext& job, DtmSession& session)
{
    // A DTM without parameter access is passed over silently, and ReadBack goes on to its
    // comparison.
    if (!OffersControlAccess(session.Dtm())) return;
    job.step = "the gas reading through the DTM (IParameterAccess::RequestParameterRead)";
    DtmControl online(session.Dtm(), kOnlineControl, Utf8ToWide("frame-reading-" + job.options.tag));
    const FrameEvents& events = job.Host().Container().Events();
    // Counted before the read, so that ErrorsSince below quotes what was reported from here on and
    // no earlier message of the day.
    const std::size_t errors = events.Count(EventKind::ErrorMessage, job.Tag());
    // A reading the DTM could not take fails the day, as it fails a listing.
    if (!online.ReadValue(sim::id::snsrValue, job.options.timeout))
        throw FrameError("the DTM did not read the gas reading within the time-out (--timeout " +
                         std::to_string(job.options.timeout.count()) + " ms)");
    // ReadValue returning true means only that a notice for this parameter arrived, which a failed
    // read sends too; the description tells whether a value came with it.
    const std::wstring description = online.Description(DtmControl::kOnlineKind, sim::id::snsrValue);
    // A read that failed marks the value not current: what the DTM shows then is no reading.
    if (DescriptionValue(description, L"available") == L"0") {
        const std::string said = ErrorsSince(events, job.Tag(), errors);
        throw FrameError("the DTM could not read the gas reading from the device" + (said.empty() ? "" : ": " + said));
    }
    const std::string unit = PrintableText(DescriptionValue(description, L"unit"));
    job.report.Note("  the DTM reads the gas reading as " + PrintableText(DescriptionValue(description, L"value")) +
                    (unit.empty() ? "" : " " + unit));
}

}  // namespace

void ShowParameters(JobContext& job, DtmSession& session, const std::string& heading)
{
    job.step = "IDtmParameter::GetParameters";
    job.Lines(heading, DescribeParameters(session.Parameters()));
}

void ShowViewParameters(JobContext& job, DtmSession& session)
{
    job.step = "the offline views' data (IParameterAccess::GetViewDataEx)";
    if (!OffersControlAccess(session.Dtm())) {
        job.report.Note("the DTM offers its controls no parameter access: no parameter values from its views");
        return;
    }
    job.Lines("parameters of " + PrintableText(job.options.tag) + " in the offline views (the DTM's view data):",
              ViewParameters(job, session, "frame-views-"));
}

// The access test comes first because the DtmControl constructor throws for such a DTM. The
// control is unregistered when it goes out of scope, after the view data has been copied into the
// result.
std::vector<std::string> ViewParameters(JobContext& job, DtmSession& session, const std::string& controlName)
{
    if (!OffersControlAccess(session.Dtm())) return {};
    DtmControl control(session.Dtm(), kOfflineControl, Utf8ToWide(controlName + job.options.tag));
    return DescribeViewParameters(control.ViewData(DtmControl::kOfflineKind));
}

// ThrowRefusals stays last so that the device's state, the comparison and the tag verdict are
// already in the account by then. A failed gas reading throws earlier and skips them.
void ReadBack(JobContext& job, DtmSession& session)
{
    job.step = "reading the device back";
    sim::QuillonDevice& device = job.Host().Device();
    // The device's own address: a change of it moves the device during the day.
    job.Lines("the device after the day's transfers:",
              DescribeDevice(device, static_cast<int>(device.Number(sim::id::polling_address))));
    ShowDtmReading(job, session);
    CompareDeviceParameters(job);
    const auto& changes = job.options.changes;
    // Searched from the back: with the tag changed to A and then to B, only B is expected in the
    // device.
    const auto last = std::find_if(changes.rbegin(), changes.rend(), IsTagChange);
    if (last != changes.rend()) {
        const std::string& value = last->second;
        const std::string deviceTag = DeviceValueText(device, *sim::FindParameter(sim::id::tag));
        // Without IDtmParameter the DTM's tag is left empty in the note.
        const std::string dtmTag = session.Offers(IDtmParameter::iid) ? PrintableText(TagOf(session.Parameters())) : "";
        job.report.Note(deviceTag == value ? "the device holds the new tag " + value
                                           : "the device holds the tag " + deviceTag + "; the DTM's tag " + dtmTag +
                                                 " is the DTM's own and no download writes it");
    }
    ThrowRefusals(job);
}

}  // namespace frame
