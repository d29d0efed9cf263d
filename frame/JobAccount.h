// The job's one record of what it did with what the user asked, and its account from that record:
// which of the user's changes the device now holds, which the project keeps, which wait for a
// download, which are gone and why. Every end of a job prints the account from here, the end of a
// job that outlived its time (on the watchdog's thread) too.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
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
    Unanswered,   // its command went on the wire and no answer came back for it: the device may hold it
                  // (every value of a download under way when the watchdog ended the job counts so)
    Unsent,       // in the offline data set; the job stopped before the write's command reached the device
    Refused,      // the device refused it, or the DTM did not send it; the offline data set took back
                  // what it held before
    OwnTag,       // the DTM's own tag, in its parameter document: no device holds it
};

// The account's words for where a value stands on the device ("name = value" or the like, and
// why), the same for every account that tells it: the device took the write but its read back did
// not show it, may hold it, was never sent it, or does not hold it. Empty for a fate that has no
// line of its own.
std::string DeviceFateLine(ChangeFate fate, const std::string& value, const std::string& why);

// Where a write that did not end stands by the channel's record since it began, by the tries of its
// command, or where that is not known by every command that carried data (only such a command can
// have written the value): never sent, on the wire without an answer (the device may hold it), or
// answered (taken, or refused). `ended` says what ended it ("the job ended").
struct WireFate {
    ChangeFate fate = ChangeFate::Unanswered;
    std::string why;
};
WireFate FateOnTheWire(const ChannelGate& gate, std::size_t since, const std::string& ended,
                       std::optional<unsigned> command = std::nullopt);

// Why a job whose device methods left the device changed is not done, from the states the gate
// says the device may still be in (ChannelGate::DeviceLeftChanged).
std::string LeftChangedText(const std::vector<std::string>& states);

class JobAccount {
public:
    // What becomes of the project file.
    enum class ProjectState {
        Untouched,  // the job ended before it had a DTM to keep
        Saved,
        Unsaved,    // the job failed and the project keeps what it held before
        Unmade,     // the job failed before it made a new project
        Listing,    // a listing changes nothing the project keeps
        Observer,   // the user level may change nothing, the project file neither
        Replacing,  // the job was stopped while the file was put in place
    };

    // `projectFile`: the project the job opened; none until ProjectAt names it. The account names
    // no project the job did not open. With the gate of the job's channel, a job stopped from
    // outside judges a write under way by what went on the wire, and says what the device was
    // asked after the stop.
    explicit JobAccount(std::string projectFile = {}, std::shared_ptr<ChannelGate> gate = nullptr);
    ~JobAccount();
    JobAccount(const JobAccount&) = delete;
    JobAccount& operator=(const JobAccount&) = delete;

    // A change the user asked for (the last value of each name counts), as the user gave it.
    void Ask(const std::string& name, const std::string& value);
    // Where the change stands now; the value as the DTM holds it, `why` for the fates that have one.
    void Change(const std::string& name, ChangeFate fate, const std::string& value, const std::string& why = "");
    // The change's single write, or the download that carries it, is under way from the gate's mark
    // on (its fate Unanswered until it ends): a job stopped from outside judges it by what went on
    // the wire since, by the tries of `command` where the command that writes it is known.
    void UnderWay(const std::string& name, std::size_t wireMark, std::optional<unsigned> command = std::nullopt);
    // The values the device holds from this job's download ("name = value unit"): all it wrote,
    // or those whose write the device confirmed before the download failed. What became of the
    // user's changes the download carries is the changes' own record (ParameterChanges).
    void Downloaded(const std::vector<std::string>& values, bool whole);
    // The options that had nothing to act on, a line each, said whatever ends the job.
    void Unused(const std::vector<std::string>& lines);
    // Where the unused options stand while the job runs, asked when the job is stopped from
    // outside; none: they stand as Unused last said.
    void UnusedFrom(std::function<std::vector<std::string>()> lines);
    // What a job's own record adds to an account said from outside, after what the device holds
    // (the window's writes and offline edits): lines from a record that needs neither the DTM nor
    // the job's thread, given whether the project was saved. Called under the account's lock.
    void RecordFrom(std::function<std::vector<std::string>(bool projectSaved)> lines);
    // A value the user typed into a control that the control did not apply, as the control said
    // it while it closed (its words, its lines joined).
    void NotApplied(const std::string& said);
    // The lines on those values; none when there were none.
    std::vector<std::string> NotAppliedLines() const;
    // The job was interrupted by the signal (from any thread): the gate closes, so that the device is
    // asked for nothing more. False once the account is being said: the job has ended as the
    // account says, and the signal changes nothing.
    bool Interrupted(const std::string& signal);
    // The signal that interrupted the job; empty: none.
    std::string InterruptedBy() const;
    // The frame gives up on a request ("the write of longTag after --timeout 3000 ms"): the
    // channel's gate closes, so that nothing more reaches the device, and the account says so.
    void GiveUp(const std::string& what);
    // The job's time cut the job short ("the job did not finish within 20000 ms (--job-timeout)"):
    // the gate closes, a running method's abort aside, and the account opens with why.
    void CutShort(const std::string& why);
    // The gate of the job's channel; none without one.
    const std::shared_ptr<ChannelGate>& Gate() const { return gate_; }
    // Where the job is when it is stopped from outside (it outlived its time, or did not stop after
    // an interrupt): what it did not save it leaves unsaved, a write under way is judged by what
    // went on the wire, the unused options stand as they are; a project lock file still there is
    // left for the next job. It waits for nothing.
    void Stopped();
    // The save under way was kept from its place: its temporary file was removed before the
    // rename (the process is ended at once).
    void SaveWithdrawn();
    // The values of the offline data set an upload replaced: "name = value (the device holds ...)".
    void Replaced(const std::vector<std::string>& values);
    void Project(ProjectState state);
    // The job failed: a project it opened and did not save keeps what it held before.
    void Unsaved();
    // The project file put in place (`put`, which says why not) and recorded saved, so that the
    // account of a job stopped from outside never denies a save nor claims one: once the job is
    // stopped, nothing is put in place; a stop while it is put in place says so. The put runs
    // outside the account's lock: a stop never waits for the file system. Why nothing was put in
    // place; empty when it was.
    std::string SaveProject(const std::function<std::string()>& put);
    // The project file as the job found it (absolute, a link followed).
    void ProjectAt(const std::string& path);

