// The DTM's own work per HART transaction, and how many transactions its runs take.
//
// A real Quillon DTM, online over the frame's HART channel to the simulated device without wire
// time, uploads its data set again and again, and reads every readable parameter again and again
// through the single reads its online control asks for. The CPU of the whole process over a run,
// less the frame thread's (the DTM's calls reach the channel through the frame's apartment, so
// the channel checks each request there) and the channel thread's (the simulated device, the
// delivery of the answers, the thread's own waking; not its time inside the DTM's events sink),
// is the DTM's; divided by the run's transactions it is the DTM's CPU per transaction. The goal
// is 0.02 % of a transaction's wire time on a 1200 bit/s loop (about 70 us of CPU); the figures
// are set against it after the runs.
// The DTM's instructions per transaction (about 220,000 at most) are counted with callgrind over
// the same runs, as docs/performance.md describes: the process's counter cannot tell the DTM's
// threads from the channel's and the frame's.
//
// The runs' transactions are also set against the least they could take: an upload against the
// commands it used (a command sent twice is a transaction beyond the least), the read of every
// readable parameter against the least set of read commands of the device's command tables that
// brings every one of them. The first upload of a session, which checks the device's identity
// first, is counted apart.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DtmSpecific/initializers/CommandTables.h"
#include "DtmSpecific/initializers/ParameterTables.h"
#include "bench/support/BenchFrame.h"
#include "bench/support/BenchMain.h"
#include "bench/support/Goals.h"
#include "dtm/interfaces/ControlProgIds.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameHost.h"
#include "frame/MessagePump.h"
#include "platform/win32/SystemInfo.h"

