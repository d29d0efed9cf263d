#include "frame/DtmControl.h"

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/interfaces/NotificationIds.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "frame/Text.h"
#include "hart/ResponseClass.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"

namespace frame {

namespace {

// The registered control's face to the DTM: it takes every notice and has nothing to draw.
class ControlStandIn : public ComObject<ControlStandIn, IDtmActiveXControl, IUpdateUI> {
public:
    using Notices = std::vector<std::pair<long, std::wstring>>;
    // Called after each notice is stored, with its index.
    using Noticed = std::function<void(std::size_t)>;
    ControlStandIn(std::shared_ptr<Notices> notices, Noticed noticed)
        : notices_(std::move(notices)), noticed_(std::move(noticed))
    {
    }
    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL* result) override
    {
        if (!result) return E_POINTER;
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        if (!result) return E_POINTER;
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override
    {
        notices_->emplace_back(id, data.vt == VT_BSTR && data.bstrVal ? std::wstring(data.bstrVal) : std::wstring());
        noticed_(notices_->size() - 1);
        return S_OK;
    }

private:
    std::shared_ptr<Notices> notices_;
    Noticed noticed_;
};

// The parameter a parameter notice is about; none for another notice, or for a text that names
// no parameter (no read of ours).
std::optional<long> ParameterNoticed(long id, const std::wstring& text)
{
    if (id != NotificationId::ParameterNotice) return std::nullopt;
    try {
        return std::stol(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::wstring Taken(BSTR text)
{
    std::wstring value = text ? std::wstring(text) : std::wstring();
    SysFreeString(text);
    return value;
}

}  // namespace

bool OffersControlAccess(IDtm* dtm)
{
    ComPtr<IDTMBaseServices> services;
    ComPtr<IParameterAccess> access;
    return dtm && SUCCEEDED(dtm->QueryInterface(IDTMBaseServices::iid, reinterpret_cast<void**>(&services))) &&
           SUCCEEDED(dtm->QueryInterface(IParameterAccess::iid, reinterpret_cast<void**>(&access)));
}

DtmControl::DtmControl(IDtm* dtm, const std::wstring& progId, const std::wstring& invokeId,
                       const std::wstring& registeredAs)
    : dtm_(dtm), progId_(progId), invokeId_(invokeId)
{
    ComPtr<IDTMBaseServices> services;
    if (!dtm || FAILED(dtm->QueryInterface(IDTMBaseServices::iid, reinterpret_cast<void**>(&services))) ||
        FAILED(dtm->QueryInterface(IParameterAccess::iid, reinterpret_cast<void**>(&access_))))
        throw FrameError("the DTM offers its controls no parameter access");
    ComPtr<IDtmActiveXControl> control;
    notices_ = std::make_shared<std::vector<std::pair<long, std::wstring>>>();
    marks_ = std::make_shared<Marks>();
    observer_ = std::make_shared<std::function<void(std::size_t)>>();
    // Each notice is stamped with where the watched record stood when it came: the transactions
    // of a write are those before its end notice.
    const auto noticed = [marks = marks_, observer = observer_](std::size_t index) {
        marks->atNotice.push_back(marks->wire ? marks->wire->Mark() : 0);
        marks->stoppedAtNotice.push_back(marks->wire && marks->wire->Stopped());
        if (*observer) (*observer)(index);
    };
    ThrowIfFailed(ControlStandIn::CreateInstance(&control, notices_, noticed), "cannot create the frame's control");
    VARIANT_BOOL registered = VARIANT_FALSE;
    const std::wstring key = registeredAs.empty() ? progId : registeredAs;
    const HRESULT hr = services->RegisterActiveXControl(_bstr_t(key).GetBSTR(), _bstr_t(invokeId).GetBSTR(),
                                                        control.get(), VARIANT_FALSE, &registered);
    if (FAILED(hr) || registered != VARIANT_TRUE)
        throw FrameError("the DTM does not register the frame as its control " + WideToUtf8(key));
    control_ = ComPtr<IUnknown>(control.get());
}

DtmControl::~DtmControl()
{
    ComPtr<IDTMBaseServices> services;
    if (SUCCEEDED(dtm_->QueryInterface(IDTMBaseServices::iid, reinterpret_cast<void**>(&services)))) {
        VARIANT_BOOL done = VARIANT_FALSE;
        services->UnregisterActiveXControl(_bstr_t(invokeId_).GetBSTR(), VARIANT_FALSE, &done);
    }
}

void DtmControl::Watch(std::shared_ptr<const ChannelGate> wire)
{
    marks_->wire = std::move(wire);
    wireFrom_ = WireMark();
}

std::vector<ChannelGate::Transaction> DtmControl::WireSinceWatch() const
{
    return marks_->wire ? marks_->wire->Since(wireFrom_) : std::vector<ChannelGate::Transaction>();
}

void DtmControl::SetValue(long kind, long parameterId, const std::wstring& value)
{
    BSTR error = nullptr;
    const HRESULT hr = access_->SetEngineeringValue(kind, parameterId, _bstr_t(value).GetBSTR(), &error);
    const std::wstring refusal = Taken(error);
    if (FAILED(hr)) throw FrameError("the DTM refuses to set parameter " + std::to_string(parameterId));
    if (!refusal.empty()) throw FrameError(WideToUtf8(refusal));
}

void DtmControl::ApplyOffline()
{
    // The DTM answers FALSE for an apply: the control's session goes on; the apply itself shows
    // in the lock it takes and the save request the frame carries out.
    constexpr LONG kApply = 2;
    VARIANT_BOOL answer = VARIANT_FALSE;
    ThrowIfFailed(access_->ManageEditSession(kOfflineKind, kApply, _bstr_t(L"").GetBSTR(), &answer),
                  "the DTM does not apply the changed values");
}

namespace {
// The ids of the views a navigation places, each once, in order.
std::vector<long> ViewIds(const std::wstring& navigation)
{
    std::vector<long> ids;
    const std::wregex viewIds(L"[vV]iewId=[\"']([0-9]{1,9})[\"']");
    for (std::wsregex_iterator view(navigation.begin(), navigation.end(), viewIds), end; view != end; ++view) {
        const long id = std::stol((*view)[1].str());
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}
}  // namespace

std::wstring DtmControl::Navigation(long kind)
{
    BSTR layout = nullptr;
    ThrowIfFailed(access_->GetLayoutDescription(_bstr_t(progId_).GetBSTR(), kind, &layout),
                  "the DTM gives no navigation of its control");
    return Taken(layout);
}

std::vector<std::wstring> DtmControl::ViewLayouts(long kind)
{
    std::vector<std::wstring> layouts;
    for (const long id : ViewIds(Navigation(kind))) {
        BSTR layout = nullptr;
        ThrowIfFailed(access_->GetControlLayoutDescription(_bstr_t(progId_).GetBSTR(), kind, id, &layout),
                      "the DTM gives no layout of view " + std::to_string(id));
        layouts.push_back(Taken(layout));
    }
    return layouts;
}

std::vector<std::wstring> DtmControl::ViewData(long kind)
{
    // Views are named by their ids wherever the navigation places them; each is asked for once.
    std::vector<std::wstring> views;
    for (const long id : ViewIds(Navigation(kind))) {
        BSTR data = nullptr;
        ThrowIfFailed(access_->GetViewDataEx(_bstr_t(progId_).GetBSTR(), kind, id, &data),
                      "the DTM gives no data of view " + std::to_string(id));
        views.push_back(Taken(data));
    }
    return views;
}

std::wstring DtmControl::Description(long kind, long parameterId)
{
    LONG type = 0;
    BSTR text = nullptr;
    ThrowIfFailed(access_->GetParameterDescription(kind, parameterId, &type, &text),
                  "the DTM gives no description of parameter " + std::to_string(parameterId));
    return Taken(text);
}

bool DtmControl::ReadValue(long parameterId, std::chrono::milliseconds timeout, bool* timedOut)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    ThrowIfFailed(access_->CancelParameterReads(_bstr_t(invokeId_).GetBSTR(), VARIANT_FALSE, &done),
                  "the DTM does not cancel the control's reads");
    return AccessValue(parameterId, false, timeout, timedOut);
}

bool DtmControl::WriteValue(long parameterId, std::chrono::milliseconds timeout)
{
    return Write(parameterId, timeout).outcome != WriteAnswer::Outcome::Unanswered;
}

namespace {
long NumberOf(const std::wstring& element, const wchar_t* attribute)
{
    try {
        const std::wstring text = DescriptionValue(element, attribute);
        return text.empty() ? -1 : std::stol(text);
    } catch (const std::exception&) {
        return -1;
    }
}

// The HART classes in which the device did not carry a command out (data entry, mode, process and
// other errors).
bool IsErrorClass(long type) { return type >= 3 && type <= 6; }
}  // namespace

std::string DtmControl::WriteAnswer::Answered() const
{
    return "command " + std::to_string(answeredCommand) + " answered with response code " + std::to_string(code) +
           (words.empty() ? "" : ": " + PrintableText(words)) +
           (tries > 1 ? ", each of its " + std::to_string(tries) + " tries" : "");
}

std::string DtmControl::WriteAnswer::Said() const
{
    const std::string answer = Answered();
    switch (outcome) {
    case Outcome::Taken:
        return code == 0 ? "the device confirmed it" : "the device took it with a warning (" + answer + ")";
    case Outcome::Refused: return "the device refused it (" + answer + ")";
    case Outcome::NotSent: return "the DTM did not send it: the device refused its read first (" + answer + ")";
    case Outcome::Unconfirmed:
        return status >= 0 ? "the exchange broke down (communication status " + std::to_string(status) + ")"
                           : "the DTM reported the write failed";
    case Outcome::Withheld: return "its command never reached the device" + (stop.empty() ? "" : ": " + stop);
    case Outcome::Unanswered: break;
    }
    return "the DTM did not end the write within the time-out";
}

namespace {
// A try that had no answer, as the account says it.
std::string BrokenExchange(const ChannelGate::Transaction& unanswered)
{
    return "the exchange broke down (command " + std::to_string(unanswered.command) + " had no answer)";
}

// The last try in the record without an answer (a read the write needed first, say), as the
// account says it; empty: every try had one.
std::string UnansweredTry(const std::vector<ChannelGate::Transaction>& during)
{
    const auto unanswered = std::find_if(during.rbegin(), during.rend(), [](const ChannelGate::Transaction& t) {
        return t.came != ChannelGate::Came::Answer;
    });
    return unanswered == during.rend() ? "" : BrokenExchange(*unanswered);
}

// The device's words for the code a notice of an answer names, in the frame's language.
std::wstring AnswerWords(const std::wstring& notice, bool dtmSpeaksEnglish)
{
    if (dtmSpeaksEnglish) return DescriptionValue(notice, L"responseCodeDescription");
    const char* words = quillon::hart::SingleMeaningWords(static_cast<std::uint8_t>(NumberOf(notice, L"responseCode")));
    return words ? Utf8ToWide(words) : L"";
}

// The first refusal among the notices from `from` on, as a refused write's answer.
std::optional<DtmControl::WriteAnswer> RefusalAmong(const std::vector<std::pair<long, std::wstring>>& notices,
                                                    std::size_t from, bool dtmSpeaksEnglish)
{
    for (std::size_t i = from; i < notices.size(); ++i) {
        const auto& [id, text] = notices[i];
        if (id != NotificationId::ResponseCodeInformation || !IsErrorClass(NumberOf(text, L"responseCodeType")))
            continue;
        DtmControl::WriteAnswer answer;
        answer.outcome = DtmControl::WriteAnswer::Outcome::Refused;
        answer.answeredCommand = NumberOf(text, L"commandNumber");
        answer.code = NumberOf(text, L"responseCode");
        answer.words = AnswerWords(text, dtmSpeaksEnglish);
        return answer;
    }
    return std::nullopt;
}

void JudgeUndefinedCode(const std::wstring& ended, DtmControl::WriteAnswer& answer)
{
    // The DTM names an answer no table defines only at the write's end, with its own judgment of
    // it; a code it took as carried out leaves the write as unconfirmed as it was.
    if (DescriptionValue(ended, L"undefinedCodeCarriedOut") != L"0") return;
    answer.answeredCommand = NumberOf(ended, L"undefinedCodeCommand");
    answer.code = NumberOf(ended, L"undefinedCode");
    answer.words = L"Response code the command does not define";
    answer.outcome = answer.answeredCommand == answer.command ? DtmControl::WriteAnswer::Outcome::Refused
                                                              : DtmControl::WriteAnswer::Outcome::NotSent;
}
}  // namespace

std::string DtmControl::FirstRefusal() const
{
    const std::optional<WriteAnswer> answer = RefusalAmong(*notices_, 0, dtmSpeaksEnglish_);
    return answer ? answer->Said() : "";
}

std::string DtmControl::RefusalSince(std::size_t from) const
{
    const std::optional<WriteAnswer> answer = RefusalAmong(*notices_, from, dtmSpeaksEnglish_);
    return answer ? answer->Answered() : "";
}

std::string DtmControl::AwaitReadRefusal(long parameterId, std::size_t from, std::size_t readFrom, std::size_t wireFrom,
                                         std::chrono::milliseconds timeout)
{
    const std::wstring id = std::to_wstring(parameterId);
    std::string said;
    bool ended = false;
    std::size_t answers = WireMark();
    const auto endedOrAnswered = [&] {
        said = RefusalSince(from);
        for (std::size_t i = from; said.empty() && i < notices_->size(); ++i)
            if ((*notices_)[i].first == NotificationId::CommunicationStatus)
                said = "the exchange broke down (communication status " + WideToUtf8((*notices_)[i].second) + ")";
        // The DTM marks the value with each answer that brings none, and once more as it gives the
        // read up, after its word on the last answer. A busy answer is asked again: the read has
        // not ended while the last answer on the wire is busy, or a try is still on the wire (the
        // DTM gives its word on busy once it stops asking).
        std::size_t marked = 0;
        for (std::size_t i = readFrom; i < notices_->size(); ++i)
            if ((*notices_)[i].first == NotificationId::ParameterNotice && (*notices_)[i].second == id) ++marked;
        ended = marked >= 2 && !AskedAgain(wireFrom);
        return !said.empty() || ended || WireMark() != answers;
    };
    // Each answer within the time-out: a read the DTM asks again takes as long as its tries.
    while (PumpUntil(endedOrAnswered, timeout) && said.empty() && !ended) answers = WireMark();
    if (!said.empty() || !ended || !marks_->wire) return said;
    // No word of the DTM's: the record names the answer that failed the read.
    const std::vector<ChannelGate::Transaction> during = marks_->wire->Since(wireFrom);
    const auto failed = std::find_if(during.rbegin(), during.rend(),
                                     [](const ChannelGate::Transaction& t) { return !t.CarriedOut(); });
    if (failed == during.rend()) return "";
    if (failed->came != ChannelGate::Came::Answer) return BrokenExchange(*failed);
    return UndefinedAnswerText(*failed);
}

bool DtmControl::AskedAgain(std::size_t wireFrom) const
{
    if (!marks_->wire) return false;
    const std::vector<ChannelGate::Transaction> during = marks_->wire->Since(wireFrom);
    if (during.empty()) return false;
    const ChannelGate::Transaction& last = during.back();
    // A try still on the wire is the read's too.
    return last.came == ChannelGate::Came::Nothing ||
           (last.came == ChannelGate::Came::Answer && last.code == quillon::hart::kBusy);
}

DtmControl::WriteAnswer DtmControl::Write(long parameterId, std::chrono::milliseconds timeout,
                                          const std::function<void()>& giveUp)
{
    const std::size_t from = notices_->size();
    const std::size_t wireFrom = WireMark();
    WriteAnswer answer;
    VARIANT_BOOL queued = VARIANT_FALSE;
    ThrowIfFailed(
        access_->RequestParameterWrite(kOnlineKind, _bstr_t(invokeId_).GetBSTR(), parameterId, VARIANT_FALSE, &queued),
        "the DTM does not take the request for parameter " + std::to_string(parameterId));
    if (queued != VARIANT_TRUE) return answer;
    // The DTM ends every write with its notice; the device's answers to the commands the write
    // sent came before it, in order.
    std::size_t end = 0;
    const auto ended = [&] {
        for (std::size_t i = from; i < notices_->size(); ++i)
            if ((*notices_)[i].first == NotificationId::WriteEnded &&
                NumberOf((*notices_)[i].second, L"parameterId") == parameterId) {
                end = i;
                return true;
            }
        return false;
    };
    // Each answer within the time-out, as a read's: a busy device the DTM asks again takes as long
    // as its tries, and a write is given up only when the device or the DTM falls silent.
    const auto endedInTime = [&] {
        bool done = false;
        std::size_t mark = WireMark();
        const auto endedOrAnswered = [&] {
            done = ended();
            return done || WireMark() != mark;
        };
        while (PumpUntil(endedOrAnswered, timeout) && !done) mark = WireMark();
        return done;
    };
    if (!endedInTime()) {
        if (!giveUp) return answer;
        giveUp();
        if (!PumpUntil(ended, timeout)) return answer;
    }
    return Judge(from, end, WireUntil(wireFrom, end));
}

std::vector<ChannelGate::Transaction> DtmControl::WireUntil(std::size_t wireFrom, std::size_t end) const
{
    if (!marks_->wire) return {};
    std::vector<ChannelGate::Transaction> during = marks_->wire->Since(wireFrom);
    const std::size_t wireTo = marks_->atNotice[end];
    during.resize(std::min(during.size(), wireTo > wireFrom ? wireTo - wireFrom : 0));
    return during;
}

DtmControl::WriteAnswer DtmControl::Judge(std::size_t from, std::size_t end,
                                          const std::vector<ChannelGate::Transaction>& during) const
{
    WriteAnswer answer;
    answer.command = NumberOf((*notices_)[end].second, L"commandNumber");
    answer.outcome = WriteAnswer::Outcome::Unconfirmed;
    bool written = false;
    for (std::size_t i = from; i < end; ++i) {
        const auto& [id, text] = (*notices_)[i];
        if (id == NotificationId::CommunicationStatus) answer.status = std::stol(text.empty() ? L"0" : text);
        if (id != NotificationId::ResponseCodeInformation) continue;
        const long command = NumberOf(text, L"commandNumber");
        const long type = NumberOf(text, L"responseCodeType");
        // The last answer to the write's command is the device's word on it (a busy device is
        // asked again); a refused command before it kept the write from being sent.
        if (command != answer.command && (written || !IsErrorClass(type))) continue;
        written = command == answer.command;
        answer.answeredCommand = command;
        answer.code = NumberOf(text, L"responseCode");
        answer.type = type;
        answer.words = AnswerWords(text, dtmSpeaksEnglish_);
        answer.outcome = !written             ? WriteAnswer::Outcome::NotSent
                         : IsErrorClass(type) ? WriteAnswer::Outcome::Refused
                                              : WriteAnswer::Outcome::Taken;
    }
    if (answer.outcome == WriteAnswer::Outcome::Unconfirmed) JudgeUndefinedCode((*notices_)[end].second, answer);
    // Without the device's answer the DTM cannot tell a write that went on the wire from one that
    // never did; the record can.
    if (answer.outcome == WriteAnswer::Outcome::Unconfirmed && marks_->wire && answer.command >= 0)
        JudgeByTheWire(answer, during, marks_->stoppedAtNotice[end]);
    return answer;
}

void DtmControl::JudgeByTheWire(WriteAnswer& answer, const std::vector<ChannelGate::Transaction>& during,
                                bool stoppedAtEnd) const
{
    const WireVerdict verdict = WriteOnTheWire(during, static_cast<unsigned>(answer.command));
    switch (verdict.kind) {
    case WireVerdict::Kind::NotSent: {
        // A try of the write's without an answer (a read it needed first) went on the wire before
        // any stop, and is the reason; else the stop, where it came before the write ended: a
        // channel stopped later (the window closed after it) had nothing to do with it.
        answer.outcome = WriteAnswer::Outcome::Withheld;
        answer.stop = UnansweredTry(during);
        const ChannelGate::Standing stop = marks_->wire->AtStop();
        if (answer.stop.empty() && stop.stopped && stoppedAtEnd)
            answer.stop = "the frame had stopped the channel (" + stop.why + ")";
        return;
    }
    case WireVerdict::Kind::Unanswered: return;  // a try may have been carried out: it may hold
    case WireVerdict::Kind::Answered: break;
    }
    // The device answered every try, and the DTM said nothing of the answers (a busy device asked
    // again until the channel stopped ends the write without a word on any of them): the last
    // answer decides, by HART's class of its code.
    answer.answeredCommand = static_cast<long>(verdict.last.command);
    answer.code = verdict.last.code;
    answer.tries = verdict.tries;
    answer.outcome = verdict.last.CarriedOut() ? WriteAnswer::Outcome::Taken : WriteAnswer::Outcome::Refused;
}

namespace {
// How many answers to the command the DTM named among the notices from `from` up to `end`.
std::size_t AnswersNamed(const std::vector<std::pair<long, std::wstring>>& notices, std::size_t from, std::size_t end,
                         long command)
{
    return static_cast<std::size_t>(std::count_if(notices.begin() + static_cast<std::ptrdiff_t>(from),
                                                  notices.begin() + static_cast<std::ptrdiff_t>(end),
                                                  [&](const auto& notice) {
                                                      return notice.first == NotificationId::ResponseCodeInformation &&
                                                             NumberOf(notice.second, L"commandNumber") == command;
                                                  }));
}
}  // namespace

std::vector<std::pair<long, DtmControl::WriteAnswer>> DtmControl::WritesEnded() const
{
    // The worker ends one write before it starts the next: what came between two ends is the
    // later write's. On the wire the next write may have begun before the end notice came, so a
    // write's tries are those of its command up to its end notice that no earlier write took: one
    // the DTM judged by the device's answers took as many answered tries as it names answers, one
    // it could not judge every try of its command up to its end. A write the closed gate turned
    // away finds none, whatever an earlier write of its command sent.
    const std::vector<ChannelGate::Transaction> wire = WireSinceWatch();
    std::map<long, std::size_t> taken;  // per command: where in the record its untaken tries begin
    std::vector<std::pair<long, WriteAnswer>> writes;
    std::size_t from = 0;
    for (std::size_t i = 0; i < notices_->size(); ++i) {
        if ((*notices_)[i].first != NotificationId::WriteEnded) continue;
        const long command = NumberOf((*notices_)[i].second, L"commandNumber");
        std::size_t& next = taken[command];
        const std::size_t upTo =
            std::clamp(marks_->atNotice[i] > wireFrom_ ? marks_->atNotice[i] - wireFrom_ : 0, next, wire.size());
        const std::vector<ChannelGate::Transaction> during(wire.begin() + static_cast<std::ptrdiff_t>(next),
                                                           wire.begin() + static_cast<std::ptrdiff_t>(upTo));
        const WriteAnswer answer = Judge(from, i, during);
        if (answer.tries > 0 || answer.outcome == WriteAnswer::Outcome::Unconfirmed ||
            answer.outcome == WriteAnswer::Outcome::Withheld) {
            next = upTo;
        } else {
            // An answer no table defines is named only by the end notice.
            std::size_t named =
                AnswersNamed(*notices_, from, i, command) +
                (command >= 0 && NumberOf((*notices_)[i].second, L"undefinedCodeCommand") == command ? 1 : 0);
            for (; named > 0 && next < upTo; ++next)
                if (wire[next].command == static_cast<unsigned>(command) &&
                    wire[next].came == ChannelGate::Came::Answer)
                    --named;
        }
        writes.emplace_back(NumberOf((*notices_)[i].second, L"parameterId"), answer);
        from = i + 1;
    }
    return writes;
}

bool DtmControl::AccessValue(long parameterId, bool write, std::chrono::milliseconds timeout, bool* timedOut)
{
    if (timedOut) *timedOut = false;
    const std::size_t from = notices_->size();
    VARIANT_BOOL queued = VARIANT_FALSE;
    const _bstr_t key(invokeId_);
    ThrowIfFailed(write
                      ? access_->RequestParameterWrite(kOnlineKind, key.GetBSTR(), parameterId, VARIANT_FALSE, &queued)
                      : access_->RequestParameterRead(kOnlineKind, key.GetBSTR(), parameterId, VARIANT_FALSE, &queued),
                  "the DTM does not take the request for parameter " + std::to_string(parameterId));
    if (queued != VARIANT_TRUE) return false;
    const std::wstring id = std::to_wstring(parameterId);
    const auto reported = [&] {
        for (std::size_t i = from; i < notices_->size(); ++i)
            if ((*notices_)[i].first == NotificationId::ParameterNotice && (*notices_)[i].second == id) return true;
        return false;
    };
    const bool heard = PumpUntil(reported, timeout);
    if (timedOut) *timedOut = !heard;
    return heard;
}

bool DtmControl::NoticeAfter(long id, const std::wstring& part, std::size_t from, std::chrono::milliseconds timeout)
{
    return PumpUntil(
        [&] {
            for (; from < notices_->size(); ++from)
                if ((*notices_)[from].first == id && (*notices_)[from].second.find(part) != std::wstring::npos)
                    return true;
            return false;
        },
        timeout);
}

long DtmControl::WaitForNotice(std::initializer_list<long> ids, std::size_t from, std::chrono::milliseconds timeout)
{
    long found = -1;
    const auto arrived = [&] {
        for (std::size_t i = from; i < notices_->size(); ++i)
            if (std::find(ids.begin(), ids.end(), (*notices_)[i].first) != ids.end()) {
                found = static_cast<long>(i);
                return true;
            }
        return false;
    };
    if (!waitWatch_) {
        PumpUntil(arrived, timeout);
        return found;
    }
    // What the watch looks at (the channel's record) sends the thread no message: it is looked at
    // between slices of the wait.
    constexpr std::chrono::milliseconds kSlice{250};
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        waitWatch_();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (PumpUntil(arrived, std::clamp(left, std::chrono::milliseconds::zero(), kSlice)) || left <= kSlice) break;
    }
    return found;
}

void DtmControl::StartMethod(IMethodInteraction& methods, const std::wstring& name, std::chrono::milliseconds timeout,
                             const std::function<void()>& taken)
{
    // The DTM queues a start behind the session's check of the device and would run the method
    // whatever the check found: the control starts nothing before the device is confirmed.
    switch (OpenOnline(timeout)) {
    case DeviceCheck::Confirmed: break;
    case DeviceCheck::Refused: throw DeviceNotConfirmed();
    case DeviceCheck::Unanswered:
        throw FrameError("the DTM did not confirm its device within the time-out of " +
                         std::to_string(timeout.count()) + " ms: no method was started");
    }
    // The DTM says nothing when its data set is ready, so the start is tried again between
    // messages until the time-out.
    // An interrupt ends the waits between the tries, never a try the DTM took: a method it took
    // is known started whatever comes after.
    const auto start = [&] {
        VARIANT_BOOL yes = VARIANT_FALSE;
        started_ = SUCCEEDED(methods.StartMethod(_bstr_t(progId_).GetBSTR(), _bstr_t(name).GetBSTR(), &yes)) &&
                   yes == VARIANT_TRUE;
        if (started_ && taken) taken();
        return started_;
    };
    constexpr std::chrono::milliseconds kRetry{50};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!PumpUntil(start, kRetry) && std::chrono::steady_clock::now() < deadline) {
    }
    if (!started_) throw FrameError("the DTM does not start the method");
}

namespace {

// A method's page answered with OK.
void AnswerOk(IMethodInteraction& methods)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    ThrowIfFailed(methods.SendMethodResponse(_bstr_t(kMethodPageOk).GetBSTR(), &done),
                  "the DTM does not take the answer");
}

}  // namespace

DtmControl::MethodRun DtmControl::RunMethod(const std::wstring& name, const MethodLimits& limits)
{
    using Clock = std::chrono::steady_clock;
    method_ = nullptr;
    started_ = false;
    if (FAILED(dtm_->QueryInterface(IMethodInteraction::iid, reinterpret_cast<void**>(&method_))))
        throw FrameError("the DTM runs no device methods for its controls");
    IMethodInteraction& methods = *method_;
    const auto busyAnswers = [&] { return limits.busyAnswers ? limits.busyAnswers() : 0u; };
    const unsigned busyBefore = busyAnswers();
    // The first page may come while the start is still being served.
    std::size_t& from = methodFrom_;
    from = notices_->size();
    StartMethod(methods, name, limits.timeout, limits.started);
    MethodRun run;
    const auto cancelled = [&] { return run.timedOut || run.outOfTime; };
    try {
        for (;;) {
            // The job's time nearly out: the method is cancelled, so that it ends its step on the
            // device and the DTM can let go of it.
            if (!cancelled() && Clock::now() >= limits.deadline) {
                if (limits.outOfTime) limits.outOfTime();
                CancelMethod();
                run.outOfTime = true;
            }
            if (Clock::now() >= limits.abandon) {
                run.outOfTime = true;
                return run;
            }
            const auto until = cancelled() ? limits.abandon : limits.deadline;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            const auto wait = std::max(std::chrono::milliseconds::zero(), std::min(limits.timeout, left));
            const long next = WaitForNotice({NotificationId::MethodPage, NotificationId::MethodEnded}, from, wait);
            if (next < 0) {
                // A wait the job's time cut short is no silence of the time-out, even when it ended a
                // moment before that time.
                if (wait < limits.timeout || Clock::now() >= until) continue;
                // Cancelled and still silent: the frame stops serving it.
                if (cancelled()) return run;
                // A cancelled method still ends its step on the device and may show the pages of its
                // abort path: it is served on to its end, each step within the time-out, so that no
                // one takes the DTM offline under a running method.
                run.busyAnswers = busyAnswers() - busyBefore;
                CancelMethod();
                run.timedOut = true;
                continue;
            }
            if ((*notices_)[next].first == NotificationId::MethodEnded) {
                run.end = (*notices_)[next].second;
                return run;
            }
            run.pages.push_back((*notices_)[next].second);
            AnswerOk(methods);
            from = static_cast<std::size_t>(next) + 1;
        }
    } catch (const JobInterrupted&) {
        // The channel passes nothing more to the device but the method's abort, so the cancelled
        // method goes through its abort path at once. It is served to its end: a job that let go of
        // the DTM, or a process that ended, under a running method would pull the DTM's data from
        // under its worker.
        const UninterruptedWaits ending;
        CancelMethod();
        for (;;) {
            const long next =
                WaitForNotice({NotificationId::MethodPage, NotificationId::MethodEnded}, from, limits.timeout);
            if (next < 0 || (*notices_)[next].first == NotificationId::MethodEnded) break;
            AnswerOk(methods);
            from = static_cast<std::size_t>(next) + 1;
        }
        throw;
    }
}

void DtmControl::CancelMethod()
{
    VARIANT_BOOL done = VARIANT_FALSE;
    if (method_) method_->CancelMethod(_bstr_t(L"").GetBSTR(), &done);
}

bool DtmControl::MethodEnded() const
{
    for (std::size_t i = methodFrom_; i < notices_->size(); ++i)
        if ((*notices_)[i].first == NotificationId::MethodEnded) return true;
    return false;
}

std::wstring DtmControl::ServePages()
{
    // Waited for in rounds: how long the method's abort takes is the device's and the DTM's.
    constexpr std::chrono::seconds kRound{1};
    for (;;) {
        const long next = WaitForNotice({NotificationId::MethodPage, NotificationId::MethodEnded}, methodFrom_, kRound);
        if (next < 0) continue;
        if ((*notices_)[next].first == NotificationId::MethodEnded) return (*notices_)[next].second;
        AnswerOk(*method_);
        methodFrom_ = static_cast<std::size_t>(next) + 1;
    }
}

std::wstring DtmControl::ServeToItsEnd()
{
    // A method the DTM never took has no end to wait for.
    if (!method_ || !started_) return L"";
    try {
        return ServePages();
    } catch (const JobInterrupted&) {
        const UninterruptedWaits ending;
        CancelMethod();
        ServePages();
        throw;
    }
}

std::string MethodCutOff(const std::string& name, const DtmControl::MethodRun& run, std::chrono::milliseconds timeout,
                         std::chrono::milliseconds jobTimeout)
{
    const std::string jobTime = "the job's time (--job-timeout " + std::to_string(jobTimeout.count()) + " ms)";
    std::string text = "method " + name;
    if (!run.timedOut) {
        text += " was still running when " + jobTime + " was nearly out; the frame cancelled it";
        return text + (run.end.empty() ? ", and it did not end after that" : "");
    }
    text +=
        " neither showed a page nor ended within the time-out (--timeout " + std::to_string(timeout.count()) + " ms)";
    // A method waits out a busy device on its own, silently, and may take longer than the time-out.
    if (run.busyAnswers > 0)
        text += " while the device answered busy (" + std::to_string(run.busyAnswers) +
                (run.busyAnswers == 1 ? " time" : " times") +
                ", and the method waits out a busy device; a longer --timeout gives it that time)";
    text += "; the frame cancelled it";
    if (!run.end.empty()) return text;
    return text + (run.outOfTime ? ", and it had not ended when " + jobTime + " was nearly out"
                                 : ", and it did not end within the time-out after that either");
}

bool DtmControl::OpenSession()
{
    // Reading whether a check is needed also lets a DTM whose last check failed check again.
    bool checks = true;
    ComPtr<IDTMBaseServices> services;
    _variant_t needed;
    if (SUCCEEDED(dtm_->QueryInterface(IDTMBaseServices::iid, reinterpret_cast<void**>(&services))) &&
        SUCCEEDED(services->GetItem(_bstr_t(L"IsIdentityCheckNeeded").GetBSTR(), &needed)))
        checks = _bstr_t(needed) != _bstr_t(L"0");
    constexpr LONG kOpen = 0;
    VARIANT_BOOL answer = VARIANT_FALSE;
    ThrowIfFailed(access_->ManageEditSession(kOnlineKind, kOpen, _bstr_t(L"").GetBSTR(), &answer),
                  "the DTM does not open the online session");
    return checks;
}

DtmControl::DeviceCheck DtmControl::OpenOnline(std::chrono::milliseconds timeout)
{
    // The DTM answers the session's check with a notice, "1" when the device is the expected one.
    const std::size_t from = notices_->size();
    if (!OpenSession()) return DeviceCheck::Confirmed;
    const long checked = WaitForNotice({NotificationId::IdentityCheckResult}, from, timeout);
    if (checked < 0) return DeviceCheck::Unanswered;
    return (*notices_)[checked].second == L"1" ? DeviceCheck::Confirmed : DeviceCheck::Refused;
}

std::vector<long> DtmControl::ReadOnline(const std::vector<long>& ids, std::chrono::milliseconds timeout,
                                         std::set<long>* heard)
{
    // The DTM answers with the device checked for the online session and a notice per value of
    // the online data set read (its text the parameter's id).
    const _bstr_t key(invokeId_);
    // What earlier reads brought counts as old: every value comes from the device again.
    VARIANT_BOOL done = VARIANT_FALSE;
    ThrowIfFailed(access_->CancelParameterReads(key.GetBSTR(), VARIANT_FALSE, &done), "the DTM keeps its earlier reads");
    const std::size_t from = notices_->size();
    OpenSession();
    // The reads queue behind the session's preparation, so they go out once the device is
    // confirmed.
    std::vector<long> taken;
    for (const long id : ids) {
        VARIANT_BOOL queued = VARIANT_FALSE;
        ThrowIfFailed(access_->RequestParameterRead(kOnlineKind, key.GetBSTR(), id, VARIANT_FALSE, &queued),
                      "the DTM refuses the read of parameter " + std::to_string(id));
        if (queued == VARIANT_TRUE) taken.push_back(id);
    }
    std::set<long> waiting(taken.begin(), taken.end());
    bool refused = false;
    std::size_t seen = from;
    const auto answered = [&] {
        for (; seen < notices_->size(); ++seen) {
            const auto& [id, text] = (*notices_)[seen];
            if (id == NotificationId::IdentityCheckResult && text != L"1") refused = true;
            if (const std::optional<long> parameter = ParameterNoticed(id, text)) {
                waiting.erase(*parameter);
                if (heard) heard->insert(*parameter);
            }
        }
        return refused || waiting.empty();
    };
    if (!PumpUntil(answered, timeout))
        throw FrameError(std::to_string(waiting.size()) + " of " + std::to_string(taken.size()) +
                         " reads not answered within the time-out");
    if (refused) throw DeviceNotConfirmed();
    if (heard) HearStragglers(ids, taken, from, timeout, *heard);
    return taken;
}

void DtmControl::HearStragglers(const std::vector<long>& ids, const std::vector<long>& taken, std::size_t from,
                                std::chrono::milliseconds timeout, std::set<long>& heard)
{
    // A read the DTM did not take because another read's command brings the value is reported
    // with that command's answer, one value after the other: the wait above can end between
    // them. Each one not heard yet is asked for alone, so that it is waited for; a value no
    // command brings is not taken and costs nothing.
    std::size_t seen = from;
    const auto collect = [&] {
        for (; seen < notices_->size(); ++seen)
            if (const std::optional<long> parameter = ParameterNoticed((*notices_)[seen].first, (*notices_)[seen].second))
                heard.insert(*parameter);
    };
    PumpWaiting();
    collect();
    for (const long id : ids) {
        if (heard.count(id) || std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
        const std::size_t wireFrom = WireMark();
        if (ReadValue(id, timeout)) {
            heard.insert(id);
            AwaitOwnExchange(wireFrom, timeout);
        }
        collect();
    }
}

void DtmControl::AwaitOwnExchange(std::size_t wireFrom, std::chrono::milliseconds timeout)
{
    // On a busy machine the notice the read waited for may be a late one of the earlier answer,
    // while the read's own command still waits in the DTM: the job must not end the connection
    // under that exchange, or the DTM reports it failed.
    if (!marks_->wire) return;
    PumpUntil([&] { return WireMark() != wireFrom && !AskedAgain(wireFrom); }, timeout);
}

std::optional<std::set<long>> DtmControl::ParametersNoticedUntil(long until, long after, std::size_t count,
                                                                 const std::wstring& passed, std::size_t passes,
                                                                 std::chrono::milliseconds timeout)
{
    long end = -1;
    for (std::size_t seen = 0; seen < count; ++seen) {
        end = WaitForNotice({after}, static_cast<std::size_t>(end + 1), timeout);
        if (end < 0) return std::nullopt;
    }
    for (std::size_t passedOver = 0;; ++passedOver) {
        end = WaitForNotice({until}, static_cast<std::size_t>(end + 1), timeout);
        if (end < 0) return std::nullopt;
        if (passed.empty() || passedOver >= passes || (*notices_)[end].second != passed) break;
    }
    std::set<long> noticed;
    for (long i = 0; i < end; ++i)
        if (const std::optional<long> parameter = ParameterNoticed((*notices_)[i].first, (*notices_)[i].second))
            noticed.insert(*parameter);
    return noticed;
}

}  // namespace frame
