#include "frame/JobContext.h"

#include "frame/Text.h"
#include "platform/com/Bstr.h"

namespace frame {

std::wstring JobContext::Tag() const { return Utf8ToWide(options.tag); }

void JobContext::Lines(const std::string& heading, const std::vector<std::string>& lines)
{
    report.Note(heading);
    for (const std::string& line : lines) report.Note("  " + line);
}

bool JobContext::Offered(DtmSession& session, const IID& iid, const char* name, const char* steps)
{
    if (session.Offers(iid)) return true;
    report.Note(std::string("the DTM offers no ") + name + ": no " + steps);
    return false;
}

void JobContext::RecordChanges(const std::string& said)
{
    for (const ParameterChanges::Outcome& change : changes.Outcomes()) {
        const bool untaken = change.fate == ChangeFate::Refused || change.fate == ChangeFate::TakenUnread ||
                             change.fate == ChangeFate::Unanswered;
        account.Change(change.name, change.fate, change.value,
                       untaken && !said.empty() ? change.why + " (the DTM: " + said + ")" : change.why);
    }
}

std::string ErrorsSince(const FrameEvents& events, const std::wstring& tag, std::size_t skipped)
{
    std::string said;
    std::size_t seen = 0;
    for (const FrameEvent& event : events.All())
        if (event.kind == EventKind::ErrorMessage && event.subject == tag && seen++ >= skipped)
            said = JoinedText(said, WideToUtf8(event.text));
    return said;
}

}  // namespace frame
