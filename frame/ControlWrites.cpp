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
#include "frame/MethodAbort.h"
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

// Who sent a device method's command: the method by its name; a command outside every method's
// run the DTM sent of its own.
std::string SenderOf(const std::string& method)
{
    return method.empty() ? "the DTM, outside a device method," : "method " + method;
}

// A command that keeps no value, said by what it asked of the device, and by what carrying it out
// did where its words leave that open.
std::string AskedLine(const Transaction& sent, const std::string& asked, const std::string& sender)
{
    const std::string command = "command " + std::to_string(sent.command);
    const std::string what = sender + " sent " + command + " (" + asked + "): ";
    if (!Answered(sent)) return what + AnswerOf(sent) + "; the device may have carried it out";
    if (!sent.CarriedOut()) return what + "the device refused it (" + AnswerOf(sent) + ")";
    const std::string done = CarriedOutWords(sent.command);
    return what + AnswerOf(sent) + (sent.code == 0 ? "" : " (carried out with a warning)") +
           (done.empty() ? "" : "; " + done);
}

}  // namespace

// A single write's own command is set against the record's; the commands left are a device
// method's, or the DTM's own.
std::vector<SentCommand> MethodCommands(const ChannelGate* gate, std::size_t from,
                                        const std::vector<std::pair<long, DtmControl::WriteAnswer>>& singles,
                                        std::optional<std::size_t> to)
{
    if (!gate) return {};
    std::map<unsigned, long> ownTries;
    for (const auto& [id, answer] : singles)
        if (answer.command >= 0 && answer.outcome != DtmControl::WriteAnswer::Outcome::NotSent &&
            answer.outcome != DtmControl::WriteAnswer::Outcome::Withheld)
            ++ownTries[static_cast<unsigned>(answer.command)];
    const std::vector<ChannelGate::MethodRecord> runs = gate->MethodRecords();
    const auto runOf = [&](std::size_t at) -> std::optional<ChannelGate::MethodRecord> {
        for (const ChannelGate::MethodRecord& run : runs)
            if (at >= run.from && (!run.to || at < *run.to)) return run;
        return std::nullopt;
    };
    const std::vector<Transaction> wire = gate->Since(from);
    const std::size_t end = to ? std::min(wire.size(), *to - std::min(*to, from)) : wire.size();
    std::vector<SentCommand> commands;
    for (std::size_t i = 0; i < end; ++i) {
        const Transaction& answer = wire[i];
        if (!ChangesTheDevice(answer.command) && !answer.abort) continue;
        // A busy device is asked again: only the answer that ended a try counts.
        if (Answered(answer) && answer.code == quillon::hart::kBusy && i + 1 < end &&
            wire[i + 1].command == answer.command)
            continue;
        if (ownTries[answer.command] > 0 && !answer.abort) {
            --ownTries[answer.command];
            continue;
        }
        commands.push_back({answer, runOf(from + i)});
    }
    return commands;
}

std::string MethodCommandLine(const Transaction& sent, const std::function<std::string(long)>& nameOf,
                              const std::string& method)
{
    const std::string sender = SenderOf(method);
    const bool flagReset = sent.command == kResetConfigurationChanged;
    if (const std::string asked = AskedOfTheDevice(sent); !asked.empty() && !flagReset)
        return AskedLine(sent, asked, sender);
    const std::string command = "command " + std::to_string(sent.command);
    const std::string values = flagReset ? "" : ValuesText(SentValues(sent), nameOf);
    if (!sent.CarriedOut()) {
        const std::string what = flagReset ? "the reset of the configuration-changed flag" : values;
        return DeviceFateLine(Answered(sent) ? ChangeFate::Refused : ChangeFate::Unanswered,
                              "what " + (method.empty() ? std::string("the DTM") : "method " + method) + " sent with " +
                                  command + (what.empty() ? "" : " (" + what + ")"),
                              AnswerOf(sent));
    }
    const std::string answer = ": " + AnswerOf(sent) + (sent.code == 0 ? "" : " (carried out with a warning)");
    const std::string by = sender + " ";
    if (flagReset) return by + "reset the device's configuration-changed flag with " + command + answer;
    if (values.empty()) return by + "changed the device with " + command + answer;
    return by + "wrote to the device with " + command + " (" + values + ")" + answer;
}

std::string SentCommandLine(const SentCommand& command, const std::function<std::string(long)>& nameOf)
{
    if (command.sent.abort && command.run) return command.run->abort->RequestLine(command.sent);
    return MethodCommandLine(command.sent, nameOf, command.run ? command.run->method : "");
}

std::vector<std::string> SentCommandLines(const std::vector<SentCommand>& commands,
                                          const std::function<std::string(long)>& nameOf)
{
    std::vector<std::string> lines;
    for (const SentCommand& command : commands) lines.push_back(SentCommandLine(command, nameOf));
    return CountedLines(lines);
}

std::vector<std::string> MethodRunLines(const ChannelGate& gate)
{
    // The console's single writes are the job's changes, accounted for as such: only what went in a
    // method's run is a method's.
    std::vector<SentCommand> commands = MethodCommands(&gate, 0, {});
    std::erase_if(commands, [](const SentCommand& command) { return !command.run; });
    return SentCommandLines(commands, &DeviceParameterName);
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
    // online view read is there to be seen at the next notice. A tag typed into the view is
    // current there too: only one the device answered is the device's.
    if (const std::optional<std::string> tag = DeviceValue(sim::id::tag);
        tag && !deviceTags_.count(*tag) && IsDevicesValue(sim::id::tag, *tag))
        deviceTags_.insert(*tag);
    const auto& [id, text] = watch_.Notice(index);
    if (id != NotificationId::WriteEnded) return;
    Held held;
    try {
        const long parameter = std::stol(DescriptionValue(text, L"parameterId"));
        const std::wstring image = watch_.Description(DtmControl::kOnlineKind, parameter);
        held.value = DescriptionValue(image, L"value");
        held.current =
            DescriptionValue(image, L"available") != L"0" && IsDevicesValue(parameter, FieldText(held.value));
    } catch (const std::exception&) {
        // A write the DTM names no parameter of, or describes no value of, is said without one.
    }
    endValues_.push_back(held);
    // Named without the DTM: the record is read where the DTM cannot be asked.
    if (record_) record_->Writes(Ended(&DeviceParameterName));
}

bool ControlWrites::IsDevicesValue(long parameterId, const std::string& value) const
{
    if (!wire_) return false;
    const std::optional<std::string> answered = AnsweredValue(wire_->Since(0), parameterId);
    return answered && SameValue(value, *answered);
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
    const std::vector<SentCommand> methods = MethodCommands(wire_.get(), wireFrom_, writes);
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
    for (const SentCommand& command : methods)
        for (const WireValue& value : HeldValues(command.sent)) hold(value.id, value.text);
    const std::vector<std::string> sent = SentCommandLines(methods, nameOf);
    lines.insert(lines.end(), sent.begin(), sent.end());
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
