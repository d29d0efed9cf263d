// The frame standing in for one of the DTM's own user-interface controls: it registers with the
// DTM through the DTM's private services and reaches the device's parameters the way a control
// does (values set from their text on the control's data set, applied under the frame's lock).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/FrameError.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtm.h"

struct IMethodInteraction;
struct IParameterAccess;

namespace frame {

// The DTM told its online control that the device on the channel is not one it serves; its own
// words for why are in the message it shows the user.
class DeviceNotConfirmed : public FrameError {
public:
    DeviceNotConfirmed() : FrameError("the DTM did not confirm its device") {}
};

class DtmControl {
public:
    // The offline control's data set: what a download writes to the device.
    static constexpr long kOfflineKind = 1;
    static constexpr long kOnlineKind = 2;

    // Registers under the control's program id, or under `registeredAs` when one is given; a
    // FrameError when the DTM has no such services or refuses the registration. The program id
    // names the control's layouts either way. The DTM sends a control's own notices (values read,
    // method pages) to the first control registered under its program id: a registration of the
    // frame's own that is not to take them from a control a person sees goes under a key of its
    // own, and hears only what the DTM tells every control.
    DtmControl(IDtm* dtm, const std::wstring& progId, const std::wstring& invokeId,
               const std::wstring& registeredAs = L"");
    ~DtmControl();  // unregisters
    DtmControl(const DtmControl&) = delete;
    DtmControl& operator=(const DtmControl&) = delete;

    // The DTM's words come in the language the frame told it (IDtm::SetLanguage); the frame's lines
    // speak English. In another language the device's words for an answer's code give way to
    // HART's own for a code whose meaning is the same for every command, or to none.
    void SetDtmLanguage(const std::string& language) { dtmSpeaksEnglish_ = language == "en"; }
    // From now on the writes the DTM ends are judged with the channel's record too: a write whose
    // command never went on the wire is Withheld, whatever the DTM made of the exchange, and a read
    // refused with a code no table of the DTM's defines is named by the record's answer.
    void Watch(std::shared_ptr<const ChannelGate> wire);