namespace {
using namespace std::chrono_literals;

// The DTM's CPU per transaction may be 0.02 % of the transaction's time on a 1200 bit/s loop.
constexpr double kGoalMsPerTransaction = 0.07;

double ProcessSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(std::chrono::nanoseconds time) { return std::chrono::duration<double>(time).count(); }

// ---- what the device's tables say ------------------------------------------------------------

// The parameters the device hands out (handling read, or read and write).
std::set<std::int32_t> ReadableParameters()
{
    using namespace QuillonContent;
    std::set<std::int32_t> ids;
    const auto take = [&](std::int32_t id, std::int32_t handling, std::uint8_t flags) {
        if ((handling == kRead || handling == kBoth) && !(flags & kNotFromDevice)) ids.insert(id);
    };
    for (const auto& row : NumericRows()) take(row.id, row.handling, row.flags);
    for (const auto& row : EnumRows()) take(row.id, row.handling, row.flags);
    for (const auto& row : TextRows()) take(row.id, row.handling, row.flags);
    return ids;
}

// The readable parameters each read command brings, by command; only commands that bring one.
std::map<std::int32_t, std::set<std::int32_t>> ReadCommands(const std::set<std::int32_t>& readable)
{
    std::map<std::int32_t, std::set<std::int32_t>> commands;
    for (const auto& row : QuillonContent::CommandRows())
        for (const auto& read : row.reads)
            if (readable.count(read.parameter)) commands[row.number].insert(read.parameter);
    return commands;
}

// The least number of the sets whose union is `open` (exact: every set that brings the open
// element with the fewest bringers is tried in turn, and a branch ends once it cannot beat the
// best so far).
void Cover(const std::vector<std::set<std::int32_t>>& sets, const std::set<std::int32_t>& open, unsigned used,
           unsigned& best)
{
    if (open.empty()) {
        best = std::min(best, used);
        return;
    }
    if (used + 1 >= best) return;
    std::int32_t scarcest = *open.begin();
    std::size_t fewest = sets.size() + 1;
    for (const std::int32_t id : open) {
        const auto bringers = static_cast<std::size_t>(
            std::count_if(sets.begin(), sets.end(), [&](const auto& set) { return set.count(id) != 0; }));
        if (bringers < fewest) {
            fewest = bringers;
            scarcest = id;
        }
    }
    for (const auto& set : sets) {
        if (!set.count(scarcest)) continue;
        std::set<std::int32_t> rest;
        std::set_difference(open.begin(), open.end(), set.begin(), set.end(), std::inserter(rest, rest.end()));
        Cover(sets, rest, used + 1, best);
    }
}

struct ReadPlan {
    std::vector<long> ids;  // every readable parameter, in id order
    std::size_t withCommand = 0;  // of them, those a read command brings
    unsigned leastCommands = 0;
};

ReadPlan PlanReads()
{
    ReadPlan plan;
    const std::set<std::int32_t> readable = ReadableParameters();
    plan.ids.assign(readable.begin(), readable.end());
    std::vector<std::set<std::int32_t>> sets;
    std::set<std::int32_t> brought;
    for (const auto& [command, ids] : ReadCommands(readable)) {
        sets.push_back(ids);
        brought.insert(ids.begin(), ids.end());
    }
    plan.withCommand = brought.size();
    unsigned best = static_cast<unsigned>(sets.size());
    Cover(sets, brought, 0, best);
    plan.leastCommands = best;
    return plan;
}

// ---- the frame ---------------------------------------------------------------------------------

// The frame with one online DTM, and the DTM's online control stood in for by the frame.
class Frame {
public:
    Frame() : frame_("quillon-bench-hart", TimedOut(60s)), host_(&frame_.Host())
    {
        session_ = host_->Create(frame::ClassOf(L"Quillon.DTMCore"), L"BENCH-1");
        session_->InitNew();
        session_->Environment();
        session_->InitNew(frame::FirstDeviceType(session_->Information()));
        session_->Config(frame::UserInformationDocument(L"planningEngineer"));
        session_->SetCommunication(host_->Communication());
        // The DTM connects at its first online access, as its online control opens.
        frame::DtmControl(session_->Dtm(), ControlProgId::kOnline, L"bench-online").OpenOnline(60s);
        const auto online = [&] {
            for (const frame::FrameEvent& e : host_->Container().Events().All())
                if (e.kind == frame::EventKind::OnlineStateChanged && e.flag) return true;
            return false;
        };
        if (!frame::PumpUntil(online, 60s)) throw std::runtime_error("the DTM did not go online");
        // The DTM connects and reads the device's identity once; the measurements start when the
        // channel has answered that read (besides the connect). The channel's count sends the
        // frame no message: it is looked at between short pumps.
        const auto connected = [&] {
            const frame::HartChannel::Statistics now = host_->Channel().GetStatistics();
            return now.transactions > 0 && now.answers > now.transactions;
        };
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!connected() && std::chrono::steady_clock::now() < end) frame::PumpUntil(connected, 20ms);
        if (!connected()) throw std::runtime_error("the DTM's connect read nothing");
    }
    ~Frame()
    {
        control_.reset();
        session_->Release();
        session_.reset();
        host_->Channel().Close();
    }

    bool Upload()
    {
        const bool done = session_->Upload(L"bench-" + std::to_wstring(++runs_));
        host_->Container().Events().Clear();
        return done;
    }
    // The reads the DTM took.
    std::size_t ReadAll(const std::vector<long>& ids)
    {
        if (!control_)
            control_ = std::make_unique<frame::DtmControl>(session_->Dtm(), ControlProgId::kOnline, L"bench-reads");
        return control_->ReadOnline(ids, 60s).size();
    }
    frame::HartChannel::Statistics Statistics() { return host_->Channel().GetStatistics(); }

private:
    static frame::FrameHost::Settings TimedOut(std::chrono::seconds timeout)
    {
        frame::FrameHost::Settings settings;
        settings.timeout = timeout;
        return settings;
    }

    benchsupport::BenchFrame frame_;
    frame::FrameHost* host_;
    std::unique_ptr<frame::DtmSession> session_;
    std::unique_ptr<frame::DtmControl> control_;
    int runs_ = 0;
};

// The transactions between two readings of the channel, the commands they used and how many of
// them repeated a command already sent in that span.
struct Span {
    unsigned transactions = 0, commands = 0, repeated = 0;
};

