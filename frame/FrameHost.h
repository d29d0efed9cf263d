// One frame application on the calling thread: its container, its HART channel to the simulated
// device, and the DTM sessions it creates. The thread must be a single-threaded apartment, and
// everything here is used on it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "frame/DtmSession.h"
#include "frame/FrameContainer.h"
#include "frame/HartChannel.h"
#include "frame/Project.h"
#include "sim/QuillonDevice.h"

namespace frame {

class FrameHost {
public:
    struct Settings {
        std::wstring schemaFolder;  // given to the DTMs as the frame's XML schema path
        std::chrono::milliseconds timeout{10000};
        HartChannel::Settings channel;
    };

    FrameHost(Settings settings, std::shared_ptr<sim::QuillonDevice> device);
    // Closes the channel; the sessions must be gone.
    ~FrameHost();
    FrameHost(const FrameHost&) = delete;
    FrameHost& operator=(const FrameHost&) = delete;

    FrameContainer& Container() { return *container_; }
    HartChannel& Channel() { return *channel_; }
    IFdtCommunication* Communication() { return channel_.get(); }
    sim::QuillonDevice& Device() { return *device_; }
    std::chrono::milliseconds Timeout() const { return settings_.timeout; }

    // A new DTM object of the class, created through the class registry.
    std::unique_ptr<DtmSession> Create(const CLSID& classId, const std::wstring& systemTag);

private:
    Settings settings_;
    std::shared_ptr<sim::QuillonDevice> device_;
    ComPtr<FrameContainer> container_;
    ComPtr<HartChannel> channel_;
};

// The class id of a ProgID in the class registry; FrameError when it is not registered.
CLSID ClassOf(const std::wstring& progId);
// The library the class registry names for a class; empty when none.
std::wstring LibraryOf(const CLSID& classId);
// The class's ProgID (escaped, as the registry file's text), else its class id as text.
std::string ClassName(const CLSID& classId);

}  // namespace frame
