#include "frame/ControlWrites.h"

#include <algorithm>
#include <map>
#include <optional>

#include "dtm/interfaces/ControlProgIds.h"
#include "dtm/interfaces/NotificationIds.h"
#include "frame/CommandWords.h"
#include "frame/DeviceReport.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/JobAccount.h"
#include "frame/SetRules.h"
#include "frame/SimulatedDevice.h"
#include "frame/Text.h"
#include "hart/ResponseClass.h"
#include "platform/com/Bstr.h"
#include "sim/DeviceCommands.h"
#include "sim/DeviceParameters.h"

namespace frame {

std::string FieldText(const std::wstring& value)
{
    const std::size_t first = value.find_first_not_of(L' ');
    if (first == std::wstring::npos) return "";
    return PrintableText(value.substr(first, value.find_last_not_of(L' ') - first + 1));
}

namespace {

// The command that resets the device's configuration-changed flag: its request carries the
// device's change counter as a check, no value it keeps.
constexpr unsigned kResetConfigurationChanged = 38;

}  // namespace

std::string DeviceParameterName(long id)
{
    const sim::ParameterDefinition* definition = sim::FindParameter(static_cast<sim::ParameterId>(id));
    return definition ? std::string(definition->name) : "parameter " + std::to_string(id);
}

std::vector<long> ValuesChanged(unsigned command)
{
    std::vector<long> ids;
    const sim::CommandEntry* entry = command <= 255 ? sim::FindCommand(static_cast<std::uint8_t>(command)) : nullptr;
    if (!entry || !ChangesTheDevice(command) || command == kResetConfigurationChanged) return ids;
    for (const sim::Field& field : entry->request)
        if (!field.constant && field.id != 0 && std::find(ids.begin(), ids.end(), field.id) == ids.end())
            ids.push_back(field.id);
    return ids;
}

// The value the DTM holds of the parameter in the data set of the kind; none when it describes
// no such value.
std::optional<std::string> ImageValue(DtmControl& control, long kind, long id)
{
    try {
        return FieldText(DescriptionValue(control.Description(kind, id), L"value"));
    } catch (const FrameError&) {
        return std::nullopt;
    }
}

namespace {

using Transaction = ChannelGate::Transaction;

bool Answered(const Transaction& transaction) { return transaction.came == ChannelGate::Came::Answer; }

std::string AnswerOf(const Transaction& transaction)
{
    return Answered(transaction)
               ? AnswerWords(transaction)
               : "command " + std::to_string(transaction.command) + " brought no answer the DTM could take";
}

std::string ValuesText(const std::vector<WireValue>& values, const std::function<std::string(long)>& nameOf)
{
    std::vector<std::string> named;
    for (const WireValue& value : values) named.push_back(nameOf(value.id) + " = " + value.text);
    return Joined(named);
}

// Who sent a device method's command: the method by its name, or a device method in the window
// (the DTM tells the frame no name of a method its control runs), and the same without the place.
struct Sender {
    std::string who;
    std::string brief;
};

Sender SenderOf(const std::string& method)
{
    if (method.empty()) return {"a device method in the window", "a device method"};
    return {"method " + method, "method " + method};
}

// A command that keeps no value, said by what it asked of the device, and by what carrying it out
// did where its words leave that open.
std::string AskedLine(const Transaction& sent, const std::string& asked, const Sender& sender)
{
    const std::string command = "command " + std::to_string(sent.command);
    const std::string what = sender.who + " sent " + command + " (" + asked + "): ";
    if (!Answered(sent)) return what + AnswerOf(sent) + "; the device may have carried it out";
    if (!sent.CarriedOut()) return what + "the device refused it (" + AnswerOf(sent) + ")";
    const std::string done = CarriedOutWords(sent.command);
    return what + AnswerOf(sent) + (sent.code == 0 ? "" : " (carried out with a warning)") +
           (done.empty() ? "" : "; " + done);
}

}  // namespace

// A single write's own command is set against the record's; the commands left are a device
// method's.
std::vector<Transaction> MethodCommands(const ChannelGate* gate, std::size_t from,
                                        const std::vector<std::pair<long, DtmControl::WriteAnswer>>& singles,
                                        std::optional<std::size_t> to)
{
    if (!gate) return {};
    std::map<unsigned, long> ownTries;
    for (const auto& [id, answer] : singles)
        if (answer.command >= 0 && answer.outcome != DtmControl::WriteAnswer::Outcome::NotSent &&
            answer.outcome != DtmControl::WriteAnswer::Outcome::Withheld)
            ++ownTries[static_cast<unsigned>(answer.command)];
    const std::vector<Transaction> wire = gate->Since(from);
    const std::size_t end = to ? std::min(wire.size(), *to - std::min(*to, from)) : wire.size();
    std::vector<Transaction> methods;
    for (std::size_t i = 0; i < end; ++i) {
        const Transaction& answer = wire[i];
        if (!ChangesTheDevice(answer.command)) continue;
        // A busy device is asked again: only the answer that ended a try counts against a write.
        if (Answered(answer) && answer.code == quillon::hart::kBusy) continue;
        if (ownTries[answer.command] > 0) {
            --ownTries[answer.command];
            continue;
        }
        if (gate->NamedByMethodAccount(from + i)) continue;
        methods.push_back(answer);
    }
    return methods;
}

std::string MethodCommandLine(const Transaction& sent, const std::function<std::string(long)>& nameOf,
                              const std::string& method)
{
    const Sender sender = SenderOf(method);
    const bool flagReset = sent.command == kResetConfigurationChanged;
    if (const std::string asked = AskedOfTheDevice(sent); !asked.empty() && !flagReset)
        return AskedLine(sent, asked, sender);
    const std::string command = "command " + std::to_string(sent.command);
    const std::string values = flagReset ? "" : ValuesText(SentValues(sent), nameOf);
    if (!sent.CarriedOut()) {
        const std::string what = flagReset ? "the reset of the configuration-changed flag" : values;
        return DeviceFateLine(
            Answered(sent) ? ChangeFate::Refused : ChangeFate::Unanswered,
            "what " + sender.brief + " sent with " + command + (what.empty() ? "" : " (" + what + ")"), AnswerOf(sent));
    }
    const std::string warning = sent.code == 0 ? "" : " (the device took it with a warning (" + AnswerOf(sent) + "))";
    const std::string by = sender.who + " ";
    if (flagReset) return by + "reset the device's configuration-changed flag with " + command + warning;
    if (values.empty()) return by + "changed the device with " + command + warning;
    return by + "wrote to the device with " + command + ": " + values + warning;
}

std::vector<std::string> MethodRunLines(const ChannelGate& gate)
{
    std::vector<std::string> lines;
    for (const ChannelGate::MethodRecord& run : gate.MethodRecords()) {
        std::vector<std::string> sent;
        for (const Transaction& command : MethodCommands(&gate, run.from, {}, run.to))
            sent.push_back(MethodCommandLine(command, &DeviceParameterName, run.method));
        const std::vector<std::string> counted = CountedLines(sent);
        lines.insert(lines.end(), counted.begin(), counted.end());
    }
    return lines;
}

namespace {
// The watch's own key: under the online control's, the DTM would send it the values read and the
// method pages meant for the window's control, which then never hears of them. A write's end and
// the device's answers go to every control.
constexpr wchar_t kWatchKey[] = L"QuillonFrame.WritesWatch";
}  // namespace

ControlWrites::ControlWrites(IDtm* dtm, const std::string& tag, std::shared_ptr<const ChannelGate> wire,
                             std::shared_ptr<WindowRecord> record, const std::string& dtmLanguage)
    : dtm_(dtm),
      tag_(tag),
      watch_(dtm, ControlProgId::kOnline, Utf8ToWide("frame-writes-watch-" + tag), kWatchKey),
      record_(std::move(record)),
      wire_(wire),
      wireFrom_(wire ? wire->Mark() : 0)
{
    watch_.SetDtmLanguage(dtmLanguage);
    watch_.Watch(std::move(wire));
    watch_.ObserveNotices([this](std::size_t index) { Notice(index); });
}

void ControlWrites::Notice(std::size_t index)
{
    // The DTM tells every control when it starts and stops talking to the device: the tag its
    // online view read is there to be seen at the next notice.
    if (const std::optional<std::string> tag = DeviceValue(sim::id::tag)) deviceTags_.insert(*tag);
    const auto& [id, text] = watch_.Notice(index);
    if (id != NotificationId::WriteEnded) return;
    Held held;
    try {
        const long parameter = std::stol(DescriptionValue(text, L"parameterId"));
        const std::wstring image = watch_.Description(DtmControl::kOnlineKind, parameter);
        held = {DescriptionValue(image, L"value"), DescriptionValue(image, L"available") != L"0"};
    } catch (const std::exception&) {
        // A write the DTM names no parameter of, or describes no value of, is said without one.
    }
    endValues_.push_back(held);
    // Named without the DTM: the record is read where the DTM cannot be asked.
    if (record_) record_->Writes(Ended(&DeviceParameterName));
}

std::vector<EndedWrite> ControlWrites::Ended(const std::function<std::string(long)>& nameOf) const
{
    const auto writes = watch_.WritesEnded();
    std::vector<EndedWrite> ended;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Held held = i < endValues_.size() ? endValues_[i] : Held();
        ended.push_back({writes[i].first, nameOf(writes[i].first), FieldText(held.value), held.current, writes[i].second});
    }
    return ended;
}

