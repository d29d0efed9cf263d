#include "frame/ParameterChanges.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <optional>
#include <set>

#include "dtm/interfaces/ControlProgIds.h"
#include "frame/DeviceReport.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "frame/SimulatedDevice.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"

namespace frame {

namespace {

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

// A value as the DTM holds it, on one line: without the blanks that pad a text to its field's
// length (the device keeps a text so, and gives it back so), and without the leading blanks of a
// number's display format. A text's own leading blanks are the user's and stay.
std::string Shown(const std::wstring& value, bool text = false)
{
    std::wstring held = value.substr(0, value.find_last_not_of(L' ') + 1);
    const std::size_t first = held.find_first_not_of(L' ');
    if (!text && first != std::wstring::npos && first > 0) {
        wchar_t* end = nullptr;
        const std::wstring number = held.substr(first);
        std::wcstod(number.c_str(), &end);
        if (end && *end == L'\0') held = number;
    }
    return PrintableText(held);
}

// The value of a parameter's description as Shown: a text (one with a length) keeps its leading
// blanks, though it may read as a number.
std::string ShownValue(const std::wstring& description)
{
    return Shown(DescriptionValue(description, L"value"), !DescriptionValue(description, L"stringLength").empty());
}

DtmControl OfflineControl(IDtm* dtm, const std::string& tag)
{
    return DtmControl(dtm, ControlProgId::kOffline, Utf8ToWide("frame-set-offline-" + tag));
}

DtmControl OnlineControl(IDtm* dtm, const std::string& tag)
{
    return DtmControl(dtm, ControlProgId::kOnline, Utf8ToWide("frame-set-online-" + tag));
}

std::string Choices(const std::vector<std::pair<std::wstring, std::wstring>>& choices)
{
    std::string text;
    for (const auto& [value, caption] : choices)
        text += (text.empty() ? "" : ", ") + PrintableText(value) +
                (caption.empty() ? "" : " (" + PrintableText(caption) + ")");
    return text;
}

// The unit of a parameter's description, with the blank before it; empty for none.
std::string UnitOf(const std::wstring& description)
{
    const std::string unit = Shown(DescriptionValue(description, L"unit"));
    return unit.empty() ? unit : " " + unit;
}

// A choice's text beside its number; any other value as it is.
std::string WithCaption(const std::string& value, const std::vector<std::pair<std::wstring, std::wstring>>& choices)
{
    for (const auto& [number, caption] : choices)
        if (Narrow(number) == value && !caption.empty()) return value + " (" + PrintableText(caption) + ")";
    return value;
}

std::string Unended(std::chrono::milliseconds timeout)
{
    return "the DTM did not end the write within the time-out (--timeout " + std::to_string(timeout.count()) + " ms)";
}

std::string AfterTimeout(std::chrono::milliseconds timeout)
{
    return " after --timeout " + std::to_string(timeout.count()) + " ms";
}

}  // namespace

// What a read of the parameter from the device brought: its value, or why it brought none.
struct ParameterChanges::ReadBack {
    std::optional<std::wstring> value;
    std::string why;    // follows "its read": "was refused (...)", ...
    std::string shown;  // the value read, as Shown
};

// The parameter read from the device once more. The write before it has ended, so the first
// notice on the parameter is the read's own: a read that fails marks the value not current at once
// and costs no more than its answer. An interrupt is the job's end, never a failed read: it goes on.
// The device's refusals are looked for from `mark` on: the DTM may read the value back within
// the write already, and then takes no read of its own. A read the DTM takes and does not answer
// within the time-out is given up: nothing more goes to the device.
ParameterChanges::ReadBack ParameterChanges::ReadAgain(DtmControl& online, const Change& change,
                                                       std::chrono::milliseconds timeout, std::size_t mark)
{
    ThrowIfInterrupted();
    try {
        const std::size_t readFrom = online.NoticeCount();
        const std::size_t wireFrom = online.WireMark();
        // A read the DTM does not take (the write's answer brought the value, as for the address)
        // leaves the image as that answer made it.
        bool timedOut = false;
        const bool reported = online.ReadValue(change.id, timeout, &timedOut);
        const std::wstring description = online.Description(DtmControl::kOnlineKind, change.id);
        if (DescriptionValue(description, L"available") != L"0")
            return {DescriptionValue(description, L"value"), "", ShownValue(description)};
        if (timedOut) GiveUp("the read back of " + change.name, timeout);
        if (const std::string refusal =
                reported ? online.AwaitReadRefusal(change.id, mark, readFrom, wireFrom, timeout) : "";
            !refusal.empty())
            return {std::nullopt, "was refused (" + refusal + ")", ""};
        return {std::nullopt,
                reported
                    ? "brought no value the DTM took"
                    : "was not answered within the time-out (--timeout " + std::to_string(timeout.count()) + " ms)",
                ""};
    } catch (const JobInterrupted&) {
        throw;
    } catch (const FrameError& e) {
        return {std::nullopt, "failed: " + std::string(e.what()), ""};
    }
}

void ParameterChanges::GiveUp(const std::string& what, std::chrono::milliseconds timeout)
{
    const std::string request = what + AfterTimeout(timeout);
    if (account_) account_->GiveUp(request);
    if (gaveUp_.empty()) gaveUp_ = request;
}

ParameterChanges::ParameterChanges(IDtm* dtm, const std::string& tag, const std::string& userLevel,
                                   const Changes& changes)
    : dtm_(dtm), tag_(tag), userLevel_(userLevel)
{
    for (const auto& change : changes) {
        const auto& name = change.first;
        if (name == "tag") continue;
        const auto same =
            std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) { return c.name == name; });
        if (same == changes_.end())
            changes_.push_back({name, change.second, 0, SetRoute::ReadOnly, {}, ChangeFate::Asked, "", "", L""});
        else
            same->value = change.second;
    }
}