    // Whether the device holds a value from this job: the project keeps such a job's DTM even when
    // a later step fails.
    bool DeviceChanged() const;
    // The account, a line each. Every job prints its account at its end, except a failed one that
    // asked for no change and changed nothing: its lines are empty.
    std::vector<std::string> Lines() const;
    // Its first lines: the interrupt, or the request the frame gave up on, and what the device was
    // asked after it; none for a job that ran its course.
    std::vector<std::string> StopLines() const;
    // The states the job's device methods may have left the device in, by the channel's record
    // (ChannelGate::StateLines): said after every command of the account.
    std::vector<std::string> StateLines() const;

    // One account per job, whoever ends it: the lines for the first that asks to say them (and
    // whether they say the job was interrupted), none for any later one. The first says when it
    // has said them all; a later one may wait for that.
    struct Words {
        std::vector<std::string> lines;
        std::string interrupted;  // the signal the lines say interrupted the job; empty: none
    };
    std::optional<Words> Say();
    void Said();
    bool AwaitSaid(std::chrono::milliseconds bound) const;

private:
    struct Entry {
        std::string name;
        std::string value;
        ChangeFate fate = ChangeFate::Asked;
        std::string why;
        std::optional<std::size_t> underWaySince;  // the wire's mark when its write began
        std::optional<unsigned> command;           // the command that writes it; none: not known
    };
    std::vector<std::string> LinesHeld() const;
    std::vector<std::string> LinesLocked() const;
    std::vector<std::string> StopLinesLocked() const;
    std::vector<std::string> NotAppliedLocked() const;
    ProjectState ProjectNow() const;
    // The lines with the unused options after them.
    std::vector<std::string> WithUnused(std::vector<std::string> lines) const;
    // A write under way when the job was stopped, judged by what went on the wire since it began.
    void JudgeUnderWay(Entry& entry) const;

    std::string projectFile_;
    // Written on the job's thread, read by the watchdog's when the job outlives its time.
    mutable CRITICAL_SECTION lock_;
    std::vector<Entry> changes_;
    std::vector<std::string> downloaded_;
    bool wholeDownload_ = false;
    std::vector<std::string> replaced_;
    std::vector<std::string> notApplied_;
    std::vector<std::string> unused_;
    std::function<std::vector<std::string>()> unusedNow_;
    std::function<std::vector<std::string>(bool)> record_;
    std::string lockLeft_;  // the project's lock file the stopped job leaves behind; empty: none
    ProjectState project_ = ProjectState::Untouched;
    bool stopped_ = false;  // the account is said as the job stands: the project stays as it is
    std::string interrupted_;  // the signal that interrupted the job; empty: none
    std::string gaveUp_;       // the request the frame gave up on; empty: none
    std::string cutShort_;     // why the job's time cut the job short; empty: it did not
    bool saving_ = false;      // the project file is being put in place
    bool withdrawn_ = false;   // the save under way when the job was stopped was kept from its place
    bool saying_ = false;      // the account is being said, or has been
    const std::shared_ptr<ChannelGate> gate_;
    HANDLE said_ = nullptr;  // set once the account has been said whole
};

}  // namespace frame
