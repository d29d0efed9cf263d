/*
 * Takes FDT communication requests on the caller's thread, queues them as jobs and serves them one
 * by one on a thread of its own, which asks the simulated device and calls the DTM's events sink
 * back. The COM object at the end merely unpacks its arguments and forwards to a core, which it
 * shares with that thread so that either may outlive the other. Queue, connections and counters
 * are shared under one lock, and an event wakes the thread when their state changes. A connect
 * must be answered before its connection can carry requests, since the answer brings the reference
 * that later requests must name. Closing drops the queue, leaves one abort notice for each
 * connection and then a quit job, so the sinks hear of the end before the thread stops.
 */
#include "frame/HartChannel.h"

#include <algorithm>
#include <cwctype>
#include <deque>
#include <map>
#include <vector>

#include "frame/FrameError.h"
#include "frame/HartDocuments.h"
#include "frame/Locked.h"
#include "frame/MessagePump.h"
#include "hart/ResponseClass.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Guid.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Win32.h"

namespace frame {

namespace {

// Null when the table cannot be created; Start checks for that before it makes the thread.
ComPtr<IGlobalInterfaceTable> GlobalTable()
{
    ComPtr<IGlobalInterfaceTable> table;
    CoCreateInstance(CLSID_StdGlobalInterfaceTable, table);
    return table;
}

// Braces are dropped and letters raised before the comparison, so "{ab-1}" is compared as "AB-1".
// The constant must therefore be kept in upper case and without braces.
bool IsHartProtocol(const std::wstring& protocolId)
{
    std::wstring id;
    for (wchar_t c : protocolId)
        if (c != L'{' && c != L'}') id.push_back(static_cast<wchar_t>(std::towupper(c)));
    return id == kHartProtocolId;
}

// The text serves as the key in connections_ and as the reference the DTM must send back with its
// requests.
std::wstring NewReference()
{
    GUID guid{};
    CoCreateGuid(&guid);
    return GuidToRegistryString(guid);
}

// The sink method an answer goes to.
enum class SinkMethod { Connect, Disconnect, Transaction };

// One entry of the channel's queue; which fields count depends on the kind. A default Job is a
// Quit, and Close relies on this when it queues Job{}.
struct Job {
    enum class Kind {
        Connect,      // a ConnectRequest that was read
        Disconnect,   // a DisconnectRequest that was read
        Transaction,  // a DataExchangeRequest that was read
        Answer,       // a ready answer (an error) for a request that could not be read
        AbortNotice,  // the channel ends a connection: OnAbort
        Quit,
    };
    Kind kind = Kind::Quit;
    std::wstring invokeId;
    std::wstring reference;  // the connection; empty for connects
    // The job owns this registration until ProcessConnect moves it into a Connection; every other
    // way out has to revoke it.
    DWORD sink = 0;          // connects: the sink registered with the request
    HartRequest request;
    SinkMethod method = SinkMethod::Transaction;  // answers: the sink method
    std::wstring problem;                         // answers: what is wrong with the request
    bool held = false;                            // kept back until the sequence starts
};

// SequenceBegin leads from None to Collecting, SequenceStart from Collecting to Started, and
// SequenceEnd from either of these back to None. Transactions are held back in Collecting alone.
enum class Sequence { None, Collecting, Started };

// Owns its sink's registration: whoever erases the entry from the map takes the sink out first and
// revokes it afterwards.
struct Connection {
    DWORD sink = 0;
    std::wstring tag;
    int shortAddress = 0;
    Sequence sequence = Sequence::None;
    // Set once the channel has decided to end the connection. New requests are refused from then
    // on, but the entry stays until the abort notice has taken the sink from it.
    bool aborting = false;
};

}  // namespace

// The state shared by the COM object and the channel's thread. Each holds a shared_ptr to it, so a
// thread still stuck in a sink keeps the lock, the queue and the handles alive after the object is
// gone.
class HartChannel::Core : public std::enable_shared_from_this<HartChannel::Core> {
public:
    // The parameter is moved from first, so wire_ and gate_ are built from settings_. This works
    // because settings_ is declared before both; the order of the fields must stay so.
    Core(std::shared_ptr<sim::QuillonDevice> device, Settings settings)
        : device_(std::move(device)),
          settings_(std::move(settings)),
          wire_(settings_.preambles),
          gate_(settings_.gate ? settings_.gate : std::make_shared<ChannelGate>())
    {
        InitializeCriticalSection(&lock_);
        // An auto-reset event: several signals may merge into one, and a signal set while nobody
        // waits is kept. The thread therefore looks at the shared state after waking and does not
        // count signals.
        wake_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    }
    ~Core()
    {
        if (thread_) CloseHandle(thread_);
        if (wake_) CloseHandle(wake_);
        DeleteCriticalSection(&lock_);
    }