void ParameterChanges::Check()
{
    if (!OffersControlAccess(dtm_))
        throw FrameError("the DTM offers its controls no parameter access: no device parameter can be set");
    DtmControl online = OnlineControl(dtm_, tag_);
    DtmControl offline = OfflineControl(dtm_, tag_);
    const SetRules rules(online, offline, userLevel_);
    std::string refused;
    const auto refuse = [&](const std::string& why) { refused += (refused.empty() ? "" : "; ") + why; };
    for (Change& change : changes_) {
        const SetRule* rule = rules.Find(change.name);
        if (!rule) {
            refuse("no view of the DTM shows a parameter " + change.name + " at user level " + userLevel_ +
                   " (--list lists the names --set takes)");
            continue;
        }
        if (const std::string why = rules.Refusal(*rule); !why.empty()) refuse(why);
        change.id = rule->id;
        change.route = rule->route;
        change.methods = rule->methods;
    }
    // Nothing is set while any change is refused: the device and the project stay as they are.
    if (!refused.empty()) throw FrameError("--set refused, nothing changed: " + refused);
}

std::vector<std::string> ParameterChanges::SetOffline()
{
    DtmControl offline = OfflineControl(dtm_, tag_);
    for (Change& change : changes_) {
        change.offlineBefore = DescriptionValue(offline.Description(DtmControl::kOfflineKind, change.id), L"value");
        try {
            offline.SetValue(DtmControl::kOfflineKind, change.id, Utf8ToWide(change.value));
        } catch (const FrameError& e) {
            const auto choices = DescriptionChoices(offline.Description(DtmControl::kOfflineKind, change.id));
            throw FrameError("the DTM refuses " + change.name + "=" + PrintableText(change.value) + ": " + e.what() +
                             (choices.empty() ? "" : " (the choices: " + Choices(choices) + ")"));
        }
    }
    offline.ApplyOffline();
    std::vector<std::string> lines;
    for (Change& change : changes_) {
        const std::string held = ShownValue(offline.Description(DtmControl::kOfflineKind, change.id));
        change.shown = held;
        Decide(change, ChangeFate::Offline);
        lines.push_back("set " + change.name + " to " + held + " in the offline data set" +
                        (held == PrintableText(change.value) ? "" : " (given as " + PrintableText(change.value) + ")"));
    }
    return lines;
}

