#include "frame/ControlWrites.h"

#include <map>

#include "dtm/interfaces/ControlProgIds.h"
#include "dtm/interfaces/NotificationIds.h"
#include "frame/FdtDocuments.h"
#include "frame/JobAccount.h"
#include "frame/SetRules.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"

namespace frame {

namespace {
// A value as one line, without the blanks that pad a field.
std::string Trimmed(const std::wstring& value)
{
    const std::size_t first = value.find_first_not_of(L' ');
    if (first == std::wstring::npos) return "";
    return PrintableText(value.substr(first, value.find_last_not_of(L' ') - first + 1));
}

// Where a write the device did not plainly take leaves its value, in the console's terms: one the
// device refused or the DTM never sent is not held; one without an answer the DTM took may be.
ChangeFate FateOf(DtmControl::WriteAnswer::Outcome outcome)
{
    using Outcome = DtmControl::WriteAnswer::Outcome;
    switch (outcome) {
    case Outcome::Taken: return ChangeFate::Held;
    case Outcome::Refused:
    case Outcome::NotSent: return ChangeFate::Refused;
    case Outcome::Withheld: return ChangeFate::Unsent;
    case Outcome::Unconfirmed:
    case Outcome::Unanswered: break;
    }
    return ChangeFate::Unanswered;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}
}  // namespace

namespace {
// The watch's own key: under the online control's, the DTM would send it the values read and the
// method pages meant for the window's control, which then never hears of them. A write's end and
// the device's answers go to every control.
constexpr wchar_t kWatchKey[] = L"QuillonFrame.WritesWatch";
}  // namespace

ControlWrites::ControlWrites(IDtm* dtm, const std::string& tag, std::shared_ptr<const ChannelGate> wire)
    : dtm_(dtm),
      tag_(tag),
      watch_(dtm, ControlProgId::kOnline, Utf8ToWide("frame-writes-watch-" + tag), kWatchKey)
{
    watch_.Watch(std::move(wire));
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
    if (writes.empty()) return {};
    DtmControl offline(dtm_, ControlProgId::kOffline, Utf8ToWide("frame-writes-offline-" + tag_));
    const SetRules rules(watch_, offline, userLevel);
    std::map<long, std::string> names;
    for (const SetRule& rule : rules.All()) names[rule.id] = rule.name;
    // The last write of each parameter tells what the device holds of it.
    std::map<long, DtmControl::WriteAnswer> last;
    std::vector<long> order;
    for (const auto& [id, answer] : writes) {
        if (!last.count(id)) order.push_back(id);
        last[id] = answer;
    }
    std::vector<std::string> written;
    std::vector<std::string> lines;
    std::vector<std::string> differ;
    for (const long id : order) {
        const DtmControl::WriteAnswer& answer = last[id];
        const std::string name = names.count(id) ? names[id] : "parameter " + std::to_string(id);
        const std::wstring image = watch_.Description(DtmControl::kOnlineKind, id);
        const bool read = DescriptionValue(image, L"available") != L"0";
        const std::string held = Trimmed(DescriptionValue(image, L"value"));
        if (answer.outcome != Outcome::Taken) {
            lines.push_back(DeviceFateLine(FateOf(answer.outcome), "the window's write of " + name, answer.Said()));
            continue;
        }
        written.push_back(name + (read ? " = " + held : "") + (answer.code == 0 ? "" : " (" + answer.Said() + ")"));
        const std::string kept = Trimmed(DescriptionValue(offline.Description(DtmControl::kOfflineKind, id), L"value"));
        if (read && kept != held) differ.push_back(name + " = " + held + " (the project keeps " + kept + ")");
    }
    if (!written.empty()) lines.insert(lines.begin(), "the window wrote to the device: " + Joined(written));
    if (!differ.empty())
        lines.push_back("the device holds what the project does not keep: " + Joined(differ) +
                        "; an upload (--upload) takes the device's values into the project");
    return lines;
}

}  // namespace frame
