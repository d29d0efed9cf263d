// What the DTM's own controls wrote to the device while the frame watched (the window's online
// control): each single write of a field, judged by the device's answer as the DTM tells it when
// the write ends, and each command of a device method that stores values, judged by the device's
// answer on the wire; and where the device and the project then differ. A write of the online
// control reaches the device, not the offline data set the project keeps.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/DtmControl.h"
#include "frame/WindowRecord.h"
#include "platform/fdt/IDtm.h"

namespace frame {

// A value as one line, without the blanks that pad a field.
std::string FieldText(const std::wstring& value);
// The device's name of its parameter ("parameter N" for one it does not have).
std::string DeviceParameterName(long id);
// The values a command that changes the device stores there: its request's values. Empty for any
// other command, and for one that sends no value of the device's.
std::vector<long> ValuesChanged(unsigned command);
// A command of the gate's record that changed the device or asked it to (the one list of
// CommandWords says which do), or that a method's abort sent, with the method run that sent it
// (none: it went outside every method's run).
struct SentCommand {
    ChannelGate::Transaction sent;
    std::optional<ChannelGate::MethodRecord> run;
};
// The gate's record from `from` on (up to `to`) as such commands, each once and in the order the
// device received them, but those of the single writes of `singles`. A busy answer the same command
// follows at once ends no command: its try is asked again. None without a gate.
std::vector<SentCommand> MethodCommands(const ChannelGate* gate, std::size_t from,
                                        const std::vector<std::pair<long, DtmControl::WriteAnswer>>& singles,
                                        std::optional<std::size_t> to = std::nullopt);
// A device method's command as the account says it, by what the device received and answered:
// what it asked of the device, or the values it wrote (each named by `nameOf`), and the device's
// answer; sent by the named method, or where none is named by the DTM outside a device method.
std::string MethodCommandLine(const ChannelGate::Transaction& sent, const std::function<std::string(long)>& nameOf,
                              const std::string& method = "");
// The account's line of such a command: with its method (an abort's request in the abort's own
// words), or as the DTM's outside a device method.
std::string SentCommandLine(const SentCommand& command, const std::function<std::string(long)>& nameOf);
// The account's lines of the commands in their order, a line that comes again right after itself
// said once with its count.
std::vector<std::string> SentCommandLines(const std::vector<SentCommand>& commands,
                                          const std::function<std::string(long)>& nameOf);
// The account's lines of every command the job's device methods sent that changed the device, or
// that their aborts sent, in the order the device received them: the console's, where no control
// tells of writes.
std::vector<std::string> MethodRunLines(const ChannelGate& gate);

class ControlWrites {
public:
    // Watches from now on, registered with the DTM under a key of its own: it hears what the DTM
    // tells every control, never a notice meant for the window's control. With the channel's
    // record, a write whose command never went on the wire is said never sent, and what a device
    // method stored in the device is told from the commands that went on the wire.
    // With a record, each write's end is kept there too, as the DTM tells it. The device's words
    // for its answers are said in the account's language whatever the DTM's (`dtmLanguage`).
    ControlWrites(IDtm* dtm, const std::string& tag, std::shared_ptr<const ChannelGate> wire = nullptr,
                  std::shared_ptr<WindowRecord> record = nullptr, const std::string& dtmLanguage = "en");

    // Where the DTM's notices stand now; after the DTM has let its communication go, AwaitRelease
    // waits (up to the time-out) for its notice of the state it moved to, which it sends after the
    // end of every write it carried out before: none is missing from the account then.
    std::size_t Mark() const { return watch_.NoticeCount(); }
    bool AwaitRelease(std::size_t mark, std::chrono::milliseconds timeout);
    // Lines for the account: what the controls wrote to the device (or tried to, and why not),
    // each with its value and the device's answer, and each value the device now holds from them
    // that the project does not keep, with how to keep it. A command of the channel's record that
    // changes the device and is no single write's was a device method's (the DTM tells its
    // controls nothing of a method's commands): it is said from the record's bytes.
    std::vector<std::string> Lines(const std::string& userLevel);
    // The device's tags the DTM's online view held while the watch ran (read, or written and
    // taken), without the blanks that pad the field: the DTM takes such a tag as its own.
    const std::set<std::string>& DeviceTags() const { return deviceTags_; }

private:
    // At a write's end (the DTM's notices come to the frame after the DTM has moved on), what the
    // DTM holds of its value: what the device's answer brought, or after a refusal what it sent,
    // not current, or the device's value it took back. Read later, the value may be gone from the
    // DTM's image (a later view's reads mark it unread).
    void Notice(std::size_t index);
    // Whether the value is the device's, as the device's last answer on the wire that carried the
    // parameter gave it. The DTM marks current a value the user set as well as one the device
    // gave, and keeps the user's where its write never went out: only the wire tells the two
    // apart. Without the channel's record no value is taken for the device's.
    bool IsDevicesValue(long parameterId, const std::string& value) const;
    // The parameter's current value in the DTM's online view; none when it holds no current one.
    std::optional<std::string> DeviceValue(long parameterId);
    // The writes ended so far, each named by `nameOf`.
    std::vector<EndedWrite> Ended(const std::function<std::string(long)>& nameOf) const;
    struct Held {
        std::wstring value;
        bool current = false;
    };

    IDtm* dtm_;
    std::string tag_;
    DtmControl watch_;
    std::vector<Held> endValues_;  // of each single write, in the order the writes ended
    std::set<std::string> deviceTags_;
    std::shared_ptr<WindowRecord> record_;
    std::shared_ptr<const ChannelGate> wire_;
    std::size_t wireFrom_ = 0;  // the record's mark when the watch began
};

}  // namespace frame
