// The HART access object through the provider against the frame's HART channel and the simulated
// Quillon, in one process: the worker's calls run on a thread of their own, as on the DTM worker,
// while this thread serves the channel's apartment as the frame's thread does.
#include "dtm/HART/HartAccessSynchron.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "dtm/HART/CommunicationProvider.h"
#include "dtm/HART/HartAnswerReader.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/HartChannel.h"
#include "frame/HartDocuments.h"
#include "frame/MessagePump.h"
#include "platform/com/Com.h"
#include "platform/win32/Win32.h"
#include "tests/dtm/HART/HartTestSupport.h"
#include "tests/dtm/xml/LogCapture.h"
#include "tests/sim/SimTestSupport.h"

namespace {

using namespace std::chrono_literals;

class AccessOnChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        device = std::make_shared<sim::QuillonDevice>(clock, simtest::Constant(12.5));
        device->Transact(0, {});  // the power-up answer is collected: no cold-start bit from here on
        frame::HartChannel::Settings settings;
        settings.noAnswerTimeout = 100ms;
        settings.schemas = frame::LoadSchemaFolder(FRAME_SCHEMAS "/FDT1.2.1");
        ASSERT_EQ(frame::HartChannel::CreateInstance(&channelRef, device, settings), S_OK);
        channel = static_cast<frame::HartChannel*>(channelRef.get());
        status.communicationCookie = GetGIT().RegisterInterface(channelRef.get(), IFdtCommunication::iid);
        provider.Initialize(&status, nullptr);
        access.SetCommunicationProvider(&provider);
        access.SetConnectParameters(L"QUILLON-1", 0, L"");
        access.SetTimeouts(10000, 10000, 2000);
    }
    void TearDown() override
    {
        provider.Terminate();
        EXPECT_TRUE(channel->Close());
        GetGIT().RevokeInterface(status.communicationCookie);
        channelRef = nullptr;
        CoUninitialize();
    }

    // Runs the calls on a worker thread of its own apartment; the CBaseException they raise.
    std::optional<CBaseException> OnWorker(const std::function<void()>& calls)
    {
        std::atomic<bool> done{false};
        std::optional<CBaseException> raised;
        const DWORD frameThread = GetCurrentThreadId();
        std::thread worker([&] {
            CoInitialize(nullptr);
            try {
                calls();
            } catch (const CBaseException& error) {
                raised = error;
            }
            CoUninitialize();
            done = true;
            PostThreadMessage(frameThread, WM_NULL, 0, 0);  // wakes the frame thread's wait
        });
        EXPECT_TRUE(frame::PumpUntil([&] { return done.load(); }, 60s));
        worker.join();
        return raised;
    }
    _bstr_t Exchange(BYTE command, CDataExchangeStatus& exchangeStatus, const _bstr_t& request = L"")
    {
        _bstr_t data;
        const auto raised = OnWorker([&] { data = access.DataExchange(command, exchangeStatus, request); });
        EXPECT_FALSE(raised) << (raised ? WideToUtf8(raised->GetText().str()) : "");
        return data;
    }
    // Serves this thread until the condition holds (what it waits for may come from another
    // thread without a message to this one); false after a hang guard's time.
    static bool Eventually(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 6000; ++i) {
            frame::PumpWaiting();
            if (condition()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return condition();
    }
    // Returns once the device has had more commands than before (the answer of the last one is
    // delayed by the test's fault).
    void WaitForTheCommand(unsigned before)
    {
        for (int i = 0; i < 3000 && channel->GetStatistics().transactions == before; ++i)
            std::this_thread::sleep_for(10ms);
    }
    // Every request the channel took has had its answer (delivered or not).
    bool AllAnswered() const
    {
        const auto stats = channel->GetStatistics();
        return stats.answers + stats.undelivered >= stats.requests;
    }
    void Connect()
    {
        const auto raised = OnWorker([&] { access.Reconnect(); });
        ASSERT_FALSE(raised) << WideToUtf8(raised->GetText().str());
        ASSERT_TRUE(provider.IsOnline());
    }

    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::shared_ptr<sim::QuillonDevice> device;
    ComPtr<IFdtCommunication> channelRef;
    frame::HartChannel* channel = nullptr;
    harttest::TestStatus status;
    CCommunicationProvider provider;
    CHartAccessSynchron access;
};