    HRESULT Start();
    bool Close();
    // A connection being aborted still counts until its notice has been processed.
    std::size_t OpenConnections()
    {
        Locked locked(lock_);
        return connections_.size();
    }
    Statistics GetStatistics()
    {
        Locked locked(lock_);
        Statistics now = stats_;
        // The sinks' share is taken off whether the thread still runs or not: 50 ms on the clock
        // with 20 ms of it inside sinks gives 30 ms.
        now.cpu = (running_ ? clock_.Read() : endedCpu_) - inSinks_;
        return now;
    }
    bool AbortConnection(const std::wstring& reference);
    const std::shared_ptr<ChannelGate>& Gate() const { return gate_; }

    HRESULT Connect(IFdtCommunicationEvents* events, const std::wstring& invokeId, const std::wstring& protocolId,
                    const std::wstring& request, VARIANT_BOOL* result);
    HRESULT Request(HartRequestKind kind, const std::wstring& invokeId, const std::wstring& request,
                    VARIANT_BOOL* result);
    HRESULT Abort(const std::wstring& request);
    HRESULT SequenceStep(HartRequestKind kind, const std::wstring& request, VARIANT_BOOL* result);

private:
    static DWORD ThreadMain(void* parameter);
    void Run();
    bool TakeJob(Job& job);
    void Process(Job& job);
    void ProcessConnect(const Job& job);
    void ProcessDisconnect(const Job& job);
    void ProcessTransaction(const Job& job);
    void ProcessAnswer(const Job& job);
    void ProcessAbortNotice(const Job& job);
    // A request the closed gate keeps from the device: answered at once with a communication error.
    void TurnAway(DWORD sink, SinkMethod method, const std::wstring& invokeId, const std::wstring& tag);
    bool WaitFor(std::chrono::microseconds time, const std::wstring& reference);
    // Adds an answer delivered (+1) or takes back one whose sink failed (-1).
    void Count(int answers, bool error);
    void Deliver(DWORD sink, SinkMethod method, const std::wstring& invokeId, const std::wstring& document,
                 bool error);
    // The sink and the tag of a connection; no sink (0) when it is gone.
    std::pair<DWORD, std::wstring> SinkOf(const std::wstring& reference);
    void Revoke(DWORD sink);
    void Queue(Job job, bool first = false);
    HRESULT Taken(VARIANT_BOOL* result, bool taken);
    bool IsOpen(const std::wstring& reference) const;

