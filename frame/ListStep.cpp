#include "frame/ListStep.h"

#include "frame/DtmControl.h"
#include "frame/FrameError.h"
#include "frame/ParameterChanges.h"
#include "frame/SetRules.h"
#include "frame/Text.h"

namespace frame {

void ListParameters(JobContext& job, DtmSession& session)
{
    const FrameOptions& options = job.options;
    job.step = "listing the DTM's parameters and methods";
    if (!OffersControlAccess(session.Dtm())) {
        job.report.Note("the DTM offers its controls no parameter access: no parameters or methods to list");
        return;
    }
    const FrameEvents& events = job.Host().Container().Events();
    const std::size_t errorsBefore = events.Count(EventKind::ErrorMessage, job.Tag());
    std::vector<std::string> unread;
    job.Lines(
        "parameters of " + PrintableText(options.tag) + " at user level " + options.userLevel +
            " (name (label) = value in the offline data set; what --set does with it):",
        ListDtmParameters(session.Dtm(), options.tag, options.userLevel, options.timeout, job.account.Gate(), &unread));
    // The online control offers its methods to every user, and locks their buttons for one who
    // may change nothing.
    job.Lines(
        "device methods of " + PrintableText(options.tag) +
            (LevelMayEdit(options.userLevel) ? std::string(" (--method NAME):")
                                             : " (--method refuses them at the user level " + options.userLevel + "):"),
        OfferedMethods(session.Dtm(), options.tag));
    // A value the device refused to give is no value of the listing: the job fails, naming it.
    const std::string said = ErrorsSince(events, job.Tag(), errorsBefore);
    if (!unread.empty() && !said.empty())
        throw FrameError("the device did not give " + JoinedNames(unread) +
                         " (listed as not read from the device): " + said);
}

}  // namespace frame
