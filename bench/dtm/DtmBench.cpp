// A frame opening a project: N DTMs created through the class registry and taken through
// InitNew, Environment, GetInformation, the device type and Config (or, for a stored project,
// Load, Environment and Config), kept alive together, then released. Reported per DTM: the time of the whole round
// (wall clock, and the frame thread's CPU time), the instructions of the whole round where the machine counts them, the
// release's CPU time, the resident memory and the threads each live DTM holds; and what the process keeps after all are
// released (resident memory and heap in use, kB in all). After the runs the figures are set against their goals.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchFrame.h"
#include "bench/support/BenchMain.h"
#include "bench/support/CpuTime.h"
#include "bench/support/Goals.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameHost.h"
#include "frame/Installation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/win32/Heap.h"

namespace {

// A field of /proc/self/status ("VmRSS" in kB, "Threads").
double Status(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atof(line.c_str() + field.size() + 1);
    }
    return 0;
}

// Bytes of the heap in use.
double HeapInUse()
{
    HEAP_SUMMARY summary;
    HeapSummary(GetProcessHeap(), 0, &summary);
    return static_cast<double>(summary.cbAllocated);
}

// Waits (at most two seconds) until the process runs no more threads than it did at first: a
// thread that gives memory back after a release may still be ending.
void SettleThreads(double baseline)
{
    for (int waited = 0; waited < 200 && Status("Threads") > baseline; ++waited) ::usleep(10000);
}

// The process with the DTM library registered in a class registry of its own, and the calling
// thread as the frame's apartment.
class Frame {
public:
    Frame() : frame_("quillon-bench-dtm", {}), host_(&frame_.Host())
    {
        classId_ = frame::ClassOf(L"Quillon.DTMCore");
        user_ = frame::UserInformationDocument(L"planningEngineer");
        // A new DTM asks to be saved when it is released; the frame grants it and saves the project
        // later, as a frame does, rather than keeping a list of tags it would search each time.
        host_->Container().SetSaveHandler([](const std::wstring&) { return true; });
    }

    std::unique_ptr<frame::DtmSession> Open(int index)
    {
        auto session = host_->Create(classId_, L"QUILLON-" + std::to_wstring(index));
        session->InitNew();
        session->Environment();
        session->InitNew(DeviceTypeOf(session->Information()));
        session->Config(user_);
        return session;
    }

    // A DTM of a stored project: loaded from the stream a new DTM saved.
    std::unique_ptr<frame::DtmSession> Load(int index)
    {
        if (stored_.empty()) {
            auto session = Open(-1);
            stored_ = session->Save();
            session->Release();
        }
        auto session = host_->Create(classId_, L"QUILLON-" + std::to_wstring(index));
        session->Load(stored_);
        session->Environment();
        session->Config(user_);
        return session;
    }

    // The frame's own record of the DTMs' events is no cost of theirs: it is forgotten, and its
    // memory given back, before each measurement.
    void ForgetEvents()
    {
        host_->Container().Events().Clear();
        HeapCompact(GetProcessHeap(), 0);
    }

private:
    // A frame reads the device types of a DTM class from its information once, not once for
    // each of its DTMs.
    const std::wstring& DeviceTypeOf(const std::wstring& information)
    {
        auto found = deviceTypes_.find(information);
        if (found == deviceTypes_.end())
            found = deviceTypes_.emplace(information, frame::FirstDeviceType(information)).first;
        return found->second;
    }

    std::map<std::wstring, std::wstring> deviceTypes_;
    frame::ByteVector stored_;
    benchsupport::BenchFrame frame_;
    frame::FrameHost* host_;
    CLSID classId_{};
    std::wstring user_;
};

using Opener = std::unique_ptr<frame::DtmSession> (Frame::*)(int);

// What a new project of some size measured, per DTM, for the goals.
struct ProjectFigures {
    double instructions = 0;  // of the whole round; 0 where not counted
    double cpuMs = 0;
    double releaseInstructions = 0;
    double releaseUs = 0;
    double heapAfterReleaseKb = 0;  // heap in use once the project is closed, in all
};
std::map<std::size_t, ProjectFigures>& NewProjects()
{
    static std::map<std::size_t, ProjectFigures> projects;
    return projects;
}

benchsupport::InstructionCounter& Instructions()
{
    static benchsupport::InstructionCounter counter;
    return counter;
}

