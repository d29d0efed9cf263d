// The channel as the gate to the device, in this process: once it is closed, the transaction on
// the wire ends with the device's answer and every later request is answered at once with a
// communication error, without a transaction. The record a stopped job is judged by, the account
// that a stop neither waits for nor says twice, and a signal handler taken away while a dispatch
// may still call it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/HartChannel.h"
#include "frame/JobAccount.h"
#include "frame/MessagePump.h"
#include "platform/com/Com.h"
#include "platform/win32/Console.h"
#include "tests/frame/ChannelTestSupport.h"
#include "tests/sim/SimTestSupport.h"

namespace gate {
using frame::ChangeFate;
using frame::ChannelGate;
using frame::HartChannel;
using frame::JobAccount;
using frametest::ParseAnswer;
using frametest::RecordingSink;
using namespace std::chrono_literals;

constexpr wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// A one-way latch between threads.
class Latch {
public:
    void Open()
    {
        const std::lock_guard<std::mutex> locked(lock_);
        open_ = true;
        opened_.notify_all();
    }
    // Whether it opened within the bound (a test that never opens it fails instead of hanging).
    bool Await(std::chrono::milliseconds bound = 60s)
    {
        std::unique_lock<std::mutex> locked(lock_);
        return opened_.wait_for(locked, bound, [&] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

class Gate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        device = std::make_shared<sim::QuillonDevice>(std::make_shared<sim::ManualClock>(), simtest::Constant(12.5));
        device->Transact(0, {});
        settings.noAnswerTimeout = 50ms;
        settings.gate = wire;
        // The first answer to command 1 is held until the test lets it go.
        settings.holdAnswer = [this](unsigned command, const ChannelGate&) {
            if (command != 1 || heldOnce.exchange(true)) return;
            held.Open();
            release.Await();
        };
        ASSERT_EQ(RecordingSink::CreateInstance(&sinkRef), S_OK);
        sink = static_cast<RecordingSink*>(sinkRef.get());
        ComPtr<IFdtCommunication> created;
        ASSERT_EQ(HartChannel::CreateInstance(&created, device, settings), S_OK);
        channel = created;
        impl = static_cast<HartChannel*>(created.get());
    }
    void TearDown() override
    {
        release.Open();
        EXPECT_TRUE(impl->Close());
        channel = nullptr;
        sinkRef = nullptr;
        CoUninitialize();
    }
    bool WaitForAnswers(std::size_t count)
    {
        return frame::PumpUntil([&] { return sink->received.size() >= count; }, 10s);
    }
    VARIANT_BOOL Connect(const wchar_t* invokeId)
    {
        VARIANT_BOOL taken = VARIANT_FALSE;
        EXPECT_EQ(channel->ConnectRequest(sinkRef, _bstr_t(invokeId), _bstr_t(kHart),
                                          _bstr_t(frametest::ConnectRequestText(0)), &taken),
                  S_OK);
        return taken;
    }
    void Request(int command, const wchar_t* invokeId, const std::string& hex = "")
    {
        VARIANT_BOOL taken = VARIANT_FALSE;
        EXPECT_EQ(channel->TransactionRequest(
                      _bstr_t(invokeId), _bstr_t(frametest::DataExchangeRequestText(command, reference, hex)), &taken),
                  S_OK);
        EXPECT_EQ(taken, VARIANT_TRUE);
    }
    frametest::ParsedAnswer AnswerTo(const wchar_t* invokeId)
    {
        for (const frametest::Received& received : sink->received)
            if (received.invokeId == invokeId) return ParseAnswer(received.document);
        return {};
    }

    std::shared_ptr<ChannelGate> wire = std::make_shared<ChannelGate>();
    std::shared_ptr<sim::QuillonDevice> device;
    HartChannel::Settings settings;
    std::atomic<bool> heldOnce{false};
    Latch held;
    Latch release;
    ComPtr<IFdtCommunication> channel;
    HartChannel* impl = nullptr;
    ComPtr<IFdtCommunicationEvents> sinkRef;
    RecordingSink* sink = nullptr;
    std::wstring reference;
};

// The stop comes while the device's answer to command 1 is on its way; two requests are queued
// behind it, one more comes after the stop: only command 1 ever reaches the device.
TEST_F(Gate, AfterAStopTheDeviceIsAskedForNothingMore)
{
    ASSERT_EQ(Connect(L"connect-1"), VARIANT_TRUE);
    ASSERT_TRUE(WaitForAnswers(1));
    reference = ParseAnswer(sink->received.back().document).reference;
    Request(1, L"under-way");
    ASSERT_TRUE(held.Await());
    Request(13, L"queued-read");
    Request(17, L"queued-write", "41 42 43");
    EXPECT_TRUE(wire->Stop("the test stopped it"));
    EXPECT_FALSE(wire->Stop("a second stop")) << "the first stop's reason stays";
    release.Open();
    ASSERT_TRUE(WaitForAnswers(4));
    Request(0, L"after-the-stop");
    ASSERT_TRUE(WaitForAnswers(5));

    EXPECT_EQ(AnswerTo(L"under-way").element, L"DataExchangeResponse") << "the transaction on the wire ends";
    for (const wchar_t* turned : {L"queued-read", L"queued-write", L"after-the-stop"}) {
        const frametest::ParsedAnswer answer = AnswerTo(turned);
        EXPECT_EQ(answer.element, L"CommunicationError") << WideToUtf8(turned);
        EXPECT_NE(answer.descriptor.find(L"the test stopped it"), std::wstring::npos) << WideToUtf8(answer.descriptor);
    }
    const HartChannel::Statistics statistics = impl->GetStatistics();
    EXPECT_EQ(statistics.transactions, 1u);
    EXPECT_EQ(statistics.commands.size(), 1u);
    EXPECT_EQ(statistics.turnedAway, 3u);
    const std::vector<ChannelGate::Transaction> record = wire->Since(0);
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].command, 1u);
    EXPECT_EQ(record[0].came, ChannelGate::Came::Answer);
    const ChannelGate::Standing stop = wire->AtStop();
    EXPECT_TRUE(stop.underWay);
    EXPECT_EQ(stop.turnedAway, 3u);