std::optional<std::string> ControlWrites::DeviceValue(long parameterId)
{
    try {
        const std::wstring image = watch_.Description(DtmControl::kOnlineKind, parameterId);
        if (DescriptionValue(image, L"available") == L"0") return std::nullopt;
        return FieldText(DescriptionValue(image, L"value"));
    } catch (const FrameError&) {
        return std::nullopt;
    }
}

bool ControlWrites::AwaitRelease(std::size_t mark, std::chrono::milliseconds timeout)
{
    // The DTM's notices reach its controls in the order it sent them, one worker delivering all.
    return watch_.NoticeAfter(NotificationId::StatusNotice, L"state=", mark, timeout);
}

std::vector<std::string> ControlWrites::Lines(const std::string& userLevel)
{
    using Outcome = DtmControl::WriteAnswer::Outcome;
    const auto writes = watch_.WritesEnded();
    const std::vector<Transaction> methods = MethodCommands(wire_.get(), wireFrom_, writes);
    if (writes.empty() && methods.empty()) return {};
    DtmControl offline(dtm_, ControlProgId::kOffline, Utf8ToWide("frame-writes-offline-" + tag_));
    const SetRules rules(watch_, offline, userLevel);
    std::map<long, std::string> names;
    std::set<long> uploaded;  // the values an upload takes into the offline data set: the download's
    for (const SetRule& rule : rules.All()) {
        names[rule.id] = rule.name;
        if (rule.route == SetRoute::Download) uploaded.insert(rule.id);
    }
    const auto nameOf = [&](long id) { return names.count(id) ? names[id] : DeviceParameterName(id); };
    // The value each parameter now has on the device from the window: a single write's as the DTM
    // held it then, a method's as the device's answer gave it.
    std::map<long, std::string> held;
    std::vector<long> heldOrder;
    const auto hold = [&](long id, const std::string& value) {
        if (!held.count(id)) heldOrder.push_back(id);
        held[id] = value;
    };
    // Each write is named with its own value, in the order the writes ended: a later write of a
    // parameter that the device did not take leaves it holding what an earlier one wrote, one that
    // may have reached it leaves that unknown.
    const std::vector<EndedWrite> ended = Ended(nameOf);
    for (const EndedWrite& write : ended) {
        if (write.answer.outcome == Outcome::Taken) {
            hold(write.id, write.value);
        } else if (write.answer.outcome == Outcome::Unconfirmed || write.answer.outcome == Outcome::Unanswered) {
            held.erase(write.id);
            std::erase(heldOrder, write.id);
        }
    }
    std::vector<std::string> lines = EndedWriteLines(ended);
    std::vector<std::string> sent;
    for (const Transaction& command : methods) {
        sent.push_back(MethodCommandLine(command, nameOf));
        for (const WireValue& value : HeldValues(command)) hold(value.id, value.text);
    }
    const std::vector<std::string> counted = CountedLines(sent);
    lines.insert(lines.end(), counted.begin(), counted.end());
    std::vector<std::string> differ;
    std::vector<std::string> uploadable;
    for (const long id : heldOrder) {
        // A value the project has no place for is not the project's to keep.
        const std::optional<std::string> project = ImageValue(offline, DtmControl::kOfflineKind, id);
        if (!project || SameValue(*project, held[id])) continue;
        differ.push_back(nameOf(id) + " = " + held[id] + " (the project keeps " +
                         (project->empty() ? std::string("an empty value") : *project) + ")");
        if (uploaded.count(id)) uploadable.push_back(nameOf(id));
    }
    // The advice only for the values an upload takes.
    const std::string advice =
        uploadable.empty()                  ? ""
        : uploadable.size() == differ.size() ? "; an upload (--upload) takes the device's values into the project"
                                             : "; an upload (--upload) takes the device's " + JoinedNames(uploadable) +
                                                  " into the project";
    if (!differ.empty()) lines.push_back("the device holds what the project does not keep: " + Joined(differ) + advice);
    return lines;
}

}  // namespace frame