std::vector<long> ParameterChanges::Ids() const
{
    std::vector<long> ids;
    for (const Change& change : changes_) ids.push_back(change.id);
    return ids;
}

bool ParameterChanges::WritesOnItsOwn() const
{
    return std::any_of(changes_.begin(), changes_.end(),
                       [](const Change& change) { return change.route == SetRoute::SingleWrite; });
}

std::vector<std::string> ParameterChanges::Waiting(bool download) const
{
    std::vector<std::string> names;
    for (const Change& change : changes_)
        if (change.route == SetRoute::Download && !download) names.push_back(change.name);
    return names;
}

std::vector<std::string> ParameterChanges::Deliver(std::chrono::milliseconds timeout, bool downloaded)
{
    DtmControl offline = OfflineControl(dtm_, tag_);
    std::optional<DtmControl> online;
    std::vector<std::string> lines;
    for (Change& change : changes_) {
        if (change.route == SetRoute::Download) {
            // After a download its own record decided (Downloaded); without one the value waits.
            if (!downloaded) {
                Decide(change, ChangeFate::Waiting);
                lines.push_back(change.name + " waits in the offline data set for a download (--download)");
            } else if (change.fate == ChangeFate::Carried) {
                lines.push_back(change.name + " went to the device with the download");
            }
            continue;
        }
        if (!online) {
            online.emplace(dtm_, ControlProgId::kOnline, Utf8ToWide("frame-set-online-" + tag_));
            online->Watch(Gate());
        }
        lines.push_back(WriteOnItsOwn(*online, offline, change, timeout));
        // Once the frame gave up on a request, the channel passes nothing more: the job ends here,
        // and the changes not written stay in the offline data set.
        if (!gaveUp_.empty()) {
            std::string refused;
            for (const std::string& refusal : refusals_) refused += (refused.empty() ? "" : "; ") + refusal;
            throw FrameError("the frame gave up on " + gaveUp_ + (refused.empty() ? "" : "; " + refused));
        }
    }
    return lines;
}

std::string ParameterChanges::WriteOnItsOwn(DtmControl& online, DtmControl& offline, Change& change,
                                            std::chrono::milliseconds timeout)
{
    const std::wstring wanted = DescriptionValue(offline.Description(DtmControl::kOfflineKind, change.id), L"value");
    const std::string methods =
        change.methods.empty() ? std::string()
                               : "; the device method " + JoinedNames(change.methods) + " writes it (--method NAME)";
    // An interrupted job asks the device for nothing more, whatever wait it was in.
    ThrowIfInterrupted();
    try {
        online.SetValue(DtmControl::kOnlineKind, change.id, wanted);
    } catch (const JobInterrupted&) {
        throw;
    } catch (const FrameError& e) {
        Refuse(offline, change, "the DTM refused the value for the device: " + std::string(e.what()) + methods);
        return change.name + " was not written: " + change.why;
    }
    // From here the device may take the value: a job stopped from outside judges the write by what
    // went on the wire since.
    const std::shared_ptr<ChannelGate> gate = Gate();
    const std::size_t wireFrom = gate ? gate->Mark() : 0;
    Decide(change, ChangeFate::Unanswered, "the write was under way when the job ended");
    if (gate) account_->UnderWay(change.name, wireFrom);
    DtmControl::WriteAnswer answer;
    const std::size_t mark = online.NoticeCount();
    bool gaveUp = false;
    {
        // The write under way is judged by the device's answer, interrupted or not; the time-out
        // bounds the wait, after which the frame gives up on it and the DTM ends it within one
        // answer. Nothing after it goes to the device once the job is interrupted.
        const UninterruptedWaits answering;
        answer = online.Write(change.id, timeout, [&] {
            gaveUp = true;
            GiveUp("the write of " + change.name, timeout);
        });
    }
    if (gaveUp) {
        Stopped(offline, change, answer, methods, wireFrom, "the frame gave up on it" + AfterTimeout(timeout));
        if (change.fate != ChangeFate::Refused) refusals_.push_back(change.name + ": " + change.why);
        return change.name + " was given up: " + change.why;
    }
    try {
        ThrowIfInterrupted();
        return Judge(online, offline, change, {answer, mark}, wanted, methods, timeout);
    } catch (const JobInterrupted&) {
        Stopped(offline, change, answer, methods, wireFrom, "the job was interrupted");
        throw;
    }
}