    // The value from its text on the data set of the kind; a FrameError with the DTM's own
    // words when it refuses the value.
    void SetValue(long kind, long parameterId, const std::wstring& value);
    // The changed offline values applied to the data set (the DTM takes the frame's lock and asks
    // it to save).
    void ApplyOffline();
    // The layout of every view of the control's navigation on the data set of the kind.
    std::vector<std::wstring> ViewLayouts(long kind);
    // The data of every view of the control's navigation on the data set of the kind.
    std::vector<std::wstring> ViewData(long kind);
    // The parameter's description (its ControlData element) on the data set of the kind.
    std::wstring Description(long kind, long parameterId);
    // A single read or write of the parameter's online value, carried out by the DTM's worker.
    // True once the DTM reports on the value (change notice 100 naming it: the value read or
    // written back, or marked invalid when the exchange failed); false when the DTM refused the
    // request or said nothing within the time-out. Whether the value is current shows in its
    // description. A read drops this control's reads still waiting, so the DTM reads the value
    // anew even where it has read it before.
    // With `timedOut`, whether the DTM took the read and said nothing within the time-out.
    bool ReadValue(long parameterId, std::chrono::milliseconds timeout, bool* timedOut = nullptr);
    // What became of a single write, as the DTM tells it when the write ends: the device's answer
    // to the command that writes the value, as the DTM received it.
    struct WriteAnswer {
        enum class Outcome {
            Taken,        // the device carried the write out (success, or a warning)
            Refused,      // the device refused the write: its code and words
            NotSent,      // the DTM did not send it: the device refused a read the write needed first
            Unconfirmed,  // the write ended without an answer the DTM took (a broken exchange): the
                          // device may hold it
            Withheld,     // its command never went on the wire (the channel's record): not sent
            Unanswered,   // the DTM did not end the write within the time-out
        };
        Outcome outcome = Outcome::Unanswered;
        long command = -1;  // the command that writes the value; -1: none known
        // Of the device's answer (to the write, or for NotSent to the refused read).
        long answeredCommand = -1;
        long code = 0;
        long type = 0;
        std::wstring words;  // the device's words for the code
        long status = -1;    // a communication status the DTM reported meanwhile; -1: none
        std::string stop;    // Withheld: why the channel passed nothing more; empty: it did not stop
        unsigned tries = 0;  // of the write's command on the wire, when the channel's record judged it
        // A line for the user: the device's code and words, or what the DTM said of the exchange.
        std::string Said() const;
        // The device's answer alone: "command N answered with response code C: words".
        std::string Answered() const;
    };
    // The time-out bounds the wait for each answer (a busy device is asked again as the DTM asks
    // it, each try within the time-out). With `giveUp`, a write not ended so is given up (giveUp
    // closes the channel's gate) and waited for once more: with nothing more reaching the device,
    // the DTM ends it within one answer.
    WriteAnswer Write(long parameterId, std::chrono::milliseconds timeout, const std::function<void()>& giveUp = {});
    // Whether the DTM reported on the write within the time-out.
    bool WriteValue(long parameterId, std::chrono::milliseconds timeout);
    // The online session opened as the online control opens it: the DTM connects and checks the
    // device unless it has confirmed it already. A check that failed before is asked for again,
    // as the control asks when it opens. How the DTM answered within the time-out.
    enum class DeviceCheck { Confirmed, Refused, Unanswered };
    DeviceCheck OpenOnline(std::chrono::milliseconds timeout);
    // The device method run to its end as this control's: the online session opened (the DTM
    // checks the device first), the method started, each page answered with OK. The pages' texts
    // in order and the text of its end; DeviceNotConfirmed when the DTM refuses the device, a
    // FrameError when it does not confirm it within the time-out (the method is not started either
    // way) or does not start the method. A run that neither shows a page nor ends within the
    // time-out, or still runs at the deadline, is cancelled and served on (its pages answered with
    // OK) until it ends, is silent for the time-out once more, or the time to abandon it comes. It
    // is returned with the pages it showed, and with its end when it came.
    struct MethodLimits {
        using Clock = std::chrono::steady_clock;
        std::chrono::milliseconds timeout;
        Clock::time_point deadline = Clock::time_point::max();  // cancelled then at the latest
        Clock::time_point abandon = Clock::time_point::max();   // no longer served then
        // How many busy answers the device has given so far; none: not known.
        std::function<unsigned()> busyAnswers;
        // Called at the deadline before the cancel: the job's time stops the job there.
        std::function<void()> outOfTime = {};
        // Called as the DTM takes the start: from then on the method may be running.
        std::function<void()> started = {};
    };
    struct MethodRun {
        std::vector<std::wstring> pages;
        std::wstring end;  // how the run ended, as the DTM's end notice says; empty: it did not end
        bool timedOut = false;  // cancelled after a silence of the time-out
        // Cancelled at the deadline, or (after a cut-off by the time-out) still served when it was
        // abandoned.
        bool outOfTime = false;
        unsigned busyAnswers = 0;  // the device's busy answers while the method was waited for, up to a cut-off
    };
    MethodRun RunMethod(const std::wstring& name, const MethodLimits& limits);
    // The method RunMethod left running served on until the DTM says it ended (its pages answered
    // with OK), however long that takes: no one takes the DTM offline under a running method. An
    // interrupt cancels it once more, is served through to its end and then raised. The text of its
    // end.
    std::wstring ServeToItsEnd();
    // Whether the DTM has said that the method RunMethod started ended.
    bool MethodEnded() const;
    // Looked at, from now on, each time the control waits for the DTM's notices and every quarter
    // of a second while it does (a method's long wait on the device sends the frame nothing);
    // none: nothing is.
    void WatchWaits(std::function<void()> look) { waitWatch_ = std::move(look); }
    // Whether the DTM took the start of RunMethod's method: one it never took is not waited for.
    bool MethodStarted() const { return started_; }
    MethodRun RunMethod(const std::wstring& name, std::chrono::milliseconds timeout)
    {
        return RunMethod(
            name, MethodLimits{
                      timeout, MethodLimits::Clock::time_point::max(), MethodLimits::Clock::time_point::max(), {}, {}});
    }
    // The values of the parameters brought from the device one by one, as the online control
    // asks for the values it shows: the online session opened (the DTM checks the device
    // first), then a single read asked for each id in turn. The DTM takes a read only when the
    // parameter's read command brings a value not read yet. The ids it took, once the control
    // has heard of each (its value came, or was marked not current); DeviceNotConfirmed when the
    // DTM refuses the device, a FrameError when an answer outlasts the time-out. With `heard`, every
    // parameter the DTM reported on meanwhile (the values the reads' commands brought).
    std::vector<long> ReadOnline(const std::vector<long>& ids, std::chrono::milliseconds timeout,
                                 std::set<long>* heard = nullptr);
    // The parameters the DTM reported on to this control (notice 100) since it registered, up to
    // its first notice `until` that follows the `count`th of its notices `after` (a transfer's end
    // after its start), which is waited for up to the time-out; none when it did not come. Up to
    // `passes` notices `until` with the text `passed` are passed over (a cancelled one's late end,
    // the end the DTM says at once when it is asked to cancel).
    std::optional<std::set<long>> ParametersNoticedUntil(long until, long after, std::size_t count,
                                                         const std::wstring& passed, std::size_t passes,
                                                         std::chrono::milliseconds timeout);