TEST_F(AccessOnChannel, ConnectsExchangesDisconnectsReconnectsAndAborts)
{
    Connect();
    EXPECT_EQ(status.GetState(), DTMState::Online);
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProviderBase::Connected);
    EXPECT_EQ(provider.GetChannelSchemaVersion(), SchemaVersion(1, 2, 1, 0));
    EXPECT_EQ(channel->OpenConnections(), 1u);
    // The answer was handled on the events thread, which is neither the worker nor this thread.
    EXPECT_EQ(status.stateThreads[DTMState::Online], provider.GetEventsThreadId());
    EXPECT_NE(status.stateThreads[DTMState::GoingOnline], provider.GetEventsThreadId());

    CDataExchangeStatus exchangeStatus;
    const _bstr_t identity = Exchange(0, exchangeStatus);
    EXPECT_EQ(identity.length(), 44u) << WideToUtf8(identity.str());  // 22 bytes of command 0
    EXPECT_EQ(exchangeStatus.kind, CDataExchangeStatus::CommandResponse);
    EXPECT_EQ(exchangeStatus.code, 0);
    const _bstr_t moreStatus = Exchange(48, exchangeStatus);
    EXPECT_GT(moreStatus.length(), 0u);
    EXPECT_EQ(exchangeStatus.code, 0);

    ASSERT_FALSE(OnWorker([&] { access.Disconnect(); }));
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProviderBase::Disconnected);
    EXPECT_FALSE(access.IsConnected());

    Connect();
    Exchange(0, exchangeStatus);
    OnWorker([&] { access.Abort(); });
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProviderBase::Disconnected);
    EXPECT_TRUE(Eventually([&] { return channel->OpenConnections() == 0; }));
    EXPECT_EQ(channel->GetStatistics().refused, 0u);
}

TEST_F(AccessOnChannel, EachInjectedFaultEndsAsTheTablesSay)
{
    const struct {
        const char* name;
        sim::Fault fault;
        WORD error;  // 0: the exchange succeeds
        const wchar_t* detail;
        LONG kind;
        BYTE code;
    } cases[] = {
        {"no answer", sim::Fault::NoAnswer(), 563, nullptr, 0, 0},
        {"communication error", sim::Fault::CommunicationError(), 563, nullptr, 0, 0},
        {"answer past the time-out", sim::Fault::Delayed(4000ms), 568, L"0", 0, 0},
        {"wrong command number", sim::Fault::WrongCommandNumber(3), 555,
         L"Mismatch of request and response command number.", 0, 0},
        {"busy", sim::Fault::Busy(), 0, nullptr, CDataExchangeStatus::CommandResponse, 32},
        {"communication status", sim::Fault::WithCommunicationStatus(0x82), 0, nullptr,
         CDataExchangeStatus::CommunicationStatus, 0x82},
        {"wrong byte count", sim::Fault::WrongByteCount(2), 0, nullptr, CDataExchangeStatus::CommandResponse, 0},
    };
    Connect();
    for (const auto& c : cases) {
        device->InjectFault(c.fault.ForCommand(1));
        CDataExchangeStatus exchangeStatus;
        const auto raised = OnWorker([&] { access.DataExchange(1, exchangeStatus, L""); });
        // A late answer has come (and gone) before the next command is sent. A count taken before
        // the command would not do: the channel counts an answer only after its sink returned,
        // which may be after the waiter already has it.
        EXPECT_TRUE(Eventually([&] { return AllAnswered(); })) << c.name;
        if (c.error) {
            ASSERT_TRUE(raised) << c.name;
            EXPECT_EQ(raised->GetErrorCode(), c.error) << c.name;
            if (c.detail) {
                EXPECT_EQ(raised->GetText(), _bstr_t(c.detail)) << c.name;
            }
        } else {
            EXPECT_FALSE(raised) << c.name;
            EXPECT_EQ(exchangeStatus.kind, c.kind) << c.name;
            EXPECT_EQ(exchangeStatus.code, c.code) << c.name;
        }
        // The connection stays; the next command gets its own answer, never a late one.
        EXPECT_EQ(status.GetState(), DTMState::Online) << c.name;
        CDataExchangeStatus next;
        const _bstr_t identity = Exchange(0, next);
        EXPECT_EQ(identity.length(), 44u) << c.name;
    }
}

TEST_F(AccessOnChannel, ALostLinkEndsTheWaitingCommandAndTheConnection)
{
    Connect();
    device->InjectFault(sim::Fault::Delayed(3000ms).ForCommand(1));
    access.SetTimeouts(-1, -1, 30000);
    const _bstr_t reference = provider.GetCommunicationReference();
    const unsigned before = channel->GetStatistics().transactions;
    std::thread lose([&] {
        WaitForTheCommand(before);
        channel->AbortConnection(reference.str());
    });
    CDataExchangeStatus exchangeStatus;
    const auto raised = OnWorker([&] { access.DataExchange(1, exchangeStatus, L""); });
    lose.join();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 568);
    EXPECT_EQ(raised->GetText(), _bstr_t(L"3"));
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProviderBase::ConnectionLost);
    EXPECT_FALSE(access.IsConnected());
    const auto after = OnWorker([&] { access.DataExchange(0, exchangeStatus, L""); });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->GetErrorCode(), 546);
    Connect();  // the next command's reconnect
}