    // What asks nothing of the device is still served; a new connection is not made.
    VARIANT_BOOL taken = VARIANT_FALSE;
    ASSERT_EQ(channel->DisconnectRequest(_bstr_t(L"disconnect-1"), _bstr_t(frametest::DisconnectRequestText(reference)),
                                         &taken),
              S_OK);
    ASSERT_EQ(taken, VARIANT_TRUE);
    ASSERT_EQ(Connect(L"connect-2"), VARIANT_TRUE);
    ASSERT_TRUE(WaitForAnswers(7));
    EXPECT_EQ(AnswerTo(L"disconnect-1").element, L"DisconnectResponse");
    EXPECT_EQ(AnswerTo(L"connect-2").element, L"CommunicationError");
    EXPECT_EQ(impl->GetStatistics().transactions, 1u);
}

// ----- a write judged by the record since it began

struct WireRow {
    const char* name;
    std::vector<ChannelGate::Transaction> record;
    std::optional<unsigned> command;  // the write's command when the DTM named it
    frame::WireVerdict::Kind kind;
    unsigned tries;
};

void PrintTo(const WireRow& row, std::ostream* out) { *out << row.name; }

using Came = ChannelGate::Came;
const WireRow kWireRows[] = {
    {"OnlyTheReadItNeeded", {{15, false, Came::Answer, 0}}, 35u, frame::WireVerdict::Kind::NotSent, 0},
    {"ReadsCarryNoDataSoNothingWasWritten",
     {{1, false, Came::Answer, 0}, {15, false, Came::Nothing, 0}},
     std::nullopt,
     frame::WireVerdict::Kind::NotSent,
     0},
    {"TheWriteOnTheWireWithoutAnAnswer",
     {{15, false, Came::Answer, 0}, {35, true, Came::Nothing, 0}},
     std::nullopt,
     frame::WireVerdict::Kind::Unanswered,
     1},
    {"EveryTryBusy",
     {{22, true, Came::Answer, 32}, {22, true, Came::Answer, 32}},
     22u,
     frame::WireVerdict::Kind::Answered,
     2},
    {"BusyThenALinkThatBroke",
     {{22, true, Came::Answer, 32}, {22, true, Came::Broken, 0}},
     22u,
     frame::WireVerdict::Kind::Unanswered,
     2},
    {"TakenThenReadBack",
     {{35, true, Came::Answer, 0}, {15, false, Came::Answer, 0}},
     35u,
     frame::WireVerdict::Kind::Answered,
     1},
    // A download's command carried out, then sent again and not answered: the device holds the value.
    {"TakenThenSentAgainWithoutAnAnswer",
     {{18, true, Came::Answer, 0}, {18, true, Came::Nothing, 0}},
     18u,
     frame::WireVerdict::Kind::Answered,
     2},
};

