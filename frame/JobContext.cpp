/*
 * Small helpers with which the job's steps write to the report and turn a DTM's recorded error
 * events into one text for a failure.
 */
#include "frame/JobContext.h"

#include "frame/ConsoleReport.h"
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

std::string ErrorsSince(const FrameEvents& events, const std::wstring& tag, std::size_t skipped)
{
    std::string said;
    std::size_t seen = 0;
    // `seen` moves only on this tag's error messages, since && stops earlier for other events:
    // with `skipped` 2, the third one is the first joined.
    for (const FrameEvent& event : events.All())
        if (event.kind == EventKind::ErrorMessage && event.subject == tag && seen++ >= skipped)
            said = JoinedText(said, PrintableText(OneLine(WideToUtf8(event.text))));
    return said;
}

}  // namespace frame