std::string ParameterChanges::Judge(DtmControl& online, DtmControl& offline, Change& change, const Ended& ended,
                                    const std::wstring& wanted, const std::string& methods,
                                    std::chrono::milliseconds timeout)
{
    const DtmControl::WriteAnswer& answer = ended.answer;
    const std::size_t mark = ended.mark;
    using Outcome = DtmControl::WriteAnswer::Outcome;
    switch (answer.outcome) {
    case Outcome::Taken: {
        // Taken is taken: what the read back brings only says what the device holds now.
        Decide(change, ChangeFate::TakenUnread, answer.Said() + "; its read back is under way");
        const ReadBack held = ReadAgain(online, change, timeout, mark);
        if (held.value && *held.value == wanted) {
            Decide(change, ChangeFate::Held, answer.code == 0 ? "" : answer.Said());
            return change.name + " written to the device on its own (the online control's single write)";
        }
        const std::string shown = held.value ? "the device holds " + held.shown : "its read back " + held.why;
        Decide(change, ChangeFate::TakenUnread, answer.Said() + (held.value ? "; its read back shows " : "; ") + shown);
        refusals_.push_back(change.name + ": the device took the write, but " + shown);
        return change.name + " written to the device on its own; " + shown;
    }
    case Outcome::Refused:
    case Outcome::NotSent:
        Refuse(offline, change, answer.Said() + methods);
        // The DTM's image of the device takes what the device holds, or stays marked unread.
        ReadAgain(online, change, timeout, mark);
        return change.name + " was not written: " + change.why;
    case Outcome::Unconfirmed: {
        const ReadBack held = ReadAgain(online, change, timeout, mark);
        if (held.value && *held.value == wanted) {
            Decide(change, ChangeFate::Held, answer.Said() + ", but its read afterwards shows the device holds it");
            refusals_.push_back(change.name + ": " + change.why);
            return change.name + " written to the device on its own; " + change.why;
        }
        if (held.value) {
            Refuse(offline, change, answer.Said() + "; its read afterwards shows the device holds " + held.shown);
            return change.name + " was not written: " + change.why;
        }
        Decide(change, ChangeFate::Unanswered, answer.Said() + ", and its read afterwards " + held.why);
        refusals_.push_back(change.name + ": " + change.why + "; the device may hold it");
        return change.name + " may not have been written: " + change.why;
    }
    case Outcome::Withheld:
        // Its command never went on the wire: the offline data set keeps it, as a write not sent.
        Decide(change, ChangeFate::Unsent, answer.Said());
        refusals_.push_back(change.name + ": " + change.why);
        return change.name + " was not written: " + change.why;
    case Outcome::Unanswered: break;
    }
    // The write may still be on its way: the device may take it after the frame stopped waiting,
    // so it is not called unwritten.
    Decide(change, ChangeFate::Unanswered, Unended(timeout));
    refusals_.push_back(change.name + ": " + change.why + "; the device may hold it");
    return change.name + " may not have been written: " + change.why;
}