class WireVerdicts : public ::testing::TestWithParam<WireRow> {};

TEST_P(WireVerdicts, JudgeAWriteByWhatWentOnTheWire)
{
    const WireRow& row = GetParam();
    const frame::WireVerdict verdict = frame::WriteOnTheWire(row.record, row.command);
    EXPECT_EQ(verdict.kind, row.kind);
    EXPECT_EQ(verdict.tries, row.tries);
}

INSTANTIATE_TEST_SUITE_P(Frame, WireVerdicts, ::testing::ValuesIn(kWireRows),
                         [](const ::testing::TestParamInfo<WireRow>& info) { return std::string(info.param.name); });

// ----- the account of a job stopped from outside

std::string Text(const JobAccount& account)
{
    std::string text;
    for (const std::string& line : account.Lines()) text += line + "\n";
    return text;
}

// The watchdog cannot ask the stuck job which command writes the value: the record says whether
// any command that carried data went out since the write began, and what came back.
struct UnderWayRow {
    const char* name;
    std::vector<std::pair<unsigned, bool>> sent;       // command, carries data
    std::vector<std::optional<std::uint8_t>> answers;  // none: no answer yet
    const char* said;
    const char* unsaid;
};

void PrintTo(const UnderWayRow& row, std::ostream* out) { *out << row.name; }

const UnderWayRow kUnderWayRows[] = {
    {"AtTheReadItNeeds",
     {{15, false}},
     {std::nullopt},
     "the device was never sent upperRange_value = 80: the job ended before its write reached the device",
     "may hold"},
    {"AtTheWrite",
     {{15, false}, {35, true}},
     {0, std::nullopt},
     "the device may hold upperRange_value = 80: the write was under way when the job ended: command 35 was on the "
     "wire without an answer",
     "never sent"},
    {"AfterEveryTryWasBusy",
     {{35, true}, {35, true}},
     {32, 32},
     "the device does not hold upperRange_value = 80: the device refused it (command 35 answered with response code "
     "32)",
     "may hold"},
};

class UnderWay : public ::testing::TestWithParam<UnderWayRow> {};

TEST_P(UnderWay, AWriteIsJudgedByTheWireWhenTheJobIsStopped)
{
    const UnderWayRow& row = GetParam();
    auto wire = std::make_shared<ChannelGate>();
    JobAccount account("/p/q.qfp", wire);
    account.Ask("upperRange_value", "80");
    wire->Pass(0, false);  // before the write
    account.Change("upperRange_value", ChangeFate::Unanswered, "80", "the write was under way when the job ended");
    account.UnderWay("upperRange_value", wire->Mark());
    for (std::size_t i = 0; i < row.sent.size(); ++i) {
        const std::size_t at = *wire->Pass(row.sent[i].first, row.sent[i].second);
        if (row.answers[i]) wire->Answered(at, Came::Answer, *row.answers[i]);
    }
    wire->Stop("the job did not finish within 1 ms (--job-timeout)");
    account.Stopped();
    const std::string text = Text(account);
    EXPECT_NE(text.find(row.said), std::string::npos) << text;
    EXPECT_EQ(text.find(row.unsaid), std::string::npos) << text;
    EXPECT_FALSE(wire->Pass(35, true)) << "nothing passes a closed gate";
}