TEST_F(AccessOnChannel, TerminateEndsAWaitWithAnAnswerStillInFlight)
{
    Connect();
    device->InjectFault(sim::Fault::Delayed(2000ms).ForCommand(1));
    access.SetTimeouts(-1, -1, 60000);
    const unsigned before = channel->GetStatistics().transactions;
    std::thread terminate([&] {
        WaitForTheCommand(before);
        provider.Terminate();
    });
    CDataExchangeStatus exchangeStatus;
    const auto raised = OnWorker([&] { access.DataExchange(1, exchangeStatus, L""); });
    terminate.join();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 568);
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
}

// The frame's installed HART schema declares version 1.21; this channel is an FDT 1.2 one, which
// reports no version of its own (0.0.0.0).
TEST_F(AccessOnChannel, TheSystemTagIsSentOnlyUntilTheChannelsVersionIsKnown)
{
    ASSERT_TRUE(GetXMLLoader()->AddSchemas(std::string(FRAME_SCHEMAS "/FDT1.2.1").c_str(), false));
    frame::HartChannel::Settings settings;
    settings.fdt121 = false;
    ComPtr<IFdtCommunication> fdt12;
    ASSERT_EQ(frame::HartChannel::CreateInstance(&fdt12, device, settings), S_OK);
    GetGIT().RevokeInterface(status.communicationCookie);
    status.communicationCookie = GetGIT().RegisterInterface(fdt12.get(), IFdtCommunication::iid);

    xmltest::LogCapture log;
    ASSERT_FALSE(OnWorker([&] { access.Connect(L"QUILLON-1", 0, L"PLANT", SchemaVersion(1, 2, 1, 0)); }));
    EXPECT_NE(log.Take().find("fdt:systemTag=\"PLANT\""), std::string::npos);
    EXPECT_EQ(access.GetSchemaVersion(), SchemaVersion());
    ASSERT_FALSE(OnWorker([&] {
        access.Disconnect();
        access.Reconnect();
    }));
    const std::string again = log.Take();
    EXPECT_NE(again.find("ConnectRequest"), std::string::npos);
    EXPECT_EQ(again.find("systemTag"), std::string::npos) << again;
    EXPECT_TRUE(provider.IsOnline());
    provider.Terminate();
    EXPECT_TRUE(static_cast<frame::HartChannel*>(fdt12.get())->Close());
    GetXMLLoader()->ReleaseSchemaCache();
}

TEST(HartAccessWithoutProvider, RaisesNotInitializedAndAbortOnlyLogs)
{
    CHartAccessSynchron access;
    CDataExchangeStatus exchangeStatus;
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { access.Reconnect(); }, [&] { access.Disconnect(); },
             [&] { access.DataExchange(0, exchangeStatus, L""); }, [&] { access.IsConnected(); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const CBaseException& error) {
            EXPECT_EQ(error.GetErrorCode(), 528);
        }
    }
    xmltest::LogCapture log;
    access.Abort();
    const std::string logged = log.Take();
    EXPECT_NE(logged.find("Class is not initialized"), std::string::npos) << logged;
    EXPECT_NE(logged.find("CHartAccessSynchron::Abort"), std::string::npos) << logged;
}

// The channel's data exchange answers are all read from their text, without a document.
TEST(HartAnswerOfTheChannel, IsReadPlainly)
{
    const struct {
        std::uint8_t command, status, deviceStatus;
        sim::Bytes data;
    } cases[] = {
        {0, 0, 0, {0xFE, 0x26, 0x1D}}, {48, 32, 0x10, {}}, {255, 0x82, 0xFF, {0x00}}, {3, 0, 0, {1, 2, 3, 4, 0xAB}}};
    for (const auto& c : cases) {
        sim::Answer answer;
        answer.command = c.command;
        answer.status = c.status;
        answer.deviceStatus = c.deviceStatus;
        answer.data = c.data;
        const std::optional<HartAnswerParts> read = HartAnswerReader::Read(
            frame::DataExchangeResponseDocument(L"6b29fc40-ca47-1067-b31d-00dd010662da", answer));
        ASSERT_TRUE(read) << int{c.command};
        EXPECT_EQ(read->commandNumber, c.command);
        EXPECT_EQ(read->status.deviceStatus, c.deviceStatus);
        EXPECT_EQ(read->status.kind, answer.IsCommunicationStatus() ? CDataExchangeStatus::CommunicationStatus
                                                                    : CDataExchangeStatus::CommandResponse);
        EXPECT_EQ(read->status.code, c.status);
        EXPECT_EQ(read->byteArray.size(), 2 * c.data.size());
    }
}

}  // namespace
