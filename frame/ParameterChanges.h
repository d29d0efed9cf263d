// The --set changes of the device's parameters, made as the DTM's own controls make them. What
// each change may do is the rules' (SetRules): a name no view of the user shows, a value the
// device only reports or only a method writes, and any change at a level that may edit nothing
// are refused before anything is set. Each other value is set from its text on the offline data
// set, where the DTM judges it (out of range, too long, not one of the choices), and applied.
// A change of the offline views goes to the device with a download; every other is written in
// the same job through the online control's single write and read back, and one the DTM could not
// write is refused, naming the device methods that write it.
#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/DtmControl.h"
#include "frame/JobAccount.h"
#include "frame/SetRules.h"
#include "platform/fdt/IDtm.h"

namespace frame {

class ParameterChanges {
public:
    using Changes = std::vector<std::pair<std::string, std::string>>;
    // The device parameters' changes of the list (the DTM's tag is none of them), the last of
    // each parameter, in the order first named.
    ParameterChanges(IDtm* dtm, const std::string& tag, const std::string& userLevel, const Changes& changes);
    bool Empty() const { return changes_.empty(); }

    // A FrameError naming every change the rules refuse (an unknown name, a value the device
    // reports or only a method writes, a user level that may edit nothing); nothing is set then.
    void Check();
    // Lines for the user, one per change. A FrameError naming the parameter with the DTM's reason
    // for the first value it refuses, before anything is applied.
    std::vector<std::string> SetOffline();
    // The parameters set, in the order first named.
    std::vector<long> Ids() const;
    // Whether a change is one the online control's single write brings to the device.
    bool WritesOnItsOwn() const;
    // The parameters whose changes wait in the offline data set for a later download, when the job
    // makes none (as Check found their routes).
    std::vector<std::string> Waiting(bool download) const;
    // How each change reached the device, a line each: a change of the offline views with the
    // download, when one ran (else it waits in the offline data set for one), every other by its
    // single write, read back. The refused ones are in Refusals(); a refused value goes back to
    // what the offline data set held before, so that the DTM keeps no value the device refused.
    std::vector<std::string> Deliver(std::chrono::milliseconds timeout, bool downloaded);
    // The download that carries the changes has started: until it ends, the device may hold them.
    void Downloading();
    // What the download did with the changes it carries: all of them when it ended whole, else
    // those whose write the device confirmed; a value it sent that the device refused (`refusal`,
    // the device's words) goes back to what the offline data set held, one sent without an answer
    // the DTM took stays unconfirmed; one it never sent waits for the next download.
    void Downloaded(const std::set<std::string>& confirmed, const std::set<std::string>& unconfirmed,
                    const std::string& refusal, bool whole);
    // Every change's fate goes to the account as it is decided; the writes are judged with the
    // record of the account's channel gate too, and a give-up closes that gate.
    void Attach(JobAccount* account) { account_ = account; }
    const std::vector<std::string>& Refusals() const { return refusals_; }

    // Where each change stands, with the value the offline data set holds for it.
    struct Outcome {
        std::string name;
        std::string value;
        ChangeFate fate = ChangeFate::Asked;
        std::string why;
    };
    std::vector<Outcome> Outcomes() const;

    struct Held {
        std::string name;
        long id = 0;
        std::string value;  // as the DTM's online image holds it
        std::string unit;
        ChangeFate fate = ChangeFate::Held;
        bool read = true;  // the value was read from the device; else `value` is empty
    };
    // Each changed parameter this job took to the device (or tried to), as the DTM holds it now.
    std::vector<Held> HeldByDtm();

private:
    struct Change {
        std::string name;
        std::string value;
        long id = 0;
        SetRoute route = SetRoute::ReadOnly;
        std::vector<std::string> methods;  // the device methods that write it
        ChangeFate fate = ChangeFate::Asked;
        std::string why;             // of a change the device did not take, or did not answer
        std::string shown;           // the value as the offline data set holds it, once set
        std::wstring offlineBefore;  // what the offline data set held before the change
    };
    // The change refused: the offline data set takes back what it held before.
    void Refuse(DtmControl& offline, Change& change, const std::string& why);
    // The one place a change's fate is decided; the account follows.
    void Decide(Change& change, ChangeFate fate, const std::string& why = "");
    // A change of the online views written by the online control's single write and judged by the
    // device's answer to it; the line for the user.
    std::string WriteOnItsOwn(DtmControl& online, DtmControl& offline, Change& change,
                              std::chrono::milliseconds timeout);
    // A write the DTM ended: the device's answer, and where the control's notices stood when it began.
    struct Ended {
        DtmControl::WriteAnswer answer;
        std::size_t mark = 0;
    };
    // The ended write judged by the device's answer and what its read afterwards brings.
    std::string Judge(DtmControl& online, DtmControl& offline, Change& change, const Ended& ended,
                      const std::wstring& wanted, const std::string& methods, std::chrono::milliseconds timeout);
    // The job was stopped (`ended`: interrupted, or the frame gave up on it) once the write ended,
    // or no end came: its fate from the device's answer alone, or from the channel's record since
    // the write began (`wireFrom`); no read asked for.
    void Stopped(DtmControl& offline, Change& change, const DtmControl::WriteAnswer& answer, const std::string& methods,
                 std::size_t wireFrom, const std::string& ended);
    // The parameter read from the device once more (see the source).
    struct ReadBack;
    ReadBack ReadAgain(DtmControl& online, const Change& change, std::chrono::milliseconds timeout, std::size_t mark);
    // The frame gives up on a request of the change: the channel's gate closes, the account says so.
    void GiveUp(const std::string& what, std::chrono::milliseconds timeout);
    // The account's gate; none without an account.
    std::shared_ptr<ChannelGate> Gate() const { return account_ ? account_->Gate() : nullptr; }

    IDtm* dtm_;
    std::string tag_;
    std::string userLevel_;
    std::vector<Change> changes_;
    std::vector<std::string> refusals_;
    JobAccount* account_ = nullptr;
    std::string gaveUp_;  // the request the frame gave up on; empty: none
};

// Lines for the user: every parameter the user's views of the DTM's controls show (name, label,
// value and unit in the offline data set with a choice's text, whether the value was read from
// the device, the value the DTM last knew the device to hold where that differs, what --set does
// with it and the choices it takes).
// The values are read from the device first (the DTM connects if it has not); with `unread`, the
// names of the values no read brought. The reads are watched on `wire`, so that none of them is
// left under way when the listing ends.
std::vector<std::string> ListDtmParameters(IDtm* dtm, const std::string& tag, const std::string& userLevel,
                                           std::chrono::milliseconds timeout, std::shared_ptr<const ChannelGate> wire,
                                           std::vector<std::string>* unread = nullptr);
// The device methods the DTM's online control offers.
std::vector<std::string> OfferedMethods(IDtm* dtm, const std::string& tag);

}  // namespace frame