INSTANTIATE_TEST_SUITE_P(Frame, UnderWay, ::testing::ValuesIn(kUnderWayRows),
                         [](const ::testing::TestParamInfo<UnderWayRow>& info) {
                             return std::string(info.param.name);
                         });

// A stop while the file is being put in place neither waits for the file system nor claims either
// outcome; once the put returns, the account says what it did.
TEST(StoppedAccount, AStopWhileTheProjectIsPutInPlaceWaitsForNothing)
{
    JobAccount account("/p/q.qfp");
    account.Ask("longTag", "HALL");
    account.Change("longTag", ChangeFate::Held, "HALL");
    std::string said;
    const std::string why = account.SaveProject([&] {
        // The stop on another thread, while this put holds on: it must end on its own.
        std::future<void> stop = std::async(std::launch::async, [&] {
            account.Stopped();
            said = Text(account);
        });
        EXPECT_EQ(stop.wait_for(60s), std::future_status::ready) << "the stop waited for the put";
        stop.wait();
        return std::string();
    });
    EXPECT_EQ(why, "");
    EXPECT_NE(said.find("the project /p/q.qfp was being put in place when the job was stopped: it holds either what it "
                        "held before or this job's DTM, whole"),
              std::string::npos)
        << said;
    EXPECT_NE(Text(account).find("the project /p/q.qfp keeps longTag = HALL"), std::string::npos) << Text(account);
    EXPECT_NE(account.SaveProject([] { return std::string(); }), "") << "a stopped job puts nothing in place";
}

// Whoever ends the job says its account once; a later one waits for the first to have said it.
TEST(StoppedAccount, IsSaidOncePerJob)
{
    JobAccount account("/p/q.qfp");
    account.Ask("longTag", "HALL");
    account.Interrupted("SIGINT");
    const std::optional<JobAccount::Words> first = account.Say();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->interrupted, "SIGINT");
    EXPECT_FALSE(account.Say());
    EXPECT_FALSE(account.AwaitSaid(0ms));
    account.Said();
    EXPECT_TRUE(account.AwaitSaid(0ms));
}

// A signal that comes once the account is being said leaves the job as the account says it ended:
// the gate stays as it was and the account names no interrupt. One before it closes the gate.
TEST(StoppedAccount, ASignalOnceTheAccountIsSaidChangesNothing)
{
    const auto gate = std::make_shared<ChannelGate>();
    JobAccount account("/p/q.qfp", gate);
    ASSERT_TRUE(account.Say());
    EXPECT_FALSE(account.Interrupted("SIGQUIT"));
    EXPECT_FALSE(gate->Stopped());
    EXPECT_EQ(account.InterruptedBy(), "");

    JobAccount running("/p/q.qfp", gate);
    EXPECT_TRUE(running.Interrupted("SIGHUP"));
    EXPECT_EQ(gate->Why(), "the job was interrupted (SIGHUP)");
    const std::optional<JobAccount::Words> words = running.Say();
    ASSERT_TRUE(words);
    EXPECT_EQ(words->interrupted, "SIGHUP");
}

// ----- a handler taken away while a dispatch may still call it

std::atomic<bool> removing{false};
std::atomic<bool> returned{false};
Latch entered;

BOOL SlowHandler(DWORD)
{
    entered.Open();
    // It returns only once its removal has begun: a removal that did not wait for it would be
    // over before it returns.
    while (!removing.load()) std::this_thread::yield();
    returned = true;
    return TRUE;
}

TEST(ConsoleHandlers, ARemovalWaitsForTheDispatchThatMayCallTheHandler)
{
    ASSERT_TRUE(SetConsoleCtrlHandler(&SlowHandler, TRUE));
    ASSERT_EQ(kill(getpid(), SIGHUP), 0);
    ASSERT_TRUE(entered.Await());
    removing = true;
    EXPECT_TRUE(SetConsoleCtrlHandler(&SlowHandler, FALSE));
    EXPECT_TRUE(returned.load()) << "the handler was still running when its removal returned";
}

}  // namespace gate
