// The DTM side of HART communication wired to the simulated Quillon in one process: the
// frame's HART channel transacts with the device, the communication provider with its events
// thread and the HART access object talk FDT documents to it. Needs COM initialised around it.
#pragma once

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "dtm/HART/CommunicationProvider.h"
#include "dtm/HART/HartAccessSynchron.h"
#include "dtm/runtime/apartments/GIT.h"
#include "frame/HartChannel.h"
#include "sim/QuillonDevice.h"
#include "tests/dtm/HART/HartTestSupport.h"

namespace hartservicetest {

struct SimulatedHartLink {
    explicit SimulatedHartLink(std::shared_ptr<sim::QuillonDevice> simulated,
                               std::chrono::milliseconds noAnswerTimeout = std::chrono::milliseconds(100))
        : device(std::move(simulated))
    {
        device->Transact(0, {});  // the power-up answer is collected: no cold-start bit from here on
        frame::HartChannel::Settings settings;
        settings.noAnswerTimeout = noAnswerTimeout;
        EXPECT_EQ(frame::HartChannel::CreateInstance(&channel, device, settings), S_OK);
        status.communicationCookie = GetGIT().RegisterInterface(channel.get(), IFdtCommunication::iid);
        provider.Initialize(&status, nullptr);
        access.SetCommunicationProvider(&provider);
        access.SetConnectParameters(L"QUILLON-1", 0, L"");
    }
    ~SimulatedHartLink()
    {
        provider.Terminate();
        EXPECT_TRUE(Channel()->Close());
        GetGIT().RevokeInterface(status.communicationCookie);
    }
    SimulatedHartLink(const SimulatedHartLink&) = delete;
    SimulatedHartLink& operator=(const SimulatedHartLink&) = delete;

    frame::HartChannel* Channel() { return static_cast<frame::HartChannel*>(channel.get()); }

    std::shared_ptr<sim::QuillonDevice> device;
    ComPtr<IFdtCommunication> channel;
    harttest::TestStatus status;
    CCommunicationProvider provider;
    CHartAccessSynchron access;
};

}  // namespace hartservicetest
