// The online control opened by a frame on a Quillon DTM whose data set is loaded (the DTM is online
// to the simulated device, its online data set read once by an earlier control): the CPU time
// from the control's creation until its first view is drawn, and the CPU time an open control
// uses over a pumped second in which no timer of its is due (between two refresh cycles). The
// figures are set against their goals after the runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/BenchFrame.h"
#include "bench/support/BenchMain.h"
#include "bench/support/CpuTime.h"
#include "bench/support/Goals.h"
#include "dtm/interfaces/IDTMBaseServices.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameHost.h"
#include "frame/Installation.h"
#include "frame/gui/HostedControl.h"
#include "platform/com/Guid.h"
#include "platform/ui/UserInterface.h"
#include "platform/win32/Messages.h"

namespace {

constexpr wchar_t kOnlineFunction[] =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall "
    L"func:functionId='3'/></FDT>";
constexpr RECT kPlace{0, 0, 900, 700};

// Serves the frame thread's messages (and the DTM's calls into it) until the condition holds or
// the time is over. It sleeps until a message arrives: a loop that woke up on its own would
// measure itself.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), 0xFF);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The view on show: a visible dialog in the control's splitter.
HWND ShownView(HWND root)
{
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == L"QuillonFdtSplitter") {
            for (HWND pane = GetWindow(child, GW_CHILD); pane; pane = GetWindow(pane, GW_HWNDNEXT))
                if (ClassOf(pane) == L"#32770" && IsWindowVisible(pane) && GetWindow(pane, GW_CHILD)) return pane;
        }
        if (HWND found = ShownView(child)) return found;
    }
    return nullptr;
}

class Frame {
public:
    Frame() : frame_("quillon-bench-ui", {}), host_(&frame_.Host())
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        started_ = quillon::ui::StartUserInterface();
        frame::RegisterLibrary(QUILLON_ONLINE_LIBRARY_PATH);
        host_->Container().SetSaveHandler([](const std::wstring&) { return true; });
        session_ = host_->Create(frame::ClassOf(L"Quillon.DTMCore"), L"QUILLON-UI");
        session_->InitNew();
        session_->Environment();
        session_->InitNew(frame::FirstDeviceType(session_->Information()));
        session_->Config(frame::UserInformationDocument(L"maintenance"));
        session_->SetCommunication(host_->Communication());
        window_ = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr, nullptr,
                                  nullptr);
        ComPtr<IDtmActiveXInformation> information;
        ComPtr<IDtm>(session_->Dtm()).As(information);
        BSTR text = nullptr;
        if (information && SUCCEEDED(information->GetActiveXGuid(_bstr_t(kOnlineFunction), &text)))
            GuidFromString(_bstr_t(text, false).str(), control_);
        // A first control brings the DTM online and reads its online data set.
        auto first = Open();
        loaded_ = PumpUntil([&] { return DtmItem(L"IsConsistencyUploadNeeded") == L"0"; }, std::chrono::seconds(60));
        first->Release();
        PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    ~Frame()
    {
        if (window_) DestroyWindow(window_);
        if (session_) session_->Release();
    }
    bool Ready() const { return started_ && loaded_; }
    std::unique_ptr<frame::HostedControl> Open()
    {
        return std::make_unique<frame::HostedControl>(control_, window_, kPlace, L"online-bench", kOnlineFunction,
                                                      session_->Dtm());
    }
    std::wstring DtmItem(const wchar_t* name)
    {
        ComPtr<IDTMBaseServices> services;
        ComPtr<IDtm>(session_->Dtm()).As(services);
        _variant_t value;
        if (!services || FAILED(services->GetItem(_bstr_t(name), &value))) return L"";
        _variant_t text;
        if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)) || !text.bstrVal) return L"";
        return text.bstrVal;
    }

private:
    benchsupport::BenchFrame frame_;
    frame::FrameHost* host_;
    std::unique_ptr<frame::DtmSession> session_;
    HWND window_ = nullptr;
    CLSID control_{};
    bool started_ = false;
    bool loaded_ = false;
};

void OpenUntilFirstViewDrawn(benchmark::State& state)
{
    Frame& frame = benchsupport::TheFrame<Frame>();
    if (!frame.Ready()) {
        state.SkipWithError("the DTM did not come online with its data set read");
        return;
    }
    double thread = 0;
    double process = 0;
    double idle = 0;
    double idleThread = 0;
    double idleWall = 0;
    for (auto _ : state) {
        const double threadBefore = benchsupport::ThreadCpuSeconds();
        const double processBefore = benchsupport::ProcessCpuSeconds();
        auto control = frame.Open();
        HWND view = nullptr;
        PumpUntil([&] { return (view = ShownView(control->Window())) != nullptr; }, std::chrono::seconds(30));
        if (view) UpdateWindow(view);
        thread += benchsupport::ThreadCpuSeconds() - threadBefore;
        process += benchsupport::ProcessCpuSeconds() - processBefore;
        state.PauseTiming();
        // Let the device reads of the view run through, then a second with no timer of the control
        // due (its cyclic refresh comes every five seconds).
        PumpUntil([] { return false; }, std::chrono::milliseconds(1500));
        const double idleBefore = benchsupport::ProcessCpuSeconds();
        const double idleThreadBefore = benchsupport::ThreadCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        PumpUntil([] { return false; }, std::chrono::milliseconds(1000));
        idle += benchsupport::ProcessCpuSeconds() - idleBefore;
        idleThread += benchsupport::ThreadCpuSeconds() - idleThreadBefore;
        idleWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        control->Release();
        PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        state.ResumeTiming();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["frame_thread_cpu_ms"] = thread * 1000 / runs;
    state.counters["process_cpu_ms"] = process * 1000 / runs;
    state.counters["idle_cpu_ms_per_s"] = idleWall > 0 ? idle * 1000 / idleWall : 0;
    state.counters["idle_frame_thread_cpu_ms_per_s"] = idleWall > 0 ? idleThread * 1000 / idleWall : 0;
    // Kept for the print at the end of the program.
    auto& goals = benchsupport::TheGoals();
    goals.Add("online control: frame thread CPU until its first view is drawn", thread * 1000 / runs,
              benchsupport::Goals::Kind::AtMost, 100, "ms", true);
    goals.Add("online control: process CPU until its first view is drawn", process * 1000 / runs,
              benchsupport::Goals::Kind::AtMost, 100, "ms", true);
    goals.Add("online control open between refresh cycles: frame thread CPU per second",
              idleWall > 0 ? idleThread * 1000 / idleWall : 0, benchsupport::Goals::Kind::AtMost, 1, "ms/s", true);
    goals.Add("online control open between refresh cycles: process CPU per second",
              idleWall > 0 ? idle * 1000 / idleWall : 0, benchsupport::Goals::Kind::AtMost, 1, "ms/s", true);
}

}  // namespace

BENCHMARK(OpenUntilFirstViewDrawn)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return benchsupport::RunBenchmarks<Frame>(argc, argv); }