    // How many notices the DTM has sent this control so far; whether one of the id whose text
    // holds `part` came after the first `from` of them, waited for up to the time-out while
    // serving messages.
    std::size_t NoticeCount() const { return notices_->size(); }
    bool NoticeAfter(long id, const std::wstring& part, std::size_t from, std::chrono::milliseconds timeout);
    // Called with each notice's index as it arrives, on the frame's thread, inside the DTM's call:
    // what the DTM holds at that moment may be asked for there.
    void ObserveNotices(std::function<void(std::size_t index)> observer) { *observer_ = std::move(observer); }
    // The notice at the index: its id and text.
    const std::pair<long, std::wstring>& Notice(std::size_t index) const { return (*notices_)[index]; }

    // Every single write the DTM ended while this control was registered (its own or another
    // control's), in order: the parameter and the device's answer.
    std::vector<std::pair<long, WriteAnswer>> WritesEnded() const;
    // The device's first refusal (a response code of an error class) the DTM told this control of
    // since it registered, in the words of a write's answer; empty when there was none.
    std::string FirstRefusal() const;
    // The device's refusal (an error class) the DTM told this control of after a mark
    // (NoticeCount): "command N answered with response code C: words"; empty when there was none.
    std::string RefusalSince(std::size_t from) const;
    // Why a single read of the parameter that began at `readFrom` (notices) and `wireFrom` (the
    // watched record) brought no value, once its end is known: the DTM's word on the device's
    // refusal (from `from` on), else the record's answer. The DTM marks the value once more as it
    // gives the read up, after its word on the answer, so a code no table of the DTM's defines
    // (it gets no word) is named from the record as soon as the read has ended; a broken exchange
    // is said by its communication status. A busy device is asked again as the DTM asks it: the
    // read is waited for to its last try, each answer within the time-out, and named by the DTM's
    // word on busy. Empty when neither names a refusal within the time-out.
    std::string AwaitReadRefusal(long parameterId, std::size_t from, std::size_t readFrom, std::size_t wireFrom,
                                 std::chrono::milliseconds timeout);
    // Where the watched record stands now (0 without one).
    std::size_t WireMark() const { return marks_->wire ? marks_->wire->Mark() : 0; }
    // What went on the wire since the watch began.
    std::vector<ChannelGate::Transaction> WireSinceWatch() const;

private:
    // Whether the watched record's last try since the mark is still on the wire, or was answered
    // busy: the DTM asks again.
    bool AskedAgain(std::size_t wireFrom) const;
    // Until the exchange a read asked after the mark has ended, within the time-out.
    void AwaitOwnExchange(std::size_t wireFrom, std::chrono::milliseconds timeout);
    std::wstring Navigation(long kind);
    // The online session opened; whether the DTM checks the device for it and answers with its
    // notice (it does unless it has confirmed the device already).
    bool OpenSession();
    // The values the reads' commands brought that were not heard of when the last read was
    // answered, each made sure of: added to `heard`.
    void HearStragglers(const std::vector<long>& ids, const std::vector<long>& taken, std::size_t from,
                        std::chrono::milliseconds timeout, std::set<long>& heard);