    std::shared_ptr<sim::QuillonDevice> device_;
    Settings settings_;
    HartWire wire_;
    // Never null: without a gate in the settings the constructor makes one. Shared, as the frame
    // may keep it for its record after the channel has gone.
    const std::shared_ptr<ChannelGate> gate_;
    CRITICAL_SECTION lock_;
    HANDLE wake_ = nullptr;
    HANDLE thread_ = nullptr;
    // Used from both sides: the caller's thread registers sinks here, and the channel's thread
    // fetches them for each call.
    ComPtr<IGlobalInterfaceTable> table_ = GlobalTable();
    // Guarded by lock_.
    bool closing_ = false;
    std::deque<Job> jobs_;
    // Keyed by the communication reference handed out in the connect's answer.
    std::map<std::wstring, Connection> connections_;
    Statistics stats_;
    // The channel thread's CPU: read from its clock while it runs, kept when it ends.
    ThreadCpuClock clock_;
    bool running_ = false;
    std::chrono::nanoseconds endedCpu_{0};
    std::chrono::nanoseconds inSinks_{0};  // of it, inside the sinks' methods
};

// ----- the caller's side (the frame thread)

HRESULT HartChannel::Core::Start()
{
    if (!wake_ || !table_) return E_OUTOFMEMORY;
    // CreateThread passes a bare pointer, so the thread's share of the core travels in a
    // shared_ptr on the heap. ThreadMain takes it over and deletes it; when no thread was made, it
    // is deleted here.
    auto* self = new std::shared_ptr<Core>(shared_from_this());
    DWORD id = 0;
    thread_ = CreateThread(nullptr, 0, &Core::ThreadMain, self, 0, &id);
    if (!thread_) {
        delete self;
        return E_FAIL;
    }
    return S_OK;
}

// May be called again, as FinalRelease does after an explicit Close: the queue is then left alone
// and only the wait is repeated, which returns at once for a thread that has ended.
bool HartChannel::Core::Close()
{
    std::vector<DWORD> dropped;  // sinks registered for connects that will not be served
    {
        Locked locked(lock_);
        if (!closing_) {
            closing_ = true;
            // Only connects, read or unreadable, carry a sink of their own. The other jobs use
            // their connection's sink, which the abort notice revokes.
            for (const Job& job : jobs_)
                if (job.sink) dropped.push_back(job.sink);
            jobs_.clear();
            for (auto& [reference, connection] : connections_) {
                connection.aborting = true;
                Job notice;
                notice.kind = Job::Kind::AbortNotice;
                notice.reference = reference;
                jobs_.push_back(std::move(notice));
            }
            // Last in the queue, so that every abort notice is processed before Run returns.
            jobs_.push_back(Job{});
        }
    }
    for (DWORD sink : dropped) Revoke(sink);
    // Wakes an idle thread, and also one waiting out a device's delay, which then sees closing_
    // and gives up its transaction.
    SetEvent(wake_);
    // Messages must be served during this wait: an OnAbort for a sink that lives on the calling
    // thread could not run otherwise, and both threads would wait for each other until the time is
    // up. False means the thread still runs.
    return !thread_ || PumpUntilSignalled(thread_, settings_.closeTimeout);
}

// Counts the request and sets the caller's result. A refusal shows in the result and the count,
// while the HRESULT is S_OK either way.
HRESULT HartChannel::Core::Taken(VARIANT_BOOL* result, bool taken)
{
    Locked locked(lock_);
    ++(taken ? stats_.requests : stats_.refused);
    *result = taken ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// With first set the job goes ahead of everything waiting, which AbortConnection uses for its
// notice.
void HartChannel::Core::Queue(Job job, bool first)
{
    {
        Locked locked(lock_);
        if (first) jobs_.push_front(std::move(job));
        else jobs_.push_back(std::move(job));
    }
    SetEvent(wake_);
}

// The caller must hold lock_, and the answer is good only as long as it does.
bool HartChannel::Core::IsOpen(const std::wstring& reference) const
{
    auto it = connections_.find(reference);
    return it != connections_.end() && !it->second.aborting;
}

// A connect that cannot be read is still taken, since its sink is at hand to receive the error.
// Refused at once are a closing channel, a protocol other than HART and a sink that cannot be
// registered.
HRESULT HartChannel::Core::Connect(IFdtCommunicationEvents* events, const std::wstring& invokeId,
                                   const std::wstring& protocolId, const std::wstring& request, VARIANT_BOOL* result)
{
    *result = VARIANT_FALSE;
    if (!events) return E_INVALIDARG;
    bool closing = false;
    {
        Locked locked(lock_);
        closing = closing_;
    }
    if (closing || !IsHartProtocol(protocolId)) return Taken(result, false);
    DWORD sink = 0;
    // Registered here, on the caller's thread, because the table ties the sink to the apartment
    // that registers it; the channel's thread later gets a pointer that leads back there.
    if (FAILED(table_->RegisterInterfaceInGlobal(events, IFdtCommunicationEvents::iid, &sink)))
        return Taken(result, false);
    Job job;
    job.invokeId = invokeId;
    job.sink = sink;
    try {
        job.request = ReadHartRequest(request, HartRequestKind::Connect, settings_.schemas);
        job.kind = Job::Kind::Connect;
    } catch (const FrameError& e) {
        job.kind = Job::Kind::Answer;
        job.method = SinkMethod::Connect;
        job.problem = Utf8ToWide(e.what());
    }
    Queue(std::move(job));
    return Taken(result, true);
}

HRESULT HartChannel::Core::Request(HartRequestKind kind, const std::wstring& invokeId, const std::wstring& request,
                                   VARIANT_BOOL* result)
{
    *result = VARIANT_FALSE;
    Job job;
    job.invokeId = invokeId;
    try {
        job.request = ReadHartRequest(request, kind, settings_.schemas);
        job.reference = job.request.communicationReference;
        job.kind = kind == HartRequestKind::Disconnect ? Job::Kind::Disconnect : Job::Kind::Transaction;
    } catch (const FrameError& e) {
        // Answered with an error when it names a connection; refused when it names none.
        job.reference = FindCommunicationReference(request);
        job.kind = Job::Kind::Answer;
        job.method = kind == HartRequestKind::Disconnect ? SinkMethod::Disconnect : SinkMethod::Transaction;
        job.problem = Utf8ToWide(e.what());
    }
    {
        Locked locked(lock_);
        // Also catches a request without a usable reference, which matches no key in the map.
        if (closing_ || !IsOpen(job.reference)) {
            ++stats_.refused;
            return S_OK;
        }
        // Only transactions wait for the sequence. After a begin and two transactions, a
        // disconnect is served first, and it answers the two held ones with an error.
        job.held = connections_[job.reference].sequence == Sequence::Collecting && job.kind == Job::Kind::Transaction;
        ++stats_.requests;
        // Queued under the same lock as the check above. If the lock were released in between, a
        // disconnect could clear the queue first, and this request would be taken but not
        // answered.
        jobs_.push_back(std::move(job));
    }
    SetEvent(wake_);
    *result = VARIANT_TRUE;
    return S_OK;
}

// The DTM ends the connection itself, so its sink hears nothing more: no OnAbort, and no answers
// for the requests still queued.
HRESULT HartChannel::Core::Abort(const std::wstring& request)
{
    HartRequest abort;
    try {
        abort = ReadHartRequest(request, HartRequestKind::Abort, settings_.schemas);
    } catch (const FrameError&) {
        return E_INVALIDARG;
    }
    DWORD sink = 0;
    {
        Locked locked(lock_);
        auto it = connections_.find(abort.communicationReference);
        // A connection already being aborted is left to its notice, which still needs the sink.
        if (it == connections_.end() || it->second.aborting) return E_INVALIDARG;
        sink = it->second.sink;
        connections_.erase(it);
        std::erase_if(jobs_, [&](const Job& j) { return j.reference == abort.communicationReference; });
    }
    Revoke(sink);
    SetEvent(wake_);  // a transaction of the connection may be waiting for its answer
    return S_OK;
}

// Moves a connection through its sequence states. A step that cannot be read, names no open
// connection or does not fit the current state changes nothing and returns S_OK with
// VARIANT_FALSE.
HRESULT HartChannel::Core::SequenceStep(HartRequestKind kind, const std::wstring& request, VARIANT_BOOL* result)
{
    *result = VARIANT_FALSE;
    HartRequest step;
    try {
        step = ReadHartRequest(request, kind, settings_.schemas);
    } catch (const FrameError&) {
        return S_OK;
    }
    {
        Locked locked(lock_);
        if (closing_ || !IsOpen(step.communicationReference)) return S_OK;
        Sequence& sequence = connections_[step.communicationReference].sequence;
        const Sequence before = sequence;
        if (kind == HartRequestKind::SequenceBegin) {
            if (before != Sequence::None) return S_OK;
            sequence = Sequence::Collecting;
        } else {
            // Start asks for Collecting, while end accepts Collecting as well as Started.
            if (kind == HartRequestKind::SequenceStart ? before != Sequence::Collecting : before == Sequence::None)
                return S_OK;
            sequence = kind == HartRequestKind::SequenceStart ? Sequence::Started : Sequence::None;
            // An end without a start releases the collected requests too, so they are served and
            // not left in the queue.
            for (Job& job : jobs_)
                if (job.reference == step.communicationReference) job.held = false;
        }
    }
    // No job was added, but held ones may have become ready, and the thread may be asleep because
    // it found only those.
    SetEvent(wake_);
    *result = VARIANT_TRUE;
    return S_OK;
}

// Drops the connection's waiting requests without answers. The entry itself must stay, marked as
// aborting, because ProcessAbortNotice finds the sink through it.
bool HartChannel::Core::AbortConnection(const std::wstring& reference)
{
    {
        Locked locked(lock_);
        if (closing_ || !IsOpen(reference)) return false;
        connections_[reference].aborting = true;
        std::erase_if(jobs_, [&](const Job& j) { return j.reference == reference; });
    }
    Job notice;
    notice.kind = Job::Kind::AbortNotice;
    notice.reference = reference;
    Queue(std::move(notice), true);
    return true;
}

// ----- the channel's thread

DWORD HartChannel::Core::ThreadMain(void* parameter)
{
    // Takes over the thread's share of the core, which lasts until this function returns.
    std::unique_ptr<std::shared_ptr<Core>> self(static_cast<std::shared_ptr<Core>*>(parameter));
    Core& core = **self;
    {
        Locked locked(core.lock_);
        core.clock_ = ThreadCpuClock::OfCurrentThread();
        core.running_ = true;
    }
    // COM has to be set up on this thread before Run fetches sinks from the table.
    CoInitialize(nullptr);
    core.Run();
    CoUninitialize();
    // Declared after self and so destroyed before it: the lock is released while the core still
    // exists, even when this thread held the last share.
    Locked locked(core.lock_);
    core.endedCpu_ = core.clock_.Read();
    core.running_ = false;
    return 0;
}

void HartChannel::Core::Run()
{
    for (;;) {
        Job job;
        if (!TakeJob(job)) {
            // A signal that comes between TakeJob and this wait stays set and ends the wait at
            // once. The 1000 ms are only an upper bound, after which the queue is looked at again.
            WaitForSingleObject(wake_, 1000);
            continue;
        }
        if (job.kind == Job::Kind::Quit) return;
        Process(job);
    }
}

// Takes the oldest job that is not held, so one connection's collecting sequence does not block
// the others. False when the queue is empty or holds nothing but held jobs.
bool HartChannel::Core::TakeJob(Job& job)
{
    Locked locked(lock_);
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.held; });
    if (it == jobs_.end()) return false;
    job = std::move(*it);
    jobs_.erase(it);
    return true;
}