void ParameterChanges::Stopped(DtmControl& offline, Change& change, const DtmControl::WriteAnswer& answer,
                               const std::string& methods, std::size_t wireFrom, const std::string& ended)
{
    using Outcome = DtmControl::WriteAnswer::Outcome;
    switch (answer.outcome) {
    case Outcome::Taken:
        Decide(change, ChangeFate::TakenUnread, answer.Said() + "; " + ended + " before its read back ended");
        return;
    case Outcome::Refused:
    case Outcome::NotSent:
        if (change.fate != ChangeFate::Refused) Refuse(offline, change, answer.Said() + methods);
        return;
    case Outcome::Unconfirmed:
        Decide(change, ChangeFate::Unanswered, answer.Said() + "; " + ended + " before its read afterwards");
        return;
    case Outcome::Withheld: Decide(change, ChangeFate::Unsent, ended + " before its write reached the device"); return;
    case Outcome::Unanswered: break;
    }
    // No end of the DTM's: the channel's record says where the write got to.
    const std::shared_ptr<ChannelGate> gate = Gate();
    if (!gate) {
        Decide(change, ChangeFate::Unanswered, answer.Said());
        return;
    }
    const WireFate judged = FateOnTheWire(*gate, wireFrom, ended);
    if (judged.fate == ChangeFate::Refused)
        Refuse(offline, change, judged.why + methods);
    else
        Decide(change, judged.fate, judged.why);
}

void ParameterChanges::Downloading()
{
    const std::shared_ptr<ChannelGate> gate = Gate();
    for (Change& change : changes_) {
        if (change.route != SetRoute::Download ||
            (change.fate != ChangeFate::Offline && change.fate != ChangeFate::Waiting))
            continue;
        Decide(change, ChangeFate::Unanswered, "the download was under way when the job ended");
        // A job ended from outside cannot ask the DTM how far the download came: the record's tries
        // of the device's command that writes the value tell it, where one command does.
        if (const std::optional<unsigned> command = CommandWriting(change.id); command && gate)
            account_->UnderWay(change.name, gate->Mark(), command);
    }
}

void ParameterChanges::Decide(Change& change, ChangeFate fate, const std::string& why)
{
    change.fate = fate;
    change.why = why;
    // The account follows each decision at once: a job stopped from outside says what it knew.
    if (account_)
        account_->Change(change.name, fate, change.shown.empty() ? PrintableText(change.value) : change.shown, why);
}

void ParameterChanges::Downloaded(const std::set<std::string>& confirmed, const std::set<std::string>& unconfirmed,
                                  const std::string& refusal, bool whole)
{
    std::optional<DtmControl> offline;
    for (Change& change : changes_) {
        if (change.route != SetRoute::Download ||
            (change.fate != ChangeFate::Offline && change.fate != ChangeFate::Waiting &&
             change.fate != ChangeFate::Unanswered))
            continue;
        if (whole || confirmed.count(change.name)) {
            Decide(change, ChangeFate::Carried);
        } else if (unconfirmed.count(change.name) && !refusal.empty()) {
            if (!offline) offline.emplace(dtm_, ControlProgId::kOffline, Utf8ToWide("frame-set-offline-" + tag_));
            Refuse(*offline, change, "the download sent it and " + refusal);
        } else if (unconfirmed.count(change.name)) {
            Decide(change, ChangeFate::Unconfirmed, "the download sent it without an answer the DTM took");
        } else {
            // The download ended before it sent the value: the next one sends it.
            Decide(change, ChangeFate::Waiting, "the download ended before it sent it");
        }
    }
}

void ParameterChanges::Refuse(DtmControl& offline, Change& change, const std::string& why)
{
    Decide(change, ChangeFate::Refused, why);
    refusals_.push_back(change.name + ": " + why);
    // The offline data set keeps no value the device refused: a project that keeps this DTM
    // holds what the device holds. The roll-back asks nothing of the device: an interrupted job
    // finishes it.
    const UninterruptedWaits rollingBack;
    try {
        offline.SetValue(DtmControl::kOfflineKind, change.id, change.offlineBefore);
        offline.ApplyOffline();
    } catch (const JobInterrupted&) {
        throw;
    } catch (const FrameError& e) {
        // A value the DTM held before it may refuse from text: the refusal stands, and the account
        // says the data set still holds the refused value.
        const std::string kept = "; the offline data set still holds it: the DTM did not take back " +
                                 Shown(change.offlineBefore) + " (" + e.what() + ")";
        Decide(change, ChangeFate::Refused, why + kept);
        refusals_.back() += kept;
    }
}