    IDtm* dtm_;
    std::wstring progId_;
    std::wstring invokeId_;
    ComPtr<IUnknown> control_;
    ComPtr<IParameterAccess> access_;
    // The notices the DTM sent the control, in arrival order (the frame thread's only), and the
    // watched record with where it stood as each came.
    std::shared_ptr<std::vector<std::pair<long, std::wstring>>> notices_;
    struct Marks {
        std::shared_ptr<const ChannelGate> wire;
        std::vector<std::size_t> atNotice;
        std::vector<bool> stoppedAtNotice;
    };
    std::shared_ptr<Marks> marks_;
    std::size_t wireFrom_ = 0;  // the record's mark when the watch began
    bool dtmSpeaksEnglish_ = true;
    std::shared_ptr<std::function<void(std::size_t)>> observer_;
    // The first notice after `from` with the id among the ids, serving messages up to the
    // time-out; its index, or -1.
    long WaitForNotice(std::initializer_list<long> ids, std::size_t from, std::chrono::milliseconds timeout);
    // The write that ended with the notice at `end`, judged by the answers from `from` on; one the
    // DTM ended without an answer it took is judged by `during`, the record's transactions that
    // may be its own (none without a watched record).
    WriteAnswer Judge(std::size_t from, std::size_t end, const std::vector<ChannelGate::Transaction>& during) const;
    // A write the DTM ended without an answer it took, judged by the record's tries of its
    // command among `during`: never sent, on the wire without an answer, or answered.
    // `stoppedAtEnd`: the channel was stopped when the write's end notice came.
    void JudgeByTheWire(WriteAnswer& answer, const std::vector<ChannelGate::Transaction>& during,
                        bool stoppedAtEnd) const;
    // The record's transactions from `wireFrom` up to the notice at `end`.
    std::vector<ChannelGate::Transaction> WireUntil(std::size_t wireFrom, std::size_t end) const;
    // The single read or write queued and its notice 100 awaited.
    bool AccessValue(long parameterId, bool write, std::chrono::milliseconds timeout, bool* timedOut = nullptr);
    // The method started once the online session has confirmed the device; `taken` is called as
    // the DTM takes the start.
    void StartMethod(IMethodInteraction& methods, const std::wstring& name, std::chrono::milliseconds timeout,
                     const std::function<void()>& taken);
    // The running method's pages answered until its end notice; its text.
    std::wstring ServePages();
    void CancelMethod();
    // The method RunMethod started, and the first notice not looked at yet.
    ComPtr<IMethodInteraction> method_;
    std::size_t methodFrom_ = 0;
    bool started_ = false;  // the DTM took method_'s start
    std::function<void()> waitWatch_;  // WatchWaits's
};

// A method's page answered with OK alone: the frame gives no value of its own, and a value the page
// offers may be one the DTM never read from the device.
inline constexpr wchar_t kMethodPageOk[] = L"<MethodPage><Response clicked='ok'></Response></MethodPage>";
// The same with the page's Cancel.
inline constexpr wchar_t kMethodPageCancel[] = L"<MethodPage><Response clicked='cancel'></Response></MethodPage>";

// Why the frame cut a method off, and how it ended after that, for the job's lines: the silence
// of --timeout (with the device's busy answers as its reason where it gave any), or the end of the
// job's time (--job-timeout).
std::string MethodCutOff(const std::string& name, const DtmControl::MethodRun& run, std::chrono::milliseconds timeout,
                         std::chrono::milliseconds jobTimeout);

// Whether the DTM answers its controls' private interfaces.
bool OffersControlAccess(IDtm* dtm);

}  // namespace frame