void HartChannel::Core::Process(Job& job)
{
    switch (job.kind) {
    case Job::Kind::Connect: ProcessConnect(job); break;
    case Job::Kind::Disconnect: ProcessDisconnect(job); break;
    case Job::Kind::Transaction: ProcessTransaction(job); break;
    case Job::Kind::Answer: ProcessAnswer(job); break;
    case Job::Kind::AbortNotice: ProcessAbortNotice(job); break;
    case Job::Kind::Quit: break;
    }
}

// The sink belongs to the job until it is stored in connections_, so each path that ends without a
// connection revokes it.
void HartChannel::Core::ProcessConnect(const Job& job)
{
    if (gate_->Stopped()) {
        TurnAway(job.sink, SinkMethod::Connect, job.invokeId, job.request.tag);
        Revoke(job.sink);
        return;
    }
    // The device answers at its polling address only.
    const int deviceAddress = static_cast<int>(device_->Number(sim::id::polling_address));
    if (job.request.shortAddress != deviceAddress) {
        Deliver(job.sink, SinkMethod::Connect, job.invokeId,
                CommunicationErrorDocument(CommunicationErrorKind::NoConnection, job.request.tag,
                                           L"no device answers at short address " +
                                               std::to_wstring(job.request.shortAddress)),
                true);
        Revoke(job.sink);
        return;
    }
    const std::wstring reference = NewReference();
    {
        Locked locked(lock_);
        // Close may have run after this job left the queue. It then saw neither the job nor a
        // connection, so a connection added now would get no abort notice and its sink has to be
        // given back here.
        if (closing_) {
            Revoke(job.sink);
            return;
        }
        // Stored before the answer goes out, because the DTM may send its first request from
        // within the connect response, and an unknown reference would be refused.
        connections_[reference] = Connection{job.sink, job.request.tag, job.request.shortAddress};
    }
    Deliver(job.sink, SinkMethod::Connect, job.invokeId,
            ConnectResponseDocument(reference, job.request.tag, job.request.shortAddress), false);
}

