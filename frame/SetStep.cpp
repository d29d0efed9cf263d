#include "frame/SetStep.h"

#include "frame/CommandLine.h"
#include "frame/DeviceReport.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/OnlineStep.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "sim/DeviceParameters.h"

namespace frame {

namespace {

constexpr char kDeliveringStep[] = "writing the device parameters the download does not carry";

// Beside the compare of a change the device did not confirm: what the DTM knows of it.
std::string Standing(ChangeFate fate)
{
    switch (fate) {
    case ChangeFate::Refused: return " (not changed)";
    case ChangeFate::Unsent: return " (not sent)";
    case ChangeFate::TakenUnread: return " (the device took the write; the DTM could not read it back)";
    case ChangeFate::Unanswered: return " (the DTM did not say whether the device took it)";
    default: return "";
    }
}

}  // namespace

bool IsTagChange(const std::pair<std::string, std::string>& change) { return change.first == "tag"; }

void ChangeTag(JobContext& job, DtmSession& session)
{
    job.step = "IDtmParameter::SetParameters";
    std::wstring document = session.Parameters();
    for (const auto& change : job.options.changes)
        if (IsTagChange(change)) document = WithTag(document, Utf8ToWide(change.second));
    session.SetParameters(document);
    // Of several changes of one parameter the last one holds.
    const std::wstring wanted = TagOf(document);
    const std::wstring tag = TagOf(session.Parameters());
    if (tag != wanted)
        throw FrameError("the DTM took the parameter document but its tag is " + PrintableText(tag) + ", not " +
                         PrintableText(wanted));
    for (const auto& change : job.options.changes)
        if (IsTagChange(change)) job.report.Note("changed tag to " + PrintableText(change.second));
    job.account.Change("tag", ChangeFate::OwnTag, PrintableText(tag));
}

void ChangeDevice(JobContext& job, DtmSession& session)
{
    const FrameOptions& options = job.options;
    job.changes = ParameterChanges(session.Dtm(), options.tag, options.userLevel, options.changes);
    job.changes.Attach(&job.account);
    if (job.changes.Empty()) return;
    job.step = "checking the --set changes against the DTM's views";
    job.changes.Check();
    RefuseWaitingBeyondTheStage(options, job.changes.Waiting(options.download));
    job.step = "setting device parameters (IParameterAccess::SetEngineeringValue)";
    for (const std::string& line : job.changes.SetOffline()) job.report.Note(line);
    // The user gave these values: a download writes them unasked.
    for (const long id : job.changes.Ids()) job.knownValues.Add(id);
}

void DeliverChanges(JobContext& job, DtmSession& session, bool downloaded)
{
    ParameterChanges& changes = job.changes;
    if (changes.Empty()) return;
    // A value of the offline views waits for a download; every other is written now.
    if (!downloaded && !changes.WritesOnItsOwn()) {
        for (const std::string& line : changes.Deliver(job.options.timeout, false)) job.report.Note(line);
        return;
    }
    if (!job.online) WaitUntilOnline(job, session);
    job.step = kDeliveringStep;
    const bool parameters = session.Offers(IDtmParameter::iid);
    const std::wstring address = parameters ? SlaveAddressOf(session.Parameters()) : L"";
    for (const std::string& line : changes.Deliver(job.options.timeout, downloaded)) job.report.Note(line);
    // A device whose address changed is found by the next job only where the DTM looks for it.
    const std::wstring followed = parameters ? SlaveAddressOf(session.Parameters()) : L"";
    if (followed != address)
        job.report.Note("the DTM's own address (its parameter document's SlaveAddress) follows the device: " +
                        PrintableText(address) + " to " + PrintableText(followed));
    // A day says what the device holds once it has read it back.
    if (job.options.day) return;
    CompareDeviceParameters(job);
    ThrowRefusals(job);
}

void ThrowRefusals(JobContext& job)
{
    std::string refused;
    for (const std::string& refusal : job.changes.Refusals()) refused += (refused.empty() ? "" : "; ") + refusal;
    if (refused.empty()) return;
    // Each refusal carries the device's own answer to it; the DTM's messages were shown as they came.
    // The refusal belongs to the writes, whatever step the day has reached since. What did reach
    // the device stays there: the job's account says so.
    job.step = kDeliveringStep;
    throw FrameError(refused);
}

void CompareDeviceParameters(JobContext& job)
{
    if (job.changes.Empty()) return;
    job.step = "comparing the changed parameters with the device";
    sim::QuillonDevice& device = job.Host().Device();
    std::string differ;
    for (const ParameterChanges::Held& held : job.changes.HeldByDtm()) {
        const sim::ParameterDefinition* definition = sim::FindParameter(static_cast<sim::ParameterId>(held.id));
        const std::string onDevice = definition ? DeviceValueText(device, *definition) : "(no such value)";
        const std::string unit = held.unit.empty() ? "" : " " + held.unit;
        job.report.Note(held.name + ": the device holds " + onDevice + unit +
                        (held.read ? ", the DTM shows " + held.value + unit : ", the DTM has not read it") +
                        Standing(held.fate));
        const bool confirmed = held.fate == ChangeFate::Held || held.fate == ChangeFate::Carried;
        if (confirmed && held.read && !SameValue(held.value, onDevice))
            differ += (differ.empty() ? "" : "; ") + held.name + " = " + onDevice + ", not the DTM's " + held.value;
    }
    if (!differ.empty()) throw FrameError("the device holds " + differ);
}

}  // namespace frame