std::vector<ParameterChanges::Outcome> ParameterChanges::Outcomes() const
{
    std::vector<Outcome> outcomes;
    for (const Change& change : changes_)
        outcomes.push_back(
            {change.name, change.shown.empty() ? PrintableText(change.value) : change.shown, change.fate, change.why});
    return outcomes;
}

std::vector<ParameterChanges::Held> ParameterChanges::HeldByDtm()
{
    DtmControl online = OnlineControl(dtm_, tag_);
    std::vector<Held> held;
    for (const Change& change : changes_) {
        if (change.fate == ChangeFate::Offline || change.fate == ChangeFate::Waiting || change.fate == ChangeFate::Asked)
            continue;
        const std::wstring description = online.Description(DtmControl::kOnlineKind, change.id);
        // A value the DTM has not read is none of the DTM's.
        const bool read = DescriptionValue(description, L"available") != L"0";
        held.push_back({change.name, change.id, read ? ShownValue(description) : "",
                        PrintableText(DescriptionValue(description, L"unit")), change.fate, read});
    }
    return held;
}

std::vector<std::string> ListDtmParameters(IDtm* dtm, const std::string& tag, const std::string& userLevel,
                                           std::chrono::milliseconds timeout, std::shared_ptr<const ChannelGate> wire,
                                           std::vector<std::string>* unread)
{
    DtmControl online = OnlineControl(dtm, tag);
    online.Watch(std::move(wire));
    DtmControl offline = OfflineControl(dtm, tag);
    const SetRules rules(online, offline, userLevel);
    // Each value is asked of the device as the online control asks for what it shows; what no
    // read brought is the DTM's default or an older value, and is said to be so.
    std::vector<long> ids;
    for (const SetRule& rule : rules.All()) ids.push_back(rule.id);
    std::set<long> read;
    try {
        online.ReadOnline(ids, timeout, &read);
    } catch (const DeviceNotConfirmed&) {
        throw;
    } catch (const FrameError& e) {
        // The wait for the device's answers is the job's time-out: the user's to lengthen.
        const std::string text = e.what();
        if (text.find("time-out") == std::string::npos) throw;
        throw FrameError(text + " (--timeout " + std::to_string(timeout.count()) + " ms; a longer --timeout waits " +
                         "longer)");
    }
    std::vector<std::string> lines;
    for (const SetRule& rule : rules.All()) {
        // The value the offline data set holds: what a project keeps and a download sends.
        // Each value with the unit of its own data set: the offline data set may hold another unit
        // than the device.
        const std::wstring description = offline.Description(DtmControl::kOfflineKind, rule.id);
        const auto choices = DescriptionChoices(description);
        const std::string value = ShownValue(description);
        const std::string unit = UnitOf(description);
        std::string line = rule.name + " (" + rule.label + ") = " + WithCaption(value, choices) + unit;
        const std::wstring image = online.Description(DtmControl::kOnlineKind, rule.id);
        const std::string held = ShownValue(image);
        const std::string heldUnit = UnitOf(image);
        if (!read.count(rule.id) || DescriptionValue(image, L"available") == L"0") {
            line += " (not read from the device)";
            if (unread) unread->push_back(rule.name);
        } else if (held != value || heldUnit != unit)
            line += " (the device: " + WithCaption(held, choices) + heldUnit + ")";
        line += "; " + rules.Promise(rule);
        if (!choices.empty() && (rule.route == SetRoute::Download || rule.route == SetRoute::SingleWrite))
            line += "; the choices: " + Choices(choices);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> OfferedMethods(IDtm* dtm, const std::string& tag)
{
    DtmControl online = OnlineControl(dtm, tag);
    std::vector<std::string> methods;
    for (const std::wstring& method : LayoutMethods(online.ViewLayouts(DtmControl::kOnlineKind)))
        methods.push_back(Narrow(method));
    return methods;
}

}  // namespace frame