void HartChannel::Core::ProcessDisconnect(const Job& job)
{
    DWORD sink = 0;
    std::wstring tag;
    std::vector<Job> left;  // requests of the connection not served yet: collected, or asked after the disconnect
    {
        Locked locked(lock_);
        // An abort got here first, so the disconnect goes unanswered.
        if (!IsOpen(job.reference)) return;
        sink = connections_[job.reference].sink;
        tag = connections_[job.reference].tag;
        connections_.erase(job.reference);
        // Emptied under the same lock that removed the connection: no further request can be taken
        // for it, so left holds all that were waiting.
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (it->reference != job.reference) {
                ++it;
                continue;
            }
            left.push_back(std::move(*it));
            it = jobs_.erase(it);
        }
    }
    // Every request the channel took is answered, and before the connection's end is confirmed.
    for (const Job& request : left)
        Deliver(sink,
                request.kind == Job::Kind::Answer       ? request.method
                : request.kind == Job::Kind::Disconnect ? SinkMethod::Disconnect
                                                        : SinkMethod::Transaction,
                request.invokeId,
                CommunicationErrorDocument(CommunicationErrorKind::NoConnection, tag,
                                           L"the connection was ended before the request was served"),
                true);
    Deliver(sink, SinkMethod::Disconnect, job.invokeId, DisconnectResponseDocument(job.reference), false);
    // Only now, since each answer above fetches the sink through this registration.
    Revoke(sink);
}

