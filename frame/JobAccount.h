// The job's one record of what it did with what the user asked, and its account from that record:
// which of the user's changes the device now holds, which the project keeps, which wait for a
// download, which are gone and why. Every end of a job prints the account from here, the end of a
// job that outlived its time (on the watchdog's thread) too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Synchronization.h"

namespace frame {

// Where one change of the user's stands.
enum class ChangeFate {
    Asked,        // given on the command line; the job ended before it set it
    Offline,      // set in the offline data set; the job ended before it reached the device
    Waiting,      // in the offline data set, for a download: no download ran
    Held,         // the device confirmed its single write and read it back
    Carried,      // the download wrote it, and the device confirmed the write
    Unconfirmed,  // in the offline data set; the download failed without the device confirming it
    TakenUnread,  // the device took the write; the DTM's read back did not show it
    Unanswered,   // the write did not end with the device's answer within the time-out: it may hold it
    Refused,      // the device refused it, or the DTM did not send it; the offline data set took back
                  // what it held before
    OwnTag,       // the DTM's own tag, in its parameter document: no device holds it
};

// The account's words for where a value stands on the device ("name = value" or the like, and
// why), the same for every account that tells it: the device took the write but its read back did
// not show it, may hold it, or does not hold it. Empty for a fate that has no line of its own.
std::string DeviceFateLine(ChangeFate fate, const std::string& value, const std::string& why);

class JobAccount {
public:
    // What becomes of the project file.
    enum class ProjectState {
        Untouched,  // the job ended before it had a DTM to keep
        Saved,
        Unsaved,   // the job failed and the project keeps what it held before
        Unmade,    // the job failed before it made a new project
        Listing,   // a listing changes nothing the project keeps
        Observer,  // the user level may change nothing, the project file neither
    };

    // `projectFile`: the project the job opened; none until ProjectAt names it. The account names
    // no project the job did not open.
    explicit JobAccount(std::string projectFile = {});
    ~JobAccount();
    JobAccount(const JobAccount&) = delete;
    JobAccount& operator=(const JobAccount&) = delete;

    // A change the user asked for (the last value of each name counts), as the user gave it.
    void Ask(const std::string& name, const std::string& value);
    // Where the change stands now; the value as the DTM holds it, `why` for the fates that have one.
    void Change(const std::string& name, ChangeFate fate, const std::string& value, const std::string& why = "");
    // The values the device holds from this job's download ("name = value unit"): all it wrote,
    // or those whose write the device confirmed before the download failed. What became of the
    // user's changes the download carries is the changes' own record (ParameterChanges).
    void Downloaded(const std::vector<std::string>& values, bool whole);
    // The options that had nothing to act on, a line each, said whatever ends the job.
    void Unused(const std::vector<std::string>& lines);
    // Where the unused options stand while the job runs, asked when the job is stopped from
    // outside; none: they stand as Unused last said.
    void UnusedFrom(std::function<std::vector<std::string>()> lines);
    // The job was interrupted by the signal (from any thread): it asks the device for nothing more.
    void Interrupted(const std::string& signal);
    // Where the job is when it is stopped from outside (it outlived its time): what it did not
    // save it leaves unsaved, the unused options as they stand.
    void Stopped();
    // The values of the offline data set an upload replaced: "name = value (the device holds ...)".
    void Replaced(const std::vector<std::string>& values);
    void Project(ProjectState state);
    // The project file put in place (`put`, which says why not) and recorded saved in one step, so
    // that the account of a job stopped from outside never denies a save nor claims one: once the
    // job is stopped, nothing is put in place. Why nothing was put in place; empty when it was.
    std::string SaveProject(const std::function<std::string()>& put);
    // The project file as the job found it (absolute, a link followed).
    void ProjectAt(const std::string& path);

    // Whether the device holds a value from this job: the project keeps such a job's DTM even when
    // a later step fails.
    bool DeviceChanged() const;
    // The account, a line each. Every job prints its account at its end, except a failed one that
    // asked for no change and changed nothing: its lines are empty.
    std::vector<std::string> Lines() const;

private:
    struct Entry {
        std::string name;
        std::string value;
        ChangeFate fate = ChangeFate::Asked;
        std::string why;
    };
    std::vector<std::string> LinesHeld() const;

    std::string projectFile_;
    // Written on the job's thread, read by the watchdog's when the job outlives its time.
    mutable CRITICAL_SECTION lock_;
    std::vector<Entry> changes_;
    std::vector<std::string> downloaded_;
    bool wholeDownload_ = false;
    std::vector<std::string> replaced_;
    std::vector<std::string> unused_;
    std::function<std::vector<std::string>()> unusedNow_;
    ProjectState project_ = ProjectState::Untouched;
    bool stopped_ = false;  // the account is said as the job stands: the project stays as it is
    std::string interrupted_;  // the signal that interrupted the job; empty: none
};

}  // namespace frame
