// The process as a frame for a benchmark: the DTM library registered in a class registry of a
// temporary folder of its own, the calling thread as the frame's apartment, and a frame host
// with a simulated device on its HART channel. Each benchmark program defines
// QUILLON_LIBRARY_PATH and QUILLON_FRAME_SCHEMAS.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "frame/FrameHost.h"
#include "frame/Installation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"

namespace benchsupport {

class BenchFrame {
public:
    BenchFrame(const std::string& name, frame::FrameHost::Settings settings)
    {
        folder_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // The registry in a place the variable names, or with QUILLON_BENCH_REGISTRY=default in the
        // user's own default place (under XDG_CONFIG_HOME, judged from the root), as a user's frame has it.
        const char* place = std::getenv("QUILLON_BENCH_REGISTRY");
        if (place && std::string(place) == "default") {
            ::unsetenv("QUILLON_CLASS_REGISTRY");
            ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        } else {
            ::setenv("QUILLON_CLASS_REGISTRY", (folder_ / "classes.reg").c_str(), 1);
        }
        frame::RegisterLibrary(QUILLON_LIBRARY_PATH);
        CoInitialize(nullptr);
        settings.schemaFolder = Utf8ToWide(QUILLON_FRAME_SCHEMAS);
        host_ = std::make_unique<frame::FrameHost>(settings, std::make_shared<sim::QuillonDevice>());
    }
    ~BenchFrame()
    {
        host_.reset();
        CoUninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchFrame(const BenchFrame&) = delete;
    BenchFrame& operator=(const BenchFrame&) = delete;

    frame::FrameHost& Host() { return *host_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<frame::FrameHost> host_;
};

// A benchmark program's own frame, made on first use. It is closed at the end of main, not among
// the static destructors at exit: closing waits on the platform's own per-thread state, which is
// gone by then.
template <class Frame>
std::unique_ptr<Frame>& FrameSlot()
{
    static std::unique_ptr<Frame> frame;
    return frame;
}

template <class Frame>
Frame& TheFrame()
{
    auto& frame = FrameSlot<Frame>();
    if (!frame) frame = std::make_unique<Frame>();
    return *frame;
}

}  // namespace benchsupport