// The device is asked at once and its answer then kept back for the time a real exchange would
// take. The connection may end during that wait, so the sink is looked up afterwards.
void HartChannel::Core::ProcessTransaction(const Job& job)
{
    const HartRequest& request = job.request;
    // Gives the place of this transaction in the gate's record, needed again for Answered below,
    // or nothing when the gate is closed.
    const std::optional<std::size_t> passed = gate_->Pass(request.command, request.data);
    if (!passed) {
        const auto [sink, tag] = SinkOf(job.reference);
        TurnAway(sink, SinkMethod::Transaction, job.invokeId, tag);
        return;
    }
    if (settings_.transacting) settings_.transacting(request.command, request.data);
    const sim::Answer answer = device_->Transact(request.command, request.data);
    unsigned number = 0;
    {
        Locked locked(lock_);
        // The value before the increment, so the first transaction is number 0, as answerDocuments
        // expects.
        number = stats_.transactions++;
        ++stats_.commands[request.command];
        if (answer.kind == sim::AnswerKind::Response && answer.status == quillon::hart::kBusy) ++stats_.busyAnswers;
    }
    std::chrono::microseconds wait = answer.delay;
    if (settings_.wireTime) wait += wire_.TransactionTime(request.command, request.data.size(), answer.data.size());
    // The no-answer time is a minimum and is not added: 70 ms of delay and wire time become 1000
    // ms with the default setting, while 1500 ms stay 1500 ms.
    if (answer.kind == sim::AnswerKind::NoAnswer) wait = std::max<std::chrono::microseconds>(wait, settings_.noAnswerTimeout);
    // The connection has ended or the channel is closing, so nobody is left to answer.
    if (!WaitFor(wait, job.reference)) return;
    const auto [sink, tag] = SinkOf(job.reference);
    std::wstring document;
    bool error = true;
    switch (answer.kind) {
    case sim::AnswerKind::NoAnswer:
        document = CommunicationErrorDocument(CommunicationErrorKind::Timeout, tag,
                                              L"the device did not answer command " + std::to_wstring(request.command));
        break;
    case sim::AnswerKind::CommunicationError:
        document =
            CommunicationErrorDocument(CommunicationErrorKind::NoConnection, tag, L"the link to the device failed");
        break;
    case sim::AnswerKind::Response:
        document = DataExchangeResponseDocument(job.reference, answer);
        error = false;
        break;
    }
    if (settings_.holdAnswer) settings_.holdAnswer(request.command, *gate_);
    // The record has the answer before the DTM does: whatever the DTM then says of the exchange,
    // the frame can look it up.
    if (error)
        gate_->Answered(*passed, ChannelGate::Came::Broken);
    else
        gate_->Answered(*passed, ChannelGate::Came::Answer, answer.status, answer.data);
    // Applied after the gate has its record, which thus keeps the device's own answer whatever the
    // DTM is given. The error flag and the statistics are not changed by it either.
    if (settings_.answerDocuments) document = settings_.answerDocuments(number, std::move(document));
    Deliver(sink, SinkMethod::Transaction, job.invokeId, document, error);
}

