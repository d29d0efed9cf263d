#include "frame/ListStep.h"

#include "frame/DtmControl.h"
#include "frame/ParameterChanges.h"
#include "frame/SetRules.h"

namespace frame {

void ListParameters(JobContext& job, DtmSession& session)
{
    const FrameOptions& options = job.options;
    job.step = "listing the DTM's parameters and methods";
    if (!OffersControlAccess(session.Dtm())) {
        job.report.Note("the DTM offers its controls no parameter access: no parameters or methods to list");
        return;
    }
    job.Lines("parameters of " + options.tag + " at user level " + options.userLevel +
                  " (name (label) = value in the offline data set; what --set does with it):",
              ListDtmParameters(session.Dtm(), options.tag, options.userLevel, options.timeout));
    // The online control offers its methods to every user, and locks their buttons for one who
    // may change nothing.
    job.Lines(
        "device methods of " + options.tag +
            (LevelMayEdit(options.userLevel) ? std::string(" (--method NAME):")
                                             : " (--method refuses them at the user level " + options.userLevel + "):"),
        OfferedMethods(session.Dtm(), options.tag));
}

}  // namespace frame
