// An idle user-interface thread uses no CPU: its loop sleeps in the toolkit's dispatcher until
// a message, an event or a timer is due. The counter gives the CPU time the whole process used
// per second of an idle loop with a dialog on screen (offscreen platform); it should stay near 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench/support/CpuTime.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UserInterface.h"

namespace {

HWND ShowSampleDialog()
{
    DialogTemplate t;
    t.style |= WS_VISIBLE;
    t.cx = 160;
    t.cy = 60;
    t.title = L"Idle";
    t.items = {{WC_STATIC, L"Waiting", -1, WS_VISIBLE, 0, 7, 7, 80, 8},
               {WC_BUTTON, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 103, 39, 50, 14}};
    return CreateDialogIndirectParamW(nullptr, &t, nullptr, nullptr, 0);
}

void IdleLoop(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!quillon::ui::StartUserInterface()) {
        state.SkipWithError("the user interface cannot start");
        return;
    }
    HWND dialog = ShowSampleDialog();
    const UINT idleMilliseconds = static_cast<UINT>(state.range(0));
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        SetTimer(nullptr, 0, idleMilliseconds, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            PostQuitMessage(0);
        });
        double cpuBefore = benchsupport::ProcessCpuSeconds();
        auto wallBefore = std::chrono::steady_clock::now();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (!IsDialogMessageW(dialog, &msg)) DispatchMessageW(&msg);
        }
        cpu += benchsupport::ProcessCpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    state.counters["cpu_ms_per_idle_s"] = wall > 0 ? cpu * 1000 / wall : 0;
    DestroyWindow(dialog);
}

}  // namespace

BENCHMARK(IdleLoop)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