// Leaves the sink registered: for a connect the caller revokes it, for a transaction it still
// belongs to the connection.
void HartChannel::Core::TurnAway(DWORD sink, SinkMethod method, const std::wstring& invokeId, const std::wstring& tag)
{
    {
        Locked locked(lock_);
        ++stats_.turnedAway;
    }
    gate_->TurnedAway();
    Deliver(sink, method, invokeId,
            CommunicationErrorDocument(
                CommunicationErrorKind::Abort, tag,
                L"the frame stopped the channel (" + Utf8ToWide(gate_->Why()) + L"): nothing more goes to the device"),
            true);
}

void HartChannel::Core::ProcessAnswer(const Job& job)
{
    // An unreadable connect has no connection yet, so it brings its own sink and an empty tag.
    // Other requests are answered through the connection they named.
    const auto [sink, tag] = job.sink ? std::pair<DWORD, std::wstring>{job.sink, L""} : SinkOf(job.reference);
    Deliver(sink, job.method, job.invokeId,
            CommunicationErrorDocument(CommunicationErrorKind::DtmSpecific, tag, job.problem), true);
    if (job.sink) Revoke(job.sink);
}

void HartChannel::Core::ProcessAbortNotice(const Job& job)
{
    DWORD sink = 0;
    {
        Locked locked(lock_);
        // Looked up directly and not through IsOpen, which says no for a connection marked as
        // aborting, as those with a notice are.
        auto it = connections_.find(job.reference);
        // A connection can have two notices when AbortConnection and Close overlap; the second
        // finds nothing left to do.
        if (it == connections_.end()) return;
        sink = it->second.sink;
        connections_.erase(it);
    }
    // The lock is released by now. The sink may call the channel again from its own thread, and
    // those methods need lock_ while this thread waits for OnAbort to return.
    ComPtr<IFdtCommunicationEvents> events;
    if (SUCCEEDED(table_->GetInterfaceFromGlobal(sink, IFdtCommunicationEvents::iid, reinterpret_cast<void**>(&events))))
        events->OnAbort(_bstr_t(job.reference));
    Revoke(sink);
}

