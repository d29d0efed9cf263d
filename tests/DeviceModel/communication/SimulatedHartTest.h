// A test base with the HART communication service against the simulated Quillon behind the
// frame's HART channel, in one process: communication provider with its events thread, HART access
// object, a small store of the test's own, and the service's frame-side doubles.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "DeviceModel/communication/HARTCommunicationService.h"
#include "DeviceModel/model/HartBaseLibraryInterfaces.h"
#include "dtm/HART/CommunicationProvider.h"
#include "dtm/HART/HartAccessSynchron.h"
#include "dtm/runtime/apartments/GIT.h"
#include "frame/HartChannel.h"
#include "platform/com/Com.h"
#include "sim/QuillonDevice.h"
#include "tests/DeviceModel/communication/CommunicationTestSupport.h"
#include "tests/DeviceModel/communication/FrameDoubles.h"
#include "tests/dtm/HART/HartTestSupport.h"

namespace hartservicetest {

class SimulatedHartTest : public testing::Test {
protected:
    // The channel is connected to the device; the derived test fills the command table, then
    // calls Connect.
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        device->Transact(0, {});  // the power-up answer is collected: no cold-start bit from here on
        frame::HartChannel::Settings settings;
        settings.noAnswerTimeout = std::chrono::milliseconds(100);
        ASSERT_EQ(frame::HartChannel::CreateInstance(&channel, device, settings), S_OK);
        status.communicationCookie = GetGIT().RegisterInterface(channel.get(), IFdtCommunication::iid);
        provider.Initialize(&status, nullptr);
        access.SetCommunicationProvider(&provider);
        access.SetConnectParameters(L"QUILLON-1", 0, L"");
    }
    // Hands the service its HART access object.
    void Connect() { service.SetLibraryInterfaces(&libraryInterfaces); }
    void TearDown() override
    {
        provider.Terminate();
        EXPECT_TRUE(static_cast<frame::HartChannel*>(channel.get())->Close());
        GetGIT().RevokeInterface(status.communicationCookie);
        channel = nullptr;
        CoUninitialize();
    }
    unsigned Transactions() { return static_cast<frame::HartChannel*>(channel.get())->GetStatistics().transactions; }

    std::shared_ptr<sim::QuillonDevice> device = std::make_shared<sim::QuillonDevice>();
    ComPtr<IFdtCommunication> channel;
    harttest::TestStatus status;
    CCommunicationProvider provider;
    CHartAccessSynchron access;
    TestStore store;
    FakeDTM dtm;
    RecordingNotices notices;
    DialogContainer container;
    CHartBaseLibraryInterfaces libraryInterfaces{&access, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    CHARTCommunicationService service{&store.registry, &dtm, &store.services, &container, &notices};
};

}  // namespace hartservicetest