void MeasureProject(benchmark::State& state, Opener open, bool newProject)
{
    Frame& frame = benchsupport::TheFrame<Frame>();
    (frame.*open)(0)->Release();  // the library loaded and its files read once, as in a running frame
    const auto count = static_cast<std::size_t>(state.range(0));
    const double baselineThreads = Status("Threads");
    double seconds = 0, cpuSeconds = 0, liveKb = 0, threads = 0, afterKb = 0, heapKeptKb = 0;
    double instructions = 0, releaseInstructions = 0, releaseSeconds = 0, heapAfterKb = 0;
    for (auto _ : state) {
        SettleThreads(baselineThreads);
        const double rssBefore = Status("VmRSS");
        const double heapBefore = HeapInUse();
        const double threadsBefore = Status("Threads");
        const double cpuStart = benchsupport::ThreadCpuSeconds();
        const std::uint64_t instructionsStart = Instructions().Read();
        auto start = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<frame::DtmSession>> sessions;
        sessions.reserve(count);
        for (std::size_t i = 0; i < count; ++i) sessions.push_back((frame.*open)(static_cast<int>(i)));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += benchsupport::ThreadCpuSeconds() - cpuStart;
        frame.ForgetEvents();
        const double rssLive = Status("VmRSS");
        const double threadsLive = Status("Threads");
        const double cpuRelease = benchsupport::ThreadCpuSeconds();
        const std::uint64_t instructionsRelease = Instructions().Read();
        start = std::chrono::steady_clock::now();
        for (auto& session : sessions) session->Release();
        sessions.clear();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double releaseCpu = benchsupport::ThreadCpuSeconds() - cpuRelease;
        cpuSeconds += releaseCpu;
        releaseSeconds += releaseCpu;
        const std::uint64_t instructionsEnd = Instructions().Read();
        instructions += static_cast<double>(instructionsEnd - instructionsStart);
        releaseInstructions += static_cast<double>(instructionsEnd - instructionsRelease);
        frame.ForgetEvents();
        liveKb += (rssLive - rssBefore) / static_cast<double>(count);
        threads += (threadsLive - threadsBefore) / static_cast<double>(count);
        afterKb += Status("VmRSS") - rssBefore;
        const double heapAfter = HeapInUse();
        heapKeptKb += (heapAfter - heapBefore) / 1024;
        heapAfterKb = heapAfter / 1024;
    }
    const double rounds = static_cast<double>(state.iterations());
    const double dtms = rounds * static_cast<double>(count);
    state.counters["ms_per_dtm"] = 1000 * seconds / dtms;
    state.counters["cpu_ms_per_dtm"] = 1000 * cpuSeconds / dtms;
    state.counters["release_cpu_us_per_dtm"] = 1e6 * releaseSeconds / dtms;
    if (Instructions().Available()) {
        state.counters["instructions_per_dtm"] = instructions / dtms;
        state.counters["release_instructions_per_dtm"] = releaseInstructions / dtms;
    }
    state.counters["kB_per_live_dtm"] = liveKb / rounds;
    state.counters["threads_per_idle_dtm"] = threads / rounds;
    state.counters["kB_kept_after_release"] = afterKb / rounds;
    state.counters["heap_kB_kept_after_release"] = heapKeptKb / rounds;
    if (newProject)
        NewProjects()[count] = {instructions / dtms, 1000 * cpuSeconds / dtms, releaseInstructions / dtms,
                                1e6 * releaseSeconds / dtms, heapAfterKb};
}
// A new project: each DTM created and set up for its device type.
void BM_OpenProject(benchmark::State& state) { MeasureProject(state, &Frame::Open, true); }
BENCHMARK(BM_OpenProject)->Arg(1)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// Nothing may grow with the DTMs a process ever created: a project ten times as large.
BENCHMARK(BM_OpenProject)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stored project: each DTM loaded from its stream.
void BM_LoadProject(benchmark::State& state) { MeasureProject(state, &Frame::Load, false); }
BENCHMARK(BM_LoadProject)->Arg(1)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goals of a frame opening projects, from the new projects measured.
void SetGoals()
{
    using Kind = benchsupport::Goals::Kind;
    benchsupport::Goals& goals = benchsupport::TheGoals();
    const auto& projects = NewProjects();
    const auto find = [&](std::size_t count) { return projects.count(count) ? &projects.at(count) : nullptr; };
    if (const ProjectFigures* thousand = find(1000)) {
        if (Instructions().Available()) {
            goals.Add("a DTM's whole round, instructions (1,000 DTMs)", thousand->instructions, Kind::AtMost, 250000,
                      "instructions", false);
        } else {
            goals.Missing("a DTM's whole round, instructions (1,000 DTMs)",
                          "no instruction counter here (" + Instructions().Why() +
                              "); scripts/count-instructions.sh counts them with callgrind");
        }
        // Milliseconds per DTM are seconds per 1,000 DTMs.
        goals.Add("1,000 DTMs' whole rounds, frame thread's CPU", thousand->cpuMs, Kind::AtMost, 0.25, "s", true);
    }
    const ProjectFigures* small = find(100);
    const ProjectFigures* thousand = find(1000);
    const ProjectFigures* large = find(10000);
    if (thousand && large)
        goals.Add("heap in use after 10,000 DTMs released, less after 1,000",
                  large->heapAfterReleaseKb - thousand->heapAfterReleaseKb, Kind::AtMost, 100, "kB", false);
    if (small && thousand && large) {
        const bool counted = Instructions().Available();
        const auto cost = [&](const ProjectFigures* p) { return counted ? p->releaseInstructions : p->releaseUs; };
        const double least = std::min({cost(small), cost(thousand), cost(large)});
        const double most = std::max({cost(small), cost(thousand), cost(large)});
        goals.Add(counted ? "release per DTM at 100/1,000/10,000, most over least (instructions)"
                          : "release per DTM at 100/1,000/10,000, most over least (CPU time)",
                  least > 0 ? most / least : 0, Kind::AtMost, 1.25, "times", !counted);
    }
}

}  // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks<Frame>(argc, argv, SetGoals); }
