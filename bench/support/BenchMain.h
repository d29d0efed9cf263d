// The main of a benchmark program with a frame: runs the benchmarks the command line names,
// closes the frame at the end of main (see FrameSlot), then prints the goals. A program whose
// goals are measured over all of its runs adds them in addGoals, which runs before the print.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/support/BenchFrame.h"
#include "bench/support/Goals.h"

namespace benchsupport {

template <class Frame>
int RunBenchmarks(int argc, char** argv, void (*addGoals)() = nullptr)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FrameSlot<Frame>().reset();
    if (addGoals) addGoals();
    TheGoals().Print();
    return 0;
}

}  // namespace benchsupport
