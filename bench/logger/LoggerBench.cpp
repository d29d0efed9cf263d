// 100,000 log entries at a level the logger writes (into a rotating file, flushed after every
// entry) and at a level it filters out, beside a bare level comparison for scale.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dtm/runtime/logging/RingLogger.h"

namespace {

// Both log benchmarks send their batches through LogEntries to one shared logger, and the level
// they pass is all that differs. Logger() builds it on the first call, which comes before the
// timed loop, so configuring is not measured. BM_LevelComparison uses no logger but runs batches
// of the same size, so the rates compare directly.
constexpr int kEntries = 100000;

class BenchLogger {
public:
    BenchLogger()
    {
        // mkdtemp writes the chosen name over the six X characters, so the pattern must be a
        // writable array, not a pointer to a literal.
        char pattern[] = "/tmp/quillon-logbench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        const std::string configuration = "<Configuration outFile='" + folder_ +
                                          "/bench.log' truncate='1' logLevel='LOG_LEVEL_WARNING'"
                                          " maxSizeInBytes='1048576' numberOfMaxLogFiles='3'/>";
        logger_.Configure(_bstr_t(configuration.c_str()));
    }
    ~BenchLogger()
    {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing out of the destructor.
        std::filesystem::remove_all(folder_, ignored);
    }
    CLogger& Logger() { return logger_; }

private:
    std::string folder_;
    CRingLogger logger_;
};

CLogger& Logger()
{
    static BenchLogger logger;
    return logger.Logger();
}

void LogEntries(benchmark::State& state, int level)
{
    CLogger& logger = Logger();
    for (auto _ : state) {
        for (int i = 0; i < kEntries; ++i) {
            benchmark::DoNotOptimize(logger.Log(level, L"TT-101", L"CDTMBase::_Upload (./DTMBase.cpp:512)",
                                                L"Upload finished", L"Parameters read: 150"));
        }
    }
    // One iteration counts as 100,000 items, so the reported rate is per entry.
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_LogEnabledLevel(benchmark::State& state) { LogEntries(state, LOG_LEVEL_ERROR); }
void BM_LogDisabledLevel(benchmark::State& state) { LogEntries(state, LOG_LEVEL_LIBRARY_TRACE); }

// What the filter itself costs: one atomic load and a comparison per entry.
void BM_LevelComparison(benchmark::State& state)
{
    static std::atomic<int> configured{LOG_LEVEL_WARNING};
    for (auto _ : state) {
        for (int i = 0; i < kEntries; ++i) {
            benchmark::DoNotOptimize(configured.load(std::memory_order_relaxed) < LOG_LEVEL_LIBRARY_TRACE);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

}  // namespace

// The fixed single iteration bounds the file output at 5 x 100,000 = 500,000 entries.
BENCHMARK(BM_LogEnabledLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LogDisabledLevel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LevelComparison)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