// True when the time has passed with the connection still open, false as soon as it ends or the
// channel closes. A time of zero still checks the connection once.
bool HartChannel::Core::WaitFor(std::chrono::microseconds time, const std::wstring& reference)
{
    // Rounded up to whole milliseconds so that an answer is not early: 1200 microseconds wait 2
    // ms.
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(std::chrono::ceil<std::chrono::milliseconds>(time).count());
    for (;;) {
        {
            Locked locked(lock_);
            if (closing_ || !IsOpen(reference)) return false;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return true;
        // wake_ is also set for unrelated jobs, so the loop checks again and waits for the rest of
        // the time. A signal used up here loses no job, because Run looks in the queue before it
        // sleeps.
        WaitForSingleObject(wake_, static_cast<DWORD>(deadline - now));
    }
}

// Returns copies, so the lock is not held while the sink is called. If the DTM aborts in the
// meantime, the registration is gone and Deliver counts the answer as undelivered.
std::pair<DWORD, std::wstring> HartChannel::Core::SinkOf(const std::wstring& reference)
{
    Locked locked(lock_);
    auto it = connections_.find(reference);
    if (it == connections_.end()) return {0, {}};
    return {it->second.sink, it->second.tag};
}

// Zero stands for no sink and is passed over.
void HartChannel::Core::Revoke(DWORD sink)
{
    if (sink) table_->RevokeInterfaceFromGlobal(sink);
}

// Fetches the sink afresh for each answer and calls it without holding lock_, since the DTM may
// send its next request from inside the call. The registration stays; revoking it is up to the
// caller.
void HartChannel::Core::Deliver(DWORD sink, SinkMethod method, const std::wstring& invokeId,
                                const std::wstring& document, bool error)
{
    ComPtr<IFdtCommunicationEvents> events;
    HRESULT hr = sink ? table_->GetInterfaceFromGlobal(sink, IFdtCommunicationEvents::iid,
                                                       reinterpret_cast<void**>(&events))
                      : E_INVALIDARG;
    std::chrono::nanoseconds inSink{0};
    if (SUCCEEDED(hr)) {
        // Counted before the DTM hears it: what the DTM does with the answer (a refusal its control
        // reports at once) may reach the frame before this thread is back from the sink.
        Count(+1, error);
        const _bstr_t id(invokeId);
        const _bstr_t text(document);
        const std::chrono::nanoseconds start = CurrentThreadCpuTime();
        switch (method) {
        case SinkMethod::Connect: {
            ComPtr<IFdtCommunicationEvents2> events2;
            // A sink without the newer interface is answered through the older method, even when
            // the setting is on.
            if (settings_.fdt121 && SUCCEEDED(events.As(events2)))
                hr = events2->OnConnectResponse2(id, _bstr_t(ParentVersionDocument(1, 2, 1, 0)), text);
            else
                hr = events->OnConnectResponse(id, text);
            break;
        }
        case SinkMethod::Disconnect: hr = events->OnDisconnectResponse(id, text); break;
        case SinkMethod::Transaction: hr = events->OnTransactionResponse(id, text); break;
        }
        inSink = CurrentThreadCpuTime() - start;
    }
    const bool delivered = SUCCEEDED(hr);
    // events is set only if the sink was reached, and so only if the answer was counted above. A
    // sink that fails takes answers from 5 to 6 and back to 5, while undelivered goes up by one.
    if (!delivered && events) Count(-1, error);
    Locked locked(lock_);
    inSinks_ += inSink;
    if (!delivered) ++stats_.undelivered;
}

void HartChannel::Core::Count(int answers, bool error)
{
    Locked locked(lock_);
    // The counters are unsigned, and adding -1 wraps round to one less. They cannot fall below
    // zero this way, as each -1 follows a +1 for the same answer.
    stats_.answers += answers;
    if (error) stats_.errorAnswers += answers;
}

// ----- the COM object

HartChannel::HartChannel(std::shared_ptr<sim::QuillonDevice> device, Settings settings)
    : core_(std::make_shared<Core>(std::move(device), std::move(settings)))
{
}

HartChannel::~HartChannel() = default;

// The thread is started here and not in the core's constructor, because Start uses
// shared_from_this, which needs a shared_ptr that already owns the core.
HRESULT HartChannel::FinalConstruct() { return core_->Start(); }

// Without this the thread would run on and keep the core alive through its own share. If the wait
// runs out, the core is left to the thread and goes when that ends.
void HartChannel::FinalRelease() { core_->Close(); }

bool HartChannel::Close() { return core_->Close(); }

std::size_t HartChannel::OpenConnections() const { return core_->OpenConnections(); }

HartChannel::Statistics HartChannel::GetStatistics() const { return core_->GetStatistics(); }

bool HartChannel::AbortConnection(const std::wstring& communicationReference)
{
    return core_->AbortConnection(communicationReference);
}

std::shared_ptr<ChannelGate> HartChannel::Gate() const { return core_->Gate(); }

HRESULT HartChannel::Abort(BSTR abortRequest) { return core_->Abort(BstrText(abortRequest)); }

HRESULT HartChannel::ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                                    VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    return core_->Connect(events, BstrText(invokeId), BstrText(protocolId), BstrText(request), result);
}

HRESULT HartChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    return core_->Request(HartRequestKind::Disconnect, BstrText(invokeId), BstrText(request), result);
}

HRESULT HartChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    return core_->Request(HartRequestKind::DataExchange, BstrText(invokeId), BstrText(request), result);
}

// Detach hands the string over to the caller, who has to free it.
HRESULT HartChannel::GetSupportedProtocols(BSTR* protocols)
{
    if (!protocols) return E_POINTER;
    *protocols = _bstr_t(SupportedProtocolsDocument()).Detach();
    return S_OK;
}

HRESULT HartChannel::SequenceBegin(BSTR request, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    return core_->SequenceStep(HartRequestKind::SequenceBegin, BstrText(request), result);
}

HRESULT HartChannel::SequenceStart(BSTR request, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    return core_->SequenceStep(HartRequestKind::SequenceStart, BstrText(request), result);
}

HRESULT HartChannel::SequenceEnd(BSTR request, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    return core_->SequenceStep(HartRequestKind::SequenceEnd, BstrText(request), result);
}

}  // namespace frame
