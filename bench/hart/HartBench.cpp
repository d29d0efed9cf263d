// The DTM's own work per HART transaction, and how many transactions its runs take.
//
// A real Quillon DTM, online over the frame's HART channel to the simulated device without wire
// time, uploads its data set again and again. The CPU of the whole process over a run, less the
// channel's share (its thread, with the simulated device, and its checking of each request on
// the caller's thread) and the frame thread's, is the DTM's; divided by the run's transactions it
// is the DTM's CPU per transaction. The goal is a small part of a transaction's time on a 1200
// bit/s loop (about 0.3 ms of CPU). The run's transactions are also set against the commands it
// used: a command sent twice in one upload is a transaction beyond the least number. The first
// upload of a session, which checks the device's identity first, is counted apart.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/support/BenchFrame.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameHost.h"
#include "frame/MainJob.h"
#include "frame/MessagePump.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/win32/SystemInfo.h"

namespace {
using namespace std::chrono_literals;

double ProcessSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(std::chrono::nanoseconds time) { return std::chrono::duration<double>(time).count(); }

// The frame with one online DTM.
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
        const auto online = [&] {
            for (const frame::FrameEvent& e : host_->Container().Events().All())
                if (e.kind == frame::EventKind::OnlineStateChanged && e.flag) return true;
            return false;
        };
        if (!frame::PumpUntil(online, 60s)) throw std::runtime_error("the DTM did not go online");
        // The connect reads the device's identity once; the measurements start after it.
        if (!frame::PumpUntil([&] { return host_->Channel().GetStatistics().answers > 0; }, 60s))
            throw std::runtime_error("the DTM's connect read nothing");
    }
    ~Frame()
    {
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
    int runs_ = 0;
};

// Closed at the end of main, not among the static destructors at exit.
std::unique_ptr<Frame>& FrameSlot()
{
    static std::unique_ptr<Frame> frame;
    return frame;
}

Frame& TheFrame()
{
    auto& frame = FrameSlot();
    if (!frame) frame = std::make_unique<Frame>();
    return *frame;
}

// The transactions between two readings of the channel, the commands they used and how many of
// them repeated a command already sent in that span.
struct Span {
    unsigned transactions = 0, commands = 0, beyondLeast = 0;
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
        span.beyondLeast += run - 1;
    }
    return span;
}

void BM_UploadCpuPerTransaction(benchmark::State& state)
{
    Frame& frame = TheFrame();
    // The first upload of a session (it checks the device's identity first) is counted apart.
    const frame::HartChannel::Statistics connected = frame.Statistics();
    if (!frame.Upload()) {
        state.SkipWithError("the upload failed");
        return;
    }
    const frame::HartChannel::Statistics first = frame.Statistics();
    double dtmSeconds = 0;
    unsigned transactions = 0, beyondLeast = 0, commands = 0;
    for (auto _ : state) {
        const frame::HartChannel::Statistics before = frame.Statistics();
        const double process = ProcessSeconds();
        const auto frameThread = CurrentThreadCpuTime();
        if (!frame.Upload()) {
            state.SkipWithError("the upload failed");
            return;
        }
        const double frameSeconds = Seconds(CurrentThreadCpuTime() - frameThread);
        const double processSeconds = ProcessSeconds() - process;
        const frame::HartChannel::Statistics after = frame.Statistics();
        dtmSeconds += processSeconds - frameSeconds - Seconds(after.cpu - before.cpu);
        const Span span = Between(before, after);
        transactions += span.transactions;
        commands = span.commands;
        beyondLeast += span.beyondLeast;
    }
    const double rounds = static_cast<double>(state.iterations());
    const Span firstUpload = Between(connected, first);
    state.counters["first_upload_transactions"] = firstUpload.transactions;
    state.counters["first_upload_commands"] = firstUpload.commands;
    state.counters["first_upload_beyond_least"] = firstUpload.beyondLeast;
    state.counters["dtm_cpu_ms_per_transaction"] = 1000 * dtmSeconds / transactions;
    state.counters["transactions_per_upload"] = transactions / rounds;
    state.counters["commands_per_upload"] = commands;
    state.counters["transactions_beyond_least"] = beyondLeast / rounds;
}
BENCHMARK(BM_UploadCpuPerTransaction)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FrameSlot().reset();
    return 0;
}
