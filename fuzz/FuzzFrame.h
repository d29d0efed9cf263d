// The frame of the targets that drive a Quillon DTM, as quillon-frame drives one: the calling
// thread is the frame's apartment, with the frame's container and its HART channel to a
// simulated Quillon. The DTM objects are of the Quillon class linked into the target (so that
// its code is instrumented with the target's), made without the class registry; they read their
// data files from the source tree and write their logs below a folder of the target's own.
//
// Each input gets a frame of its own, with its own device and channel: nothing of an earlier
// input remains, and nothing of the frame lives on between inputs (the process may end at any
// time between two of them, and a frame cannot be taken down once the process is ending).
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "frame/DtmSession.h"
#include "frame/FrameHost.h"

namespace fuzz {

class FuzzFrame {
public:
    // The folder the DTMs read their data files from (XML/, NLS/): the source tree unless a
    // target gives another, before its first DTM.
    static void UseDataFolder(const std::string& folder);

    // What every input's frame shares: the apartment, the DTMs' log folder, the device type the
    // DTM offers. Once per process, on the thread of the inputs (from LLVMFuzzerInitialize).
    static void Prepare();

    // The channel's answer documents pass `answerDocuments` when it is given.
    explicit FuzzFrame(std::function<std::wstring(unsigned, std::wstring)> answerDocuments = {});
    FuzzFrame(const FuzzFrame&) = delete;
    FuzzFrame& operator=(const FuzzFrame&) = delete;

    frame::FrameHost& Host() { return *host_; }
    // A new DTM object, not called yet.
    std::unique_ptr<frame::DtmSession> Create();
    // A new DTM taken as far as a frame takes a new one: InitNew, Environment, InitNew with the
    // Quillon device type, Config.
    std::unique_ptr<frame::DtmSession> CreateConfigured();
    // A DTM loaded from the stream and configured; a FrameError when any step fails.
    std::unique_ptr<frame::DtmSession> CreateLoaded(std::span<const std::uint8_t> stream);
    // Hands the frame's channel to the DTM, opens its online session as its online control does
    // (the DTM connects at its first online access and checks the device) and, once the DTM has
    // confirmed the device, serves messages until it is online or has reported an error; whether
    // it is online.
    bool GoOnline(frame::DtmSession& dtm);

    // The Quillon device type as the DTM's information offers it, and the frame's user.
    static const std::wstring& DeviceType();
    static const std::wstring& UserInformation();
    // The stream a new, configured DTM saves.
    static const frame::ByteVector& NewStream();

private:
    std::unique_ptr<frame::FrameHost> host_;
};

}  // namespace fuzz
