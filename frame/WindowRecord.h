// What the window's job did that its account names however the job ends, kept as it happens: each
// single write of the window's that ended, with its value and the device's answer as the DTM told
// them, the offline edits the DTM's data set holds that the project file does not keep yet, and
// those a control's close discarded. A job stopped from outside (a second signal) says its account
// from here on the signal's thread while the job's thread may be stuck in the DTM: the record asks
// the DTM nothing, judges what came after the last write it heard end by the channel's record, and
// holds its lock only to copy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/DtmControl.h"
#include "platform/win32/Synchronization.h"

namespace frame {

// One single write that ended: the parameter's name, the value the DTM held of it at the end
// (current: the DTM holds it current and the device's last answer on the wire gave it), and the
// device's answer.
struct EndedWrite {
    long id = 0;
    std::string name;
    std::string value;
    bool current = false;
    DtmControl::WriteAnswer answer;
};

// The account's lines of the writes, in the order they ended: those the device took in one line,
// then each it did not plainly take, with why.
std::vector<std::string> EndedWriteLines(const std::vector<EndedWrite>& writes);

class WindowRecord {
public:
    // From now on; with the channel's record, what goes on the wire is judged too.
    explicit WindowRecord(std::shared_ptr<const ChannelGate> wire);
    ~WindowRecord();
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    // Every write ended so far ("name = value" for the names of the device's parameters).
    void Writes(std::vector<EndedWrite> writes);
    // The offline values the DTM's data set holds that the project file does not ("name = value").
    void Applied(std::vector<std::string> values);
    // Edits that were not applied, discarded as a control closed ("name = value (the data set
    // keeps ...)").
    void Discarded(const std::vector<std::string>& values);

    // The line on the discarded edits; none when there were none.
    std::vector<std::string> DiscardedLines() const;
    // The account of a job stopped from outside: the writes, what went on the wire that changed
    // the device after them, the discarded edits and, unless the project was saved, the offline
    // edits it does not keep.
    std::vector<std::string> Lines(bool projectSaved) const;

private:
    std::vector<std::string> DiscardedLocked() const;

    const std::shared_ptr<const ChannelGate> wire_;
    const std::size_t wireFrom_;
    mutable CRITICAL_SECTION lock_;
    std::vector<EndedWrite> writes_;
    std::vector<std::string> applied_;
    std::vector<std::string> discarded_;
};

}  // namespace frame