Span Between(const frame::HartChannel::Statistics& before, const frame::HartChannel::Statistics& after)
{
    Span span;
    span.transactions = after.transactions - before.transactions;
    for (const auto& [command, count] : after.commands) {
        const auto earlier = before.commands.find(command);
        const unsigned run = count - (earlier == before.commands.end() ? 0 : earlier->second);
        if (run == 0) continue;
        ++span.commands;
        span.repeated += run - 1;
    }
    return span;
}

// One measured run: the DTM's CPU (the process's less the frame thread's and the channel
// thread's) and the run's span of transactions.
template <class Run>
bool Measure(Frame& frame, Run run, double& dtmSeconds, Span& span)
{
    const frame::HartChannel::Statistics before = frame.Statistics();
    const double process = ProcessSeconds();
    const auto frameThread = CurrentThreadCpuTime();
    if (!run()) return false;
    const double frameSeconds = Seconds(CurrentThreadCpuTime() - frameThread);
    const double processSeconds = ProcessSeconds() - process;
    const frame::HartChannel::Statistics after = frame.Statistics();
    dtmSeconds += processSeconds - frameSeconds - Seconds(after.cpu - before.cpu);
    span = Between(before, after);
    return true;
}

void BM_UploadCpuPerTransaction(benchmark::State& state)
{
    Frame& frame = benchsupport::TheFrame<Frame>();
    double ignored = 0;
    Span first;
    if (!Measure(frame, [&] { return frame.Upload(); }, ignored, first)) {
        state.SkipWithError("the upload failed");
        return;
    }
    double dtmSeconds = 0;
    unsigned transactions = 0, repeated = 0, commands = 0;
    for (auto _ : state) {
        Span span;
        if (!Measure(frame, [&] { return frame.Upload(); }, dtmSeconds, span)) {
            state.SkipWithError("the upload failed");
            return;
        }
        transactions += span.transactions;
        commands = span.commands;
        repeated += span.repeated;
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["first_upload_transactions"] = first.transactions;
    state.counters["first_upload_commands"] = first.commands;
    state.counters["first_upload_beyond_least"] = first.repeated;
    state.counters["dtm_cpu_ms_per_transaction"] = 1000 * dtmSeconds / transactions;
    benchsupport::TheGoals().Add("the DTM's CPU per HART transaction, uploads", 1000 * dtmSeconds / transactions,
                                 benchsupport::Goals::Kind::AtMost, kGoalMsPerTransaction, "ms", true);
    state.counters["transactions_per_upload"] = transactions / rounds;
    state.counters["commands_per_upload"] = commands;
    state.counters["transactions_beyond_least"] = repeated / rounds;
}
BENCHMARK(BM_UploadCpuPerTransaction)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAllCpuPerTransaction(benchmark::State& state)
{
    static const ReadPlan plan = PlanReads();
    Frame& frame = benchsupport::TheFrame<Frame>();
    double dtmSeconds = 0;
    unsigned transactions = 0;
    std::size_t taken = 0;
    for (auto _ : state) {
        Span span;
        if (!Measure(frame, [&] { return (taken = frame.ReadAll(plan.ids)) > 0; }, dtmSeconds, span)) {
            state.SkipWithError("the DTM took no read");
            return;
        }
        transactions += span.transactions;
    }
    const double rounds = static_cast<double>(state.iterations());
    const double perRun = transactions / rounds;
    state.counters["readable_parameters"] = static_cast<double>(plan.ids.size());
    state.counters["brought_by_a_read_command"] = static_cast<double>(plan.withCommand);
    state.counters["reads_taken"] = static_cast<double>(taken);
    state.counters["least_commands"] = plan.leastCommands;
    state.counters["transactions_per_read_all"] = perRun;
    state.counters["transactions_beyond_least"] = perRun - plan.leastCommands;
    state.counters["dtm_cpu_ms_per_transaction"] = 1000 * dtmSeconds / transactions;
    benchsupport::TheGoals().Add("the DTM's CPU per HART transaction, reads of every parameter",
                                 1000 * dtmSeconds / transactions, benchsupport::Goals::Kind::AtMost,
                                 kGoalMsPerTransaction, "ms", true);
}
BENCHMARK(BM_ReadAllCpuPerTransaction)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks<Frame>(argc, argv); }
