/*
 * Keeps one locked record of what became of the user's values, the device and the project file,
 * and turns it into the lines a job ends with. The job's thread reports through calls such as Ask,
 * Change, UnderWay and SaveProject; another thread may close the gate with Interrupted, GiveUp or
 * CutShort, and Stopped settles writes that never ended. Say hands out the lines a single time,
 * and Said then releases whoever waits in AwaitSaid. LinesHeld, ProjectNow, JudgeUnderWay,
 * WithUnused and the helpers ending in Locked take no lock themselves: their callers hold lock_.
 */
#include "frame/JobAccount.h"

#include <algorithm>
#include <utility>

#include "frame/Locked.h"
#include "frame/Text.h"
#include "platform/win32/FileLock.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/Win32.h"

namespace frame {

JobAccount::JobAccount(std::string projectFile, std::shared_ptr<ChannelGate> gate)
    : projectFile_(std::move(projectFile)), gate_(std::move(gate))
{
    InitializeCriticalSection(&lock_);
    // Manual reset and unset at first: once Said sets it, it stays set, so a thread that starts to
    // wait later returns at once.
    said_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

JobAccount::~JobAccount()
{
    // No thread may still be inside a method or waiting in AwaitSaid here, since both the event
    // and the lock go away.
    CloseHandle(said_);
    DeleteCriticalSection(&lock_);
}

void JobAccount::Ask(const std::string& name, const std::string& value)
{
    const Locked locked(lock_);
    const auto same = std::find_if(changes_.begin(), changes_.end(), [&](const Entry& e) { return e.name == name; });
    // A repeated name keeps its place and fate and takes only the new value: asking a = 1, then a
    // = 2 leaves one entry, a = 2.
    if (same != changes_.end())
        same->value = value;
    else
        changes_.push_back({name, value, ChangeFate::Asked, "", std::nullopt, std::nullopt});
}

void JobAccount::Change(const std::string& name, ChangeFate fate, const std::string& value, const std::string& why)
{
    const Locked locked(lock_);
    const auto same = std::find_if(changes_.begin(), changes_.end(), [&](const Entry& e) { return e.name == name; });
    // A value that was never asked for gets an entry too, so the account covers changes that did
    // not come through Ask.
    if (same == changes_.end()) {
        changes_.push_back({name, value, fate, why, std::nullopt, std::nullopt});
        return;
    }
    same->fate = fate;
    same->value = value;
    same->why = why;
    // The mark belongs to the write this fate settles. Because it is cleared here, UnderWay has to
    // follow the Change that sets Unanswered; in the other order Stopped would find no mark and
    // leave the write unjudged.
    same->underWaySince.reset();
}

void JobAccount::UnderWay(const std::string& name, std::size_t wireMark, std::optional<unsigned> command)
{
    const Locked locked(lock_);
    // Sets only the mark and the command, not the fate; a name without an entry is ignored.
    for (Entry& e : changes_)
        if (e.name == name) {
            e.underWaySince = wireMark;
            e.command = command;
        }
}

void JobAccount::Downloaded(const std::vector<std::string>& values, bool whole)
{
    const Locked locked(lock_);
    // Replaces what an earlier call recorded, so the caller passes the full list each time.
    downloaded_ = values;
    wholeDownload_ = whole;
}

void JobAccount::Unused(const std::vector<std::string>& lines)
{
    const Locked locked(lock_);
    unused_ = lines;
}

void JobAccount::UnusedFrom(std::function<std::vector<std::string>()> lines)
{
    const Locked locked(lock_);
    // Stopped calls this on its own thread with lock_ held, so what it reads must still be alive
    // then and readable from that thread.
    unusedNow_ = std::move(lines);
}

void JobAccount::RecordFrom(std::function<std::vector<std::string>(bool projectSaved)> lines)
{
    const Locked locked(lock_);
    // LinesLocked calls this each time it builds the lines, so it may run more than once and
    // should give the same answer for the same state.
    record_ = std::move(lines);
}

void JobAccount::NotApplied(const std::string& said)
{
    const Locked locked(lock_);
    notApplied_.push_back(said);
}

std::vector<std::string> JobAccount::NotAppliedLines() const
{
    const Locked locked(lock_);
    return NotAppliedLocked();
}

std::vector<std::string> JobAccount::NotAppliedLocked() const
{
    std::vector<std::string> lines;
    for (const std::string& said : notApplied_) lines.push_back("a typed value was not applied: " + said);
    return lines;
}

bool JobAccount::Interrupted(const std::string& signal)
{
    const Locked locked(lock_);
    // Say sets saying_ under the same lock, so a signal either gets into the words Say returns or
    // is turned away here.
    if (saying_) return false;
    // Under the account's lock: an account said after this names the interrupt and finds the gate
    // closed.
    if (gate_) gate_->Stop("the job was interrupted (" + signal + ")");
    // The first signal is the one named; a later one still returns true but changes no text.
    if (interrupted_.empty()) interrupted_ = signal;
    return true;
}

std::string JobAccount::InterruptedBy() const
{
    const Locked locked(lock_);
    return interrupted_;
}

void JobAccount::GiveUp(const std::string& what)
{
    // The gate closes before lock_ is taken, so the channel is stopped even while another thread
    // holds the account.
    if (gate_) gate_->Stop("the frame gave up on " + what);
    const Locked locked(lock_);
    if (gaveUp_.empty()) gaveUp_ = what;
}

void JobAccount::CutShort(const std::string& why)
{
    if (gate_) gate_->Stop(why);
    const Locked locked(lock_);
    if (cutShort_.empty()) cutShort_ = why;
}

void JobAccount::Stopped()
{
    const Locked locked(lock_);
    // Asked once and stored, in place of what Unused last said, because the job will not report
    // its options any more.
    if (unusedNow_) unused_ = unusedNow_();
    // Only an undecided project becomes Unsaved; a state already recorded, such as Saved or
    // Observer, stands.
    if (project_ == ProjectState::Untouched) project_ = ProjectState::Unsaved;
    // From here SaveProject starts no new put, and ProjectNow reports a put already running as
    // Replacing or, if withdrawn, Unsaved.
    stopped_ = true;
    // The process ends without letting go of the project: the next job finds the lock stale.
    if (const FileTarget lock = projectFile_.empty() ? FileTarget() : LockFileOf(FindFileTarget(projectFile_));
        lock.exists)
        lockLeft_ = lock.path;
    // Only writes still Unanswered are judged; an entry whose fate was settled meanwhile keeps it.
    for (Entry& e : changes_)
        if (e.underWaySince && e.fate == ChangeFate::Unanswered) JudgeUnderWay(e);
}

void JobAccount::JudgeUnderWay(Entry& entry) const
{
    // Without a gate there is no record to judge by, so the entry stays Unanswered: the device may
    // hold the value.
    if (!gate_) return;
    // The job's thread is stuck and cannot ask the DTM which command writes the value.
    const WireFate judged = FateOnTheWire(*gate_, *entry.underWaySince, "the job ended", entry.command);
    entry.fate = judged.fate;
    entry.why = judged.why;
    // With the mark gone, a second Stopped does not judge this entry again.
    entry.underWaySince.reset();
}

WireFate FateOnTheWire(const ChannelGate& gate, std::size_t since, const std::string& ended,
                       std::optional<unsigned> command)
{
    // Looks only at what the gate recorded from the mark on, so earlier traffic cannot decide this
    // write. If the last command was 12 and got no answer, the reason ends with "command 12 was on
    // the wire without an answer".
    const WireVerdict verdict = WriteOnTheWire(gate.Since(since), command);
    switch (verdict.kind) {
    case WireVerdict::Kind::NotSent: return {ChangeFate::Unsent, ended + " before its write reached the device"};
    case WireVerdict::Kind::Unanswered:
        return {ChangeFate::Unanswered, "the write was under way when " + ended + ": command " +
                                            std::to_string(verdict.last.command) +
                                            " was on the wire without an answer"};
    case WireVerdict::Kind::Answered: break;
    }
    // An answer that carried the command out gives TakenUnread, not Held, because the DTM had not
    // ended the write; any other answer means Refused.
    if (verdict.last.CarriedOut())
        return {ChangeFate::TakenUnread,
                AnsweredText(verdict.last) + "; " + ended + " before the DTM ended the write"};
    return {ChangeFate::Refused, "the device refused it (" + AnsweredText(verdict.last) + ")"};
}

std::vector<std::string> JobAccount::StateLines() const
{
    return gate_ ? gate_->StateLines() : std::vector<std::string>();
}

std::string LeftChangedText(const std::vector<std::string>& states)
{
    std::string text = "a device method left the device changed: ";
    for (std::size_t i = 0; i < states.size(); ++i) text += (i ? "; " : "") + states[i];
    return text;
}

void JobAccount::SaveWithdrawn()
{
    const Locked locked(lock_);
    // Counts only while a put is running, the one time ProjectNow looks at it.
    if (saving_) withdrawn_ = true;
}

void JobAccount::Replaced(const std::vector<std::string>& values)
{
    const Locked locked(lock_);
    replaced_ = values;
}

void JobAccount::ProjectAt(const std::string& path)
{
    const Locked locked(lock_);
    projectFile_ = path;
}

void JobAccount::Project(ProjectState state)
{
    const Locked locked(lock_);
    project_ = state;
}

void JobAccount::Unsaved()
{
    const Locked locked(lock_);
    if (project_ == ProjectState::Untouched) project_ = ProjectState::Unsaved;
}

std::string JobAccount::SaveProject(const std::function<std::string()>& put)
{
    {
        const Locked locked(lock_);
        // A text means failure, as it does for put, so callers need to test only for empty.
        if (stopped_) return "the job was stopped before the project was put in place";
        // Set under the same hold of the lock as the test of stopped_, so a stop either prevents
        // the put or sees it under way.
        saving_ = true;
    }
    // A stop meanwhile says the save under way, and may keep it from its place; it never waits.
    std::string why = put();
    const Locked locked(lock_);
    saving_ = false;
    // On failure the earlier state stays, so a project recorded as Unmade is still reported as not
    // made.
    if (why.empty()) project_ = ProjectState::Saved;
    return why;
}

bool JobAccount::DeviceChanged() const
{
    const Locked locked(lock_);
    // One confirmed value of a failed download is enough. An Unanswered write does not count,
    // since nothing shows that the device took it.
    return !downloaded_.empty() || std::any_of(changes_.begin(), changes_.end(), [](const Entry& e) {
        return e.fate == ChangeFate::Held || e.fate == ChangeFate::Carried || e.fate == ChangeFate::TakenUnread;
    });
}

std::vector<std::string> JobAccount::LinesHeld() const
{
    std::vector<std::string> lines;
    if (!downloaded_.empty())
        lines.push_back(wholeDownload_ ? "the device now holds this job's download: " + Joined(downloaded_)
                                       : "the device now holds from this job's failed download the values whose "
                                         "write it confirmed: " +
                                             Joined(downloaded_));
    std::vector<std::string> written;
    // Held values share one line; the loop below gives the less certain fates a line each. Fates
    // for which DeviceFateLine is empty, Carried among them, add none.
    for (const Entry& e : changes_)
        if (e.fate == ChangeFate::Held)
            written.push_back(e.name + " = " + e.value + (e.why.empty() ? "" : " (" + e.why + ")"));
    if (!written.empty()) lines.push_back("the device now holds from this job's single writes: " + Joined(written));
    for (const Entry& e : changes_)
        if (std::string line = DeviceFateLine(e.fate, e.name + " = " + e.value, e.why); !line.empty())
            lines.push_back(std::move(line));
    return lines;
}

std::string DeviceFateLine(ChangeFate fate, const std::string& value, const std::string& why)
{
    // With a reason the line reads, for a refused x = 5, "the device does not hold x = 5: " and
    // then the reason; without one the colon goes too.
    const std::string reason = why.empty() ? "" : ": " + why;
    switch (fate) {
    case ChangeFate::TakenUnread: return "the device took the write of " + value + reason;
    case ChangeFate::Unanswered: return "the device may hold " + value + reason;
    case ChangeFate::Unsent: return "the device was never sent " + value + reason;
    case ChangeFate::Refused: return "the device does not hold " + value + reason;
    default: return "";
    }
}

std::vector<std::string> JobAccount::Lines() const
{
    const Locked locked(lock_);
    return LinesLocked();
}

std::optional<JobAccount::Words> JobAccount::Say()
{
    const Locked locked(lock_);
    // Test and set happen under one hold of the lock, so two threads that end the job at once
    // cannot both get the words.
    if (saying_) return std::nullopt;
    saying_ = true;
    // Lines and signal are copied together, so they agree on whether the job was interrupted.
    return Words{LinesLocked(), interrupted_};
}

// Whoever got the words from Say calls this after the last line; until then AwaitSaid runs to its
// bound and returns false.
void JobAccount::Said() { SetEvent(said_); }

bool JobAccount::AwaitSaid(std::chrono::milliseconds bound) const
{
    return WaitForSingleObject(said_, static_cast<DWORD>(bound.count())) == WAIT_OBJECT_0;
}

std::vector<std::string> JobAccount::StopLines() const
{
    const Locked locked(lock_);
    return StopLinesLocked();
}

std::vector<std::string> JobAccount::StopLinesLocked() const
{
    std::vector<std::string> lines;
    // What the device was asked after the stop is the channel's record: said only as it shows it.
    std::string asked = ": the device was asked for nothing after the request under way";
    if (gate_) {
        const ChannelGate::Standing stop = gate_->AtStop();
        // If the gate shows no stop, nothing is claimed about the device.
        asked = !stop.stopped   ? ""
                : stop.underWay ? ": the device was asked for nothing after the request under way"
                                : ": the device was asked for nothing after that";
        if (stop.abortPassed) asked += " but method " + stop.method + "'s abort";
    }
    // More than one cause can be recorded; each gets its own line with the same ending.
    if (!interrupted_.empty()) lines.push_back("the job was interrupted (" + interrupted_ + ")" + asked);
    if (!gaveUp_.empty()) lines.push_back("the frame gave up on " + gaveUp_ + asked);
    if (!cutShort_.empty()) lines.push_back(cutShort_ + asked);
    return lines;
}

std::vector<std::string> JobAccount::LinesLocked() const
{
    // The order matters beyond reading: the project cases below test whether lines is still empty,
    // so whatever is added before them makes the project worth a line. The unused options come
    // last and do not count.
    std::vector<std::string> lines = StopLinesLocked();
    const std::vector<std::string> held = LinesHeld();
    lines.insert(lines.end(), held.begin(), held.end());
    if (record_) {
        // A put cut off by a stop passes false here, since ProjectNow then gives Replacing or
        // Unsaved.
        const std::vector<std::string> recorded = record_(ProjectNow() == ProjectState::Saved);
        lines.insert(lines.end(), recorded.begin(), recorded.end());
    }
    // What a method left in the device is said however the job ends, after every command.
    const std::vector<std::string> states = StateLines();
    lines.insert(lines.end(), states.begin(), states.end());
    const std::vector<std::string> notApplied = NotAppliedLocked();
    lines.insert(lines.end(), notApplied.begin(), notApplied.end());
    if (!replaced_.empty())
        lines.push_back("the upload replaced values of the offline data set that the device did not hold: " +
                        Joined(replaced_));
    const bool saved = ProjectNow() == ProjectState::Saved;
    // What the offline data set holds of the changes lives on with the project only: every value
    // but a refused one, which went back to what the data set held before.
    std::vector<std::string> kept;
    std::vector<std::string> gone;
    std::vector<std::string> notSet;
    for (const Entry& e : changes_) {
        const std::string value = e.name + " = " + e.value;
        if (e.fate == ChangeFate::Asked) {
            notSet.push_back(value);
            continue;
        }
        // The data set took back its old value, so there is nothing to keep or lose; LinesHeld has
        // already named the refusal.
        if (e.fate == ChangeFate::Refused) continue;
        const std::string what =
            e.fate == ChangeFate::OwnTag                                    ? " (the DTM's own tag)"
            : e.fate == ChangeFate::Waiting                                 ? " (waits for a download)"
            : e.fate == ChangeFate::Offline || e.fate == ChangeFate::Unsent ? " (set in the offline data set only)"
            : e.fate == ChangeFate::Unconfirmed ? " (in the offline data set; the device did not confirm its write)"
            : e.fate == ChangeFate::Unanswered  ? " (the device may hold it)"
                                                : "";
        // A value the device holds (or may hold) stays there, kept or not.
        const bool offlineOnly = e.fate == ChangeFate::OwnTag || e.fate == ChangeFate::Waiting ||
                                 e.fate == ChangeFate::Offline || e.fate == ChangeFate::Unsent ||
                                 e.fate == ChangeFate::Unconfirmed;
        // A waiting x = 5 is listed as kept when the project was saved and as gone when it was
        // not. Values the device has or may have are left out of the unsaved case, as losing the
        // project does not lose them.
        if (saved)
            kept.push_back(value + what);
        else if (offlineOnly)
            gone.push_back(value + what);
    }
    if (!notSet.empty()) lines.push_back("not set: " + Joined(notSet) + " (the job ended before it set them)");
    const std::string project = "the project " + PrintableText(projectFile_);
    // The account names no project the job did not open.
    switch (projectFile_.empty() ? ProjectState::Untouched : ProjectNow()) {
    case ProjectState::Saved:
        lines.push_back(kept.empty() ? project + " keeps the DTM as the job left it"
                                     : project + " keeps " + Joined(kept));
        break;
    // The text below looks at project_, not ProjectNow, so a withdrawn save of a new project still
    // reads "was not made".
    case ProjectState::Unsaved:
    case ProjectState::Unmade:
        // A failed job that asked for no change and changed nothing has nothing to account for.
        if (!lines.empty() || !changes_.empty())
            lines.push_back(project + (project_ == ProjectState::Unmade ? " was not made"
                                                                        : " was not saved and keeps what it held before"));
        break;
    case ProjectState::Listing: lines.push_back("the listing leaves the project as it was: not saved"); break;
    case ProjectState::Observer:
        lines.push_back("the user level observer changes nothing: " + project + " stays as it was");
        break;
    case ProjectState::Untouched:
        if (!lines.empty() || !changes_.empty())
            lines.push_back(projectFile_.empty() ? "the job opened no project" : project + " stays as it was");
        break;
    case ProjectState::Replacing:
        // The rename is whole or nothing, and may have happened: neither is claimed.
        lines.push_back(project +
                        " was being put in place when the job was stopped: it holds either what it "
                        "held before or this job's DTM, whole");
        // Returns early because the lines on lost values would claim that the project does not
        // keep them, which is not known here.
        return WithUnused(lines);
    }
    if (!gone.empty()) lines.push_back("gone with the job, which the project does not keep: " + Joined(gone));
    if (!lockLeft_.empty())
        lines.push_back("the project's lock file " + PrintableText(lockLeft_) +
                        " was left: the next job that opens the project takes it over");
    return WithUnused(lines);
}

JobAccount::ProjectState JobAccount::ProjectNow() const
{
    // A stop while the file is put in place: kept from its place when its temporary went first.
    if (saving_ && stopped_) return withdrawn_ ? ProjectState::Unsaved : ProjectState::Replacing;
    return project_;
}

std::vector<std::string> JobAccount::WithUnused(std::vector<std::string> lines) const
{
    lines.insert(lines.end(), unused_.begin(), unused_.end());
    return lines;
}

}  // namespace frame
