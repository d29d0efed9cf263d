// The frame's HART channel against the simulated Quillon, driven with hand-written request
// documents as a DTM writes them; every answer is read back from the channel's documents.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "frame/HartChannel.h"
#include "frame/FrameError.h"
#include "frame/HartDocuments.h"
#include "frame/MessagePump.h"
#include "platform/com/Com.h"
#include "platform/win32/SystemInfo.h"
#include "platform/xml/Xml.h"
#include "tests/frame/ChannelTestSupport.h"
#include "tests/platform/win32/ThreadTestSupport.h"
#include "tests/sim/SimTestSupport.h"

namespace {
using frame::HartChannel;
using frametest::ParseAnswer;
using frametest::ParsedAnswer;
using frametest::RecordingSink;
using namespace std::chrono_literals;

// HART's protocol id as a connect request passes it, without braces. The refusal test uses an id
// that differs from it in one digit, 1497 for 1498.
constexpr wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";
// Expected data of command 0, as the answer documents spell it: upper-case hex pairs with single
// spaces, compared as text. The answer to command 11 in the table below is the first 19 of these
// 22 bytes, so a change here touches that row too.
constexpr const char* kIdentity = "FE E4 A1 05 07 03 01 08 00 3A 7C 21 05 00 00 00 00 00 F9 00 F9 01";

// Fixture that plays the DTM's side: it owns the simulated device, the answer sink and at most one
// channel at a time. A test fills in settings first, then calls Open or Connect, because the
// channel is created from the settings as they stand at that moment. Some tests call TearDown and
// SetUp themselves to get a fresh device, sink and channel for each row of a table.
class Channel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any COM object is made, and makes this thread a single-threaded apartment.
        // Calls from other threads to the objects created here therefore arrive through its
        // message loop, which is why the tests pump messages while they wait.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        // A constant input of 12.5 makes the measured value predictable: it is the 41 48 00 00 in
        // the expected answers below.
        device = std::make_shared<sim::QuillonDevice>(clock, simtest::Constant(12.5));
        device->Transact(0, {});  // the power-up answer is collected: no cold-start bit from here on
        // Ends the wait for a device that gives no answer. It does not cut off a late one: the
        // delayed faults below last 100 ms and more, and their data is still expected.
        settings.noAnswerTimeout = 50ms;
        // sinkRef holds the COM reference and sink is the same object seen as its class, so that
        // tests can read the recorded answers. The raw pointer is good only while sinkRef is held.
        ASSERT_EQ(RecordingSink::CreateInstance(&sinkRef), S_OK);
        sink = static_cast<RecordingSink*>(sinkRef.get());
    }
    // Undoes SetUp in reverse: close the channel, drop the interface pointers, leave COM. Members
    // not named here, such as settings, clock and reference, keep their values when a test runs
    // SetUp again by hand.
    void TearDown() override
    {
        // impl is null in a test that opened no channel. Some tests have closed the channel
        // already, so Close has to return true on a second call as well.
        if (impl) {
            EXPECT_TRUE(impl->Close());
        }
        // The COM references go before CoUninitialize, since an interface pointer must not be
        // released after its apartment has been shut down.
        channel = nullptr;
        impl = nullptr;
        sinkRef = nullptr;
        CoUninitialize();
    }
    // Creates the channel on this thread from device and settings, and keeps it twice: channel
    // holds the reference, impl gives access to the calls that are not part of the COM interface.
    // The returned reference lives as long as channel does.
    HartChannel& Open()
    {
        ComPtr<IFdtCommunication> created;
        EXPECT_EQ(HartChannel::CreateInstance(&created, device, settings), S_OK);
        channel = created;
        impl = static_cast<HartChannel*>(created.get());
        return *impl;
    }
    // Pumps messages until the sink holds count answers, or returns false after 10 s. The count is
    // a total since SetUp, not a number of further answers: after a connect and two transactions
    // it is 3.
    bool WaitForAnswers(std::size_t count)
    {
        // The answers are delivered through this thread's message loop, so a wait that did not
        // pump would keep out the very calls it waits for.
        return frame::PumpUntil([&] { return sink->received.size() >= count; }, 10s);
    }
    // Needs at least one recorded answer. The result refers into the sink's list, so read it
    // before pumping for the next one.
    const frametest::Received& Last() { return sink->received.back(); }
    // Opens the channel if the test has not, asks for a connection and waits for the answer. The
    // result is the connection's reference, which the caller stores in the member reference if
    // Transact is to use it. A test that expects a failure ignores the result and looks at Last
    // instead.
    std::wstring Connect(int address = 0)
    {
        if (!impl) Open();
        VARIANT_BOOL taken = VARIANT_FALSE;
        EXPECT_EQ(channel->ConnectRequest(sinkRef, _bstr_t(L"connect-1"), _bstr_t(kHart),
                                          _bstr_t(frametest::ConnectRequestText(address)), &taken),
                  S_OK);
        EXPECT_EQ(taken, VARIANT_TRUE);
        // The size is read after the request was made. This works because the answer is not
        // delivered inside the ConnectRequest call but only once messages are pumped, so it is
        // still to come here.
        EXPECT_TRUE(WaitForAnswers(sink->received.size() + 1));
        return ParseAnswer(Last().document).reference;
    }
    // Sends a document as it is and returns whether the channel took it, without waiting for an
    // answer. A refusal is not a COM failure: the call gives S_OK either way, and only the flag
    // tells.
    VARIANT_BOOL Request(const std::wstring& document, const wchar_t* invokeId = L"transaction-1")
    {
        VARIANT_BOOL taken = VARIANT_FALSE;
        EXPECT_EQ(channel->TransactionRequest(_bstr_t(invokeId), _bstr_t(document), &taken), S_OK);
        return taken;
    }
    // Sends one command on the connection in reference and returns its parsed answer, so a Connect
    // must have set reference before. It waits for just one more answer and reads the last, so no
    // earlier request may still be unanswered.
    ParsedAnswer Transact(int command, const std::string& hex = "")
    {
        // Counted before the request, so that the wait is for an answer that arrives after it.
        const std::size_t before = sink->received.size();
        EXPECT_EQ(Request(frametest::DataExchangeRequestText(command, reference, hex)), VARIANT_TRUE);
        EXPECT_TRUE(WaitForAnswers(before + 1));
        EXPECT_EQ(Last().method, "OnTransactionResponse");
        return ParseAnswer(Last().document);
    }

    // Made once per test and handed to each device that SetUp creates, also when SetUp is run
    // again by hand.
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::shared_ptr<sim::QuillonDevice> device;
    // SetUp sets only the no-answer timeout, so any other change a test makes outlasts a TearDown
    // and SetUp called within that test.
    HartChannel::Settings settings;
    ComPtr<IFdtCommunication> channel;
    // Not an owner: it points at the object channel holds. Null means that no channel is open,
    // which Connect and TearDown both rely on.
    HartChannel* impl = nullptr;
    ComPtr<IFdtCommunicationEvents> sinkRef;
    RecordingSink* sink = nullptr;
    // Used by Transact. After a SetUp run by hand it still names a connection of the previous
    // channel, until the next Connect is stored in it.
    std::wstring reference;
};

// ----- connections

TEST_F(Channel, ConnectAnswersWithAReferenceAndTheChannelsVersion)
{
    // With the settings untouched the channel answers through OnConnectResponse2, the call that
    // also carries a version. The next test switches this off with fdt121.
    reference = Connect();
    const frametest::Received& answer = Last();
    EXPECT_EQ(answer.method, "OnConnectResponse2");
    EXPECT_EQ(answer.invokeId, L"connect-1");
    EXPECT_NE(answer.parentVersion.find(L"major=\"1\" minor=\"2\" release=\"1\" build=\"0\""), std::wstring::npos)
        << WideToUtf8(answer.parentVersion);
    const ParsedAnswer parsed = ParseAnswer(answer.document);
    EXPECT_EQ(parsed.element, L"ConnectResponse");
    EXPECT_EQ(parsed.tag, L"QUILLON-1");
    // The length of a GUID in text without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(reference.size(), 36u);
    EXPECT_EQ(impl->OpenConnections(), 1u);
}

TEST_F(Channel, AnFdt12ChannelAnswersWithoutAVersion)
{
    // Set before Connect, which creates the channel from these settings.
    settings.fdt121 = false;
    reference = Connect();
    EXPECT_EQ(Last().method, "OnConnectResponse");
    EXPECT_EQ(ParseAnswer(Last().document).element, L"ConnectResponse");
}

TEST_F(Channel, NoDeviceAtTheShortAddressIsNoConnection)
{
    Open();
    // The device still answers at address 0, so nothing is found at 5. The channel takes the
    // request all the same and reports the failure in the answer document, which is why Connect's
    // own checks pass.
    Connect(5);
    const ParsedAnswer parsed = ParseAnswer(Last().document);
    EXPECT_EQ(parsed.element, L"CommunicationError");
    EXPECT_EQ(parsed.error, L"noConnection");
    EXPECT_EQ(impl->OpenConnections(), 0u);
    // Moves the device to address 5. The same channel then connects there, so a failed attempt
    // leaves nothing behind that blocks the next one.
    device->SetNumber(sim::id::polling_address, 5);
    reference = Connect(5);
    EXPECT_EQ(ParseAnswer(Last().document).element, L"ConnectResponse");
}

TEST_F(Channel, ConnectsOfAnotherProtocolOrWithoutSinkAreRefused)
{
    Open();
    // Starts as true, so that the false expected below can only come from the channel having
    // written it.
    VARIANT_BOOL taken = VARIANT_TRUE;
    EXPECT_EQ(channel->ConnectRequest(sinkRef, _bstr_t(L"c"), _bstr_t(L"036D1497-387B-11D4-86E1-00E0987270B9"),
                                      _bstr_t(frametest::ConnectRequestText(0)), &taken),
              S_OK);
    // A foreign protocol is a refusal, S_OK with false, whereas the missing sink below is a bad
    // argument and fails with E_INVALIDARG. The flag is false in both cases.
    EXPECT_EQ(taken, VARIANT_FALSE);
    EXPECT_EQ(channel->ConnectRequest(nullptr, _bstr_t(L"c"), _bstr_t(kHart), _bstr_t(frametest::ConnectRequestText(0)),
                                      &taken),
              E_INVALIDARG);
    EXPECT_EQ(taken, VARIANT_FALSE);
    EXPECT_EQ(channel->ConnectRequest(sinkRef, _bstr_t(L"c"), _bstr_t(L"{036d1498-387b-11d4-86e1-00e0987270b9}"),
                                      _bstr_t(frametest::ConnectRequestText(0)), &taken),
              S_OK);
    EXPECT_EQ(taken, VARIANT_TRUE) << "the HART protocol id in any letter case and with braces";
    // Without a place for the flag the call fails with E_POINTER; that the document is empty as
    // well does not change the result.
    EXPECT_EQ(channel->ConnectRequest(sinkRef, _bstr_t(L"c"), _bstr_t(kHart), _bstr_t(L""), nullptr), E_POINTER);
}

TEST_F(Channel, AnswersComeLaterOnTheSinksOwnThread)
{
    reference = Connect();
    const std::size_t before = sink->received.size();
    EXPECT_EQ(Request(frametest::DataExchangeRequestText(1, reference)), VARIANT_TRUE);
    // No message has been pumped since the request, so even an answer that is ready could not have
    // reached the sink yet.
    EXPECT_EQ(sink->received.size(), before) << "the request returns before its answer";
    ASSERT_TRUE(WaitForAnswers(before + 1));
    // The sink was created on this thread, so its calls run here although the channel serves
    // requests on a thread of its own.
    EXPECT_EQ(Last().thread, GetCurrentThreadId());
    EXPECT_EQ(Last().invokeId, L"transaction-1");
}

TEST_F(Channel, RequestsAreServedOneAtATimeInOrder)
{
    reference = Connect();
    const std::size_t before = sink->received.size();
    const wchar_t* ids[] = {L"first", L"second", L"third"};
    // Not in numerical order, so that answers sorted by command would be told apart from answers
    // in the order of the requests.
    const int commands[] = {1, 13, 0};
    // The three are sent without pumping in between, so the later ones are asked before any answer
    // has been received.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Request(frametest::DataExchangeRequestText(commands[i], reference), ids[i]), VARIANT_TRUE);
    ASSERT_TRUE(WaitForAnswers(before + 3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sink->received[before + i].invokeId, ids[i]);
        EXPECT_EQ(ParseAnswer(sink->received[before + i].document).command, commands[i]);
    }
    EXPECT_EQ(impl->GetStatistics().transactions, 3u);
    // One entry for each of the three requests. The connect adds neither a transaction nor a
    // command 0 to the figures.
    EXPECT_EQ(impl->GetStatistics().commands, (std::map<std::uint8_t, unsigned>{{0, 1}, {1, 1}, {13, 1}}));
}

TEST_F(Channel, ItsCpuIsItsOwnThreadsAndIsKeptWhenItCloses)
{
    reference = Connect();
    // Gives the channel's thread some work, so that its CPU time is above zero.
    for (const int command : {0, 1, 13}) Transact(command);
    const std::chrono::nanoseconds served = impl->GetStatistics().cpu;
    EXPECT_GT(served, 0ns);
    // Work on this thread, where the requests were checked, is not the channel's.
    const std::chrono::nanoseconds start = CurrentThreadCpuTime();
    // Burns 40 ms of this thread's CPU time. The loop measures CPU time and not the clock on the
    // wall, so being scheduled out does not shorten the work.
    while (CurrentThreadCpuTime() - start < 40ms) {
    }
    // If this thread's work were counted, the figure would have grown by at least the 40 ms burnt
    // above. The limit of 20 ms leaves room for what the channel's own thread uses meanwhile.
    EXPECT_LT(impl->GetStatistics().cpu - served, 20ms);
    ASSERT_TRUE(impl->Close());
    const std::chrono::nanoseconds closed = impl->GetStatistics().cpu;
    EXPECT_GE(closed, served) << "the ended thread's CPU is kept";
    // Read twice after the close: the figure no longer moves.
    EXPECT_EQ(impl->GetStatistics().cpu, closed);
}

// ----- commands: request bytes in, response bytes out, through the documents

struct CommandCase {
    const char* what;
    int command;
    // Data bytes of the request as spaced hex pairs; empty for a command sent without data.
    const char* request;
    // The response code expected as the status of the answer; 0 except in the row for the unknown
    // command.
    int code;
    // Expected data as text. An empty string also means that the answer must hold no
    // CommunicationData element.
    const char* response;
};

// One device and one connection serve the rows in turn, so their order matters. Command 18
// overwrites the tag, so it has to come after command 13, which reads the tag, and command 11,
// which looks the device up by it. The request of command 11 is the first six bytes of the answer
// to command 13.
const CommandCase kCommands[] = {
    {"identity", 0, "", 0, kIdentity},
    {"primary variable: unit and big-endian float 12.5", 1, "", 0, "A1 41 48 00 00"},
    {"loop current and percent of range", 2, "", 0, "40 C0 00 00 41 48 00 00"},
    {"device variables asked by code", 9, "00 F4", 0, "00 00 5A A1 41 48 00 00 C0 F4 00 39 41 48 00 00 C0 52 65 C0 00"},
    {"message in packed ASCII", 12, "", 0,
     "4C 93 55 30 15 05 12 04 55 24 C3 0F 3A 01 C1 4E 01 05 50 50 D4 3D 28 20"},
    {"tag, descriptor and the HART date 1.3.2024", 13, "", 0,
     "45 52 4C 30 F3 B1 1C 14 E0 10 55 05 0D 43 D2 82 08 20 01 03 7C"},
    {"long tag in ASCII", 20, "", 0,
     "51 55 49 4C 4C 4F 4E 20 47 41 53 20 44 45 54 45 43 54 4F 52 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"identity by the packed tag", 11, "45 52 4C 30 F3 B1", 0,
     "FE E4 A1 05 07 03 01 08 00 3A 7C 21 05 00 00 00 00 00 F9"},
    {"writing tag, descriptor and date", 18, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 7D", 0,
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 7D"},
    {"a command the device does not know", 250, "", 64, ""},
};

TEST_F(Channel, CommandsTravelThroughTheDocumentsUnchanged)
{
    reference = Connect();
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.what);
        const ParsedAnswer answer = Transact(c.command, c.request);
        EXPECT_EQ(answer.element, L"DataExchangeResponse");
        EXPECT_EQ(answer.reference, reference);
        EXPECT_EQ(answer.command, c.command);
        // A non-zero code, such as 64 for the unknown command, is still a CommandResponse and not
        // an error answer: the device did reply, and its code is passed on.
        EXPECT_EQ(answer.statusKind, L"CommandResponse");
        EXPECT_EQ(answer.status, c.code);
        EXPECT_EQ(answer.data, c.response);
        EXPECT_EQ(answer.hasData, *c.response != '\0') << "no CommunicationData without data";
    }
}

// The hook through which a test hands the DTM damaged answer documents: it sees each one with
// its transaction's number, and the sink receives what it returns.
TEST_F(Channel, AnswerDocumentsPassTheTestsHook)
{
    std::vector<unsigned> numbers;  // written on the channel's thread, read after the answers came
    // Must be set before Connect creates the channel. The function captures numbers, a local of
    // this test, so each transaction has to be answered before the test returns.
    settings.answerDocuments = [&](unsigned number, std::wstring document) {
        numbers.push_back(number);
        return number == 1 ? L"<garbled" : document;
    };
    reference = Connect();
    EXPECT_EQ(Transact(1).element, L"DataExchangeResponse");
    const std::size_t before = sink->received.size();
    // Request and not Transact, because Transact would parse the answer, and this one is
    // deliberately not XML.
    EXPECT_EQ(Request(frametest::DataExchangeRequestText(1, reference, "")), VARIANT_TRUE);
    ASSERT_TRUE(WaitForAnswers(before + 1));
    EXPECT_EQ(Last().document, L"<garbled");
    // Numbering starts at 0 and counts transactions only: the connect answer did not pass through
    // the hook.
    EXPECT_EQ(numbers, (std::vector<unsigned>{0, 1}));
}

TEST_F(Channel, WrittenValuesAreReadBack)
{
    reference = Connect();
    // The device echoes the written bytes in its answer, so only the separate read below shows
    // that they were stored.
    Transact(18, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 7D");
    const ParsedAnswer read = Transact(13);
    EXPECT_EQ(read.data, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 7D");
    EXPECT_NE(read.deviceStatus & 0x40, 0) << "the configuration-changed bit is carried in deviceStatus";
}

// ----- every injected fault, as the frame's answer document shows it

struct FaultCase {
    const char* what;
    sim::Fault fault;
    int command;
    std::wstring element;
    // The command number expected in the answer, which need not be the one asked. It is -1 where
    // the answer is a CommunicationError, which carries no command.
    int answeredCommand;
    std::wstring statusKind;
    // The response code or the communication status, as statusKind says; -1 where the answer has
    // neither.
    int status;
    const char* data;
    // Empty where a DataExchangeResponse is expected, otherwise the error of the
    // CommunicationError document. The test also derives from it whether the answer names the tag.
    std::wstring error;
};

// The channel judges none of the device's answers: wrong lengths, a wrong command number and a
// foreign identity go on to the DTM as they came. Command 1 normally gives five bytes, so one
// short leaves four and two long gives seven. Only a device that does not answer, or a failed
// communication, becomes an error document.
const FaultCase kFaults[] = {
    {"busy", sim::Fault::Busy(), 1, L"DataExchangeResponse", 1, L"CommandResponse", 32, "", L""},
    {"another response code", sim::Fault::WithResponseCode(16), 1, L"DataExchangeResponse", 1, L"CommandResponse",
     16, "", L""},
    {"no answer", sim::Fault::NoAnswer(), 1, L"CommunicationError", -1, L"", -1, "", L"timeout"},
    {"communication error", sim::Fault::CommunicationError(), 1, L"CommunicationError", -1, L"", -1, "",
     L"noConnection"},
    {"communication status", sim::Fault::WithCommunicationStatus(0x82), 1, L"DataExchangeResponse", 1,
     L"CommunicationStatus", 0x82, "", L""},
    {"delayed answer", sim::Fault::Delayed(100ms), 1, L"DataExchangeResponse", 1, L"CommandResponse", 0,
     "A1 41 48 00 00", L""},
    {"one byte short", sim::Fault::WrongByteCount(-1), 1, L"DataExchangeResponse", 1, L"CommandResponse", 0,
     "A1 41 48 00", L""},
    {"two bytes long", sim::Fault::WrongByteCount(2), 1, L"DataExchangeResponse", 1, L"CommandResponse", 0,
     "A1 41 48 00 00 00 00", L""},
    {"wrong command number", sim::Fault::WrongCommandNumber(3), 1, L"DataExchangeResponse", 3, L"CommandResponse", 0,
     "A1 41 48 00 00", L""},
    {"another device type", sim::Fault::WrongIdentity(0x1234, 3), 0, L"DataExchangeResponse", 0, L"CommandResponse",
     0, "FE 12 34 05 07 03 01 08 00 3A 7C 21 05 00 00 00 00 00 F9 00 F9 01", L""},
};

TEST_F(Channel, EveryInjectedFaultShowsInTheAnswerDocument)
{
    reference = Connect();
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.what);
        // A fault hits one transaction. That none is pending after it, and that the plain command
        // 1 at the end of the loop succeeds, shows that it was used up and left no trace for the
        // next row.
        device->InjectFault(c.fault);
        const ParsedAnswer answer = Transact(c.command);
        EXPECT_EQ(answer.element, c.element);
        EXPECT_EQ(answer.command, c.answeredCommand);
        EXPECT_EQ(answer.statusKind, c.statusKind);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.data, c.data);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(answer.tag, c.error.empty() ? L"" : L"QUILLON-1") << "an error names the connection's tag";
        EXPECT_EQ(device->PendingFaults(), 0u);
        EXPECT_EQ(Transact(1).data, "A1 41 48 00 00") << "the next transaction is sound again";
    }
    // Two of the ten rows: no answer and communication error. Busy, other response codes and a
    // communication status do not count as errors here.
    EXPECT_EQ(impl->GetStatistics().errorAnswers, 2u);
}

TEST_F(Channel, DelayedAnswersComeNoSoonerThanTheDevicesDelay)
{
    reference = Connect();
    // Longer than the 50 ms no-answer timeout, so this also shows that a slow answer is waited
    // for.
    device->InjectFault(sim::Fault::Delayed(200ms));
    const ULONGLONG start = GetTickCount64();
    Transact(1);
    EXPECT_GE(GetTickCount64() - start, 200u);
}

TEST_F(Channel, TheWireTimeIsModelledWhenAsked)
{
    // Off unless a test asks for it, so the other tests do not wait for the modelled transmission.
    // Set before Connect creates the channel.
    settings.wireTime = true;
    reference = Connect();
    const ULONGLONG start = GetTickCount64();
    Transact(1);
    // The arguments fit the transaction just made: command 1 is asked without data and answered
    // with five bytes.
    const auto wire = frame::HartWire().TransactionTime(1, 0, 5);
    // The modelled time is in microseconds and the tick count in milliseconds. The division rounds
    // down, so 99,999 becomes 99 and a fraction of a millisecond cannot fail the test.
    EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>(wire.count() / 1000));
}

// ----- requests the channel cannot read

struct MalformedCase {
    const char* what;
    // REF stands for the reference of the open connection, which is known only once the test has
    // connected.
    std::wstring document;
    bool named;  // it names the open connection: answered with an error; else refused
    // Text that the descriptor of the error answer must contain. It is read only for rows with
    // named set, since a refused request gets no answer.
    const char* reason;
};

// Returns a copy of text with each REF replaced, so the shared table stays as it is; a row with
// two requests has two to replace.
std::wstring WithReference(const std::wstring& text, const std::wstring& reference)
{
    std::wstring result = text;
    // The search starts again from the beginning after each replacement, so it ends only if the
    // reference does not itself contain REF. A GUID's hexadecimal digits include no R.
    for (std::size_t at = result.find(L"REF"); at != std::wstring::npos; at = result.find(L"REF"))
        result.replace(at, 3, reference);
    return result;
}

// What decides between an error answer and a refusal is whether the connection can be found: an
// answer needs a sink to go to. Text that does not parse and an unknown reference lead to none, so
// they are refused. The misplaced DisconnectRequest is answered with an error and does not end the
// connection, which the later rows still use.
const MalformedCase kMalformed[] = {
    {"not XML", L"<FDT><DataExchangeRequest", false, "not a valid"},
    {"no document at all", L"", false, "not a valid"},
    {"another kind of document",
     L"<FDT xmlns='x-schema:DTMParameterSchema.xml'><DataExchangeRequest commandNumber='1' "
     L"communicationReference='REF'/></FDT>",
     true, "not an FDT HART communication document"},
    {"a disconnect sent as transaction",
     L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DisconnectRequest communicationReference='REF'/></FDT>",
     true, "holds a DisconnectRequest"},
    {"no command number",
     L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DataExchangeRequest communicationReference='REF'/></FDT>",
     true, "no commandNumber"},
    {"a command number beyond a byte",
     L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DataExchangeRequest commandNumber='300' "
     L"communicationReference='REF'/></FDT>",
     true, "not a number from 0 to 255"},
    {"a command number that is no number",
     L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DataExchangeRequest commandNumber='one' "
     L"communicationReference='REF'/></FDT>",
     true, "not a number"},
    {"data that is not hexadecimal",
     L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
     L"<DataExchangeRequest commandNumber='9' communicationReference='REF'><fdt:CommunicationData byteArray='0G'/>"
     L"</DataExchangeRequest></FDT>",
     true, "not hexadecimal"},
    {"data outside the FDT data types' namespace",
     L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DataExchangeRequest commandNumber='9' "
     L"communicationReference='REF'><CommunicationData byteArray='00F4'/></DataExchangeRequest></FDT>",
     true, "holds an unexpected CommunicationData"},
    {"two requests in one document",
     L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DataExchangeRequest commandNumber='1' "
     L"communicationReference='REF'/><DataExchangeRequest commandNumber='13' communicationReference='REF'/></FDT>",
     true, "more than one request"},
    {"an unknown connection",
     L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DataExchangeRequest commandNumber='1' "
     L"communicationReference='00000000-0000-0000-0000-000000000001'/></FDT>",
     false, ""},
};

TEST_F(Channel, UnreadableRequestsGetAnErrorAnswerOrAreRefused)
{
    reference = Connect();
    for (const MalformedCase& c : kMalformed) {
        SCOPED_TRACE(c.what);
        const std::size_t before = sink->received.size();
        const VARIANT_BOOL taken = Request(WithReference(c.document, reference));
        EXPECT_EQ(taken, c.named ? VARIANT_TRUE : VARIANT_FALSE);
        // A refused request gets no answer, so there is nothing to wait for.
        if (!c.named) continue;
        ASSERT_TRUE(WaitForAnswers(before + 1));
        const ParsedAnswer answer = ParseAnswer(Last().document);
        EXPECT_EQ(answer.error, L"dtmSpecific");
        EXPECT_NE(WideToUtf8(answer.descriptor).find(c.reason), std::string::npos) << WideToUtf8(answer.descriptor);
    }
    EXPECT_EQ(Transact(1).data, "A1 41 48 00 00") << "the connection still works";
}

TEST_F(Channel, UnreadableConnectsAreAnsweredWithAnError)
{
    Open();
    VARIANT_BOOL taken = VARIANT_FALSE;
    channel->ConnectRequest(sinkRef, _bstr_t(L"c"), _bstr_t(kHart),
                            _bstr_t(L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><ConnectRequest/></FDT>"),
                            &taken);
    // Taken although the document holds no usable request: the sink came as an argument of its
    // own, so the channel has somewhere to send the error.
    EXPECT_EQ(taken, VARIANT_TRUE);
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(ParseAnswer(Last().document).error, L"dtmSpecific");
    EXPECT_EQ(impl->OpenConnections(), 0u);
}

// ----- ending connections

TEST_F(Channel, DisconnectEndsTheConnection)
{
    reference = Connect();
    VARIANT_BOOL taken = VARIANT_FALSE;
    channel->DisconnectRequest(_bstr_t(L"bye"), _bstr_t(frametest::DisconnectRequestText(reference)), &taken);
    EXPECT_EQ(taken, VARIANT_TRUE);
    // The connect's answer and the disconnect's.
    ASSERT_TRUE(WaitForAnswers(2));
    EXPECT_EQ(Last().method, "OnDisconnectResponse");
    EXPECT_EQ(ParseAnswer(Last().document).element, L"DisconnectResponse");
    EXPECT_EQ(impl->OpenConnections(), 0u);
    // The reference is void from here on, so a transaction and a second disconnect that name it
    // are both refused, not answered with an error.
    EXPECT_EQ(Request(frametest::DataExchangeRequestText(1, reference)), VARIANT_FALSE);
    channel->DisconnectRequest(_bstr_t(L"again"), _bstr_t(frametest::DisconnectRequestText(reference)), &taken);
    EXPECT_EQ(taken, VARIANT_FALSE);
}

// Requests of a connection that a disconnect overtakes: each one the channel took is answered
// once, and no command reaches the device after the connection ended.
struct OvertakenCase {
    const char* what;
    bool collecting;               // a sequence was begun and never started
    std::vector<int> before;       // transactions asked before the disconnect
    std::vector<int> after;        // transactions asked after it, before it was served
};

// In the first row a delayed device holds command 1 in flight, so the disconnect has to queue
// behind it and command 2 is asked while it waits. In the other two a begun sequence collects the
// transactions, and nothing starts it.
const OvertakenCase kOvertaken[] = {
    {"a transaction asked while the disconnect waits behind one in flight", false, {1}, {2}},
    {"transactions collected for a sequence that never started", true, {1, 2}, {}},
    {"transactions collected before and after the disconnect", true, {1}, {13}},
};

TEST_F(Channel, ADisconnectLeavesNoRequestOfItsConnectionUnanswered)
{
    for (const OvertakenCase& c : kOvertaken) {
        SCOPED_TRACE(c.what);
        // Each row needs its own channel, sink and device, since the counts below start from zero.
        // The framework's own TearDown ends the last one.
        TearDown();
        SetUp();
        reference = Connect();
        VARIANT_BOOL result = VARIANT_FALSE;
        // Two ways to keep requests from being finished before the disconnect arrives: collect
        // them, or slow the device down by 150 ms.
        if (c.collecting) channel->SequenceBegin(_bstr_t(frametest::SequenceText(L"SequenceBegin", reference)), &result);
        else device->InjectFault(sim::Fault::Delayed(150ms));
        std::map<std::wstring, int> taken;  // invoke id: answers seen
        int number = 0;
        auto ask = [&](const std::vector<int>& commands) {
            for (int command : commands) {
                const std::wstring id = L"t" + std::to_wstring(++number);
                // Only requests the channel took are owed an answer. The test does not lay down
                // whether one asked after the disconnect is taken or refused.
                if (Request(frametest::DataExchangeRequestText(command, reference), id.c_str()) == VARIANT_TRUE)
                    taken[id] = 0;
            }
        };
        ask(c.before);
        channel->DisconnectRequest(_bstr_t(L"bye"), _bstr_t(frametest::DisconnectRequestText(reference)), &result);
        ASSERT_EQ(result, VARIANT_TRUE);
        ask(c.after);
        // In the first row, if both transactions are taken, this is 1 + 2 + 1 = 4.
        EXPECT_TRUE(WaitForAnswers(1 + taken.size() + 1)) << "the connect, every request taken, the disconnect";
        // A condition that is never met turns the pump into a pause of fixed length during which
        // messages are still delivered.
        frame::PumpUntil([] { return false; }, 200ms);  // room for an answer too many
        unsigned served = 0;
        // Starts at 1 to pass over the answer to the connect.
        for (std::size_t i = 1; i < sink->received.size(); ++i) {
            const frametest::Received& answer = sink->received[i];
            if (answer.method == "OnDisconnectResponse") continue;
            ASSERT_TRUE(taken.count(answer.invokeId)) << WideToUtf8(answer.invokeId);
            ++taken[answer.invokeId];
            // A taken request may be answered with data or with an error. Only the first kind is
            // counted as carried out.
            if (ParseAnswer(answer.document).element == L"DataExchangeResponse") ++served;
        }
        for (const auto& [id, answers] : taken) EXPECT_EQ(answers, 1) << WideToUtf8(id);
        EXPECT_EQ(sink->received.back().method, "OnDisconnectResponse") << "nothing comes after the connection's end";
        // More transactions than data answers would mean that the device carried out a command
        // whose requester was told otherwise, or nothing.
        EXPECT_EQ(impl->GetStatistics().transactions, served) << "a command carried out is answered";
        EXPECT_EQ(impl->OpenConnections(), 0u);
    }
}

TEST_F(Channel, AbortDropsTheConnectionAndItsPendingAnswers)
{
    reference = Connect();
    // Keeps the first transaction in flight and the second waiting behind it while the abort is
    // made, so both states are covered.
    device->InjectFault(sim::Fault::Delayed(300ms));
    EXPECT_EQ(Request(frametest::DataExchangeRequestText(1, reference)), VARIANT_TRUE);
    EXPECT_EQ(Request(frametest::DataExchangeRequestText(2, reference)), VARIANT_TRUE);
    EXPECT_EQ(channel->Abort(_bstr_t(frametest::AbortText(reference))), S_OK);
    EXPECT_EQ(impl->OpenConnections(), 0u);
    frame::PumpUntil([] { return false; }, 500ms);  // longer than the device's delay
    // The one entry is the answer to the connect.
    EXPECT_EQ(sink->received.size(), 1u) << "no answer after the abort";
    // The reference is no longer known after the first abort. Unlike requests, which are refused
    // through a flag, Abort reports this by its return value.
    EXPECT_EQ(channel->Abort(_bstr_t(frametest::AbortText(reference))), E_INVALIDARG);
    EXPECT_EQ(channel->Abort(_bstr_t(L"garbage")), E_INVALIDARG);
}

TEST_F(Channel, TheAbortADtmSendsWhenItClosesIsTaken)
{
    // A DTM that ends its provider writes its abort without any namespace.
    reference = Connect();
    // The reference is written into the document by hand, without the support function, since the
    // missing namespace is the point of the test.
    const std::wstring abort = L"<?xml version='1.0' ?><FDT>\t<Abort communicationReference='" + reference + L"' /></FDT>";
    EXPECT_EQ(channel->Abort(_bstr_t(abort)), S_OK);
    EXPECT_EQ(impl->OpenConnections(), 0u);
    EXPECT_EQ(channel->Abort(_bstr_t(L"<?xml version='1.0' ?><FDT xmlns='urn:other'>\t<Abort communicationReference='" +
                                     reference + L"' /></FDT>")),
              E_INVALIDARG)
        << "another namespace is not a HART request";
}

TEST_F(Channel, TheChannelsOwnAbortReachesTheSink)
{
    reference = Connect();
    // Here the channel ends the connection of its own accord. The result is true if the reference
    // named an open connection, and so false on the second call below.
    EXPECT_TRUE(impl->AbortConnection(reference));
    ASSERT_TRUE(WaitForAnswers(2));
    EXPECT_EQ(Last().method, "OnAbort");
    // For an abort the sink records the bare reference and not an XML document, so it must not be
    // given to ParseAnswer.
    EXPECT_EQ(Last().document, reference);
    EXPECT_FALSE(impl->AbortConnection(reference));
}

TEST_F(Channel, ClosingAbortsOpenConnectionsAndRefusesLaterRequests)
{
    reference = Connect();
    EXPECT_TRUE(impl->Close());
    // Read without pumping in between: Close has to deliver the abort to the sink before it
    // returns.
    EXPECT_EQ(sink->received.back().method, "OnAbort");
    // A closed channel can still be called. It refuses transactions and connects through the flag,
    // while Request still expects S_OK.
    EXPECT_EQ(Request(frametest::DataExchangeRequestText(1, reference)), VARIANT_FALSE);
    VARIANT_BOOL taken = VARIANT_TRUE;
    channel->ConnectRequest(sinkRef, _bstr_t(L"c"), _bstr_t(kHart), _bstr_t(frametest::ConnectRequestText(0)), &taken);
    EXPECT_EQ(taken, VARIANT_FALSE);
}

// ----- sequences

TEST_F(Channel, ASequenceRunsWhenStarted)
{
    reference = Connect();
    VARIANT_BOOL result = VARIANT_FALSE;
    // Starting needs a sequence that was begun, so this is refused and changes nothing for the
    // begin that follows.
    channel->SequenceStart(_bstr_t(frametest::SequenceText(L"SequenceStart", reference)), &result);
    EXPECT_EQ(result, VARIANT_FALSE) << "no sequence was begun";
    channel->SequenceBegin(_bstr_t(frametest::SequenceText(L"SequenceBegin", reference)), &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    channel->SequenceBegin(_bstr_t(frametest::SequenceText(L"SequenceBegin", reference)), &result);
    EXPECT_EQ(result, VARIANT_FALSE) << "one sequence at a time";
    // Between begin and start a transaction is taken as usual but only collected.
    EXPECT_EQ(Request(frametest::DataExchangeRequestText(1, reference), L"s1"), VARIANT_TRUE);
    EXPECT_EQ(Request(frametest::DataExchangeRequestText(2, reference), L"s2"), VARIANT_TRUE);
    // Long enough for an answer to show up if the transactions were carried out at once.
    frame::PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(sink->received.size(), 1u) << "collected transactions wait for the start";
    channel->SequenceStart(_bstr_t(frametest::SequenceText(L"SequenceStart", reference)), &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The connect and the two collected transactions, which keep the order in which they were
    // asked.
    ASSERT_TRUE(WaitForAnswers(3));
    EXPECT_EQ(sink->received[1].invokeId, L"s1");
    EXPECT_EQ(sink->received[2].invokeId, L"s2");
    channel->SequenceEnd(_bstr_t(frametest::SequenceText(L"SequenceEnd", reference)), &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The first end closed the sequence, so there is none left to end.
    channel->SequenceEnd(_bstr_t(frametest::SequenceText(L"SequenceEnd", reference)), &result);
    EXPECT_EQ(result, VARIANT_FALSE);
}

// ----- requests validated against the frame's schemas

TEST_F(Channel, RequestsAreValidatedAgainstTheSchemaFolder)
{
    for (const char* version : {"FDT1.2.1", "FDT1.2"}) {
        SCOPED_TRACE(version);
        // A new channel for each schema version, as the schemas reach it through the settings at
        // creation.
        TearDown();
        SetUp();
        // Set after SetUp and before Connect. The settings outlast TearDown, and this assignment
        // replaces the folder of the previous round.
        settings.schemas = frame::LoadSchemaFolder(std::string(FRAME_SCHEMAS) + "/" + version);
        reference = Connect();
        EXPECT_EQ(ParseAnswer(Last().document).element, L"ConnectResponse") << "the DTM's connect request is valid";
        EXPECT_EQ(Transact(9, "00 F4").data, "00 00 5A A1 41 48 00 00 C0 F4 00 39 41 48 00 00 C0 52 65 C0 00");
        const std::size_t before = sink->received.size();
        // Well-formed, and readable but for the attribute priority, which the schema does not
        // declare. It names the open connection, so it is taken and answered with an error, not
        // refused.
        EXPECT_EQ(Request(L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DataExchangeRequest commandNumber='1' "
                          L"communicationReference='" +
                          reference + L"' priority='high'/></FDT>"),
                  VARIANT_TRUE);
        ASSERT_TRUE(WaitForAnswers(before + 1));
        const ParsedAnswer refused = ParseAnswer(Last().document);
        EXPECT_EQ(refused.error, L"dtmSpecific");
        EXPECT_NE(WideToUtf8(refused.descriptor).find("priority"), std::string::npos)
            << "the schema's reason names the attribute: " << WideToUtf8(refused.descriptor);
        VARIANT_BOOL result = VARIANT_FALSE;
        channel->SequenceBegin(_bstr_t(frametest::SequenceText(L"SequenceBegin", reference)), &result);
        EXPECT_EQ(result, VARIANT_TRUE) << "sequence requests are read without the schema, which does not declare them";
        channel->SequenceEnd(_bstr_t(frametest::SequenceText(L"SequenceEnd", reference)), &result);
        EXPECT_EQ(channel->Abort(_bstr_t(L"<?xml version='1.0' ?><FDT>\t<Abort communicationReference='" + reference +
                                         L"' /></FDT>")),
                  S_OK)
            << "the closing DTM's abort names no schema";
    }
}

TEST_F(Channel, EveryKindOfAnswerIsValidAgainstTheSchemaFolder)
{
    // The channel itself runs without schemas here. Its answers are collected first and checked
    // against the folder at the end.
    auto schemas = frame::LoadSchemaFolder(std::string(FRAME_SCHEMAS) + "/FDT1.2.1");
    reference = Connect();
    Transact(13);
    device->InjectFault(sim::Fault::WithCommunicationStatus(0x82));
    Transact(1);
    device->InjectFault(sim::Fault::CommunicationError());
    Transact(1);
    VARIANT_BOOL taken = VARIANT_FALSE;
    channel->DisconnectRequest(_bstr_t(L"bye"), _bstr_t(frametest::DisconnectRequestText(reference)), &taken);
    // The connect, three transactions and the disconnect. Among them are an answer with data, one
    // with a communication status and one with a communication error.
    ASSERT_TRUE(WaitForAnswers(5));
    for (const frametest::Received& answer : sink->received) {
        XmlDocument document = XmlDocument::Create();
        // Set before loading, because the document is validated as loadXML reads it.
        document.setSchemas(schemas);
        EXPECT_TRUE(document.loadXML(_bstr_t(answer.document)))
            << answer.method << ": " << WideToUtf8(document.parseError().reason) << "\n" << WideToUtf8(answer.document);
    }
}

TEST_F(Channel, ASchemaFolderWithoutTheHartSchemaIsRefused)
{
    // Opens no channel, so impl stays null and TearDown has nothing to close.
    EXPECT_THROW(frame::LoadSchemaFolder("/nonexistent/schemas"), frame::FrameError);
}

TEST_F(Channel, SupportedProtocolsNameHart)
{
    Open();
    _bstr_t protocols;
    ASSERT_EQ(channel->GetSupportedProtocols(protocols.GetAddress()), S_OK);
    EXPECT_NE(protocols.str().find(L"busCategory=\"036D1498-387B-11D4-86E1-00E0987270B9\""), std::wstring::npos);
    EXPECT_NE(protocols.str().find(L"x-schema:DTMProtocolsSchema.xml"), std::wstring::npos);
}

// ----- the threads of a real DTM: requests from its worker, answers to its events thread

TEST_F(Channel, AnswersRunOnTheEventsThreadOfTheDtm)
{
    // The channel belongs to this thread, which plays the frame; the DTM's two threads are started
    // below.
    Open();
    auto git = quillon::test::Git();
    DWORD channelCookie = 0;
    // An interface pointer must not be handed to another apartment as it is. Registered in the
    // global interface table, it can be fetched by its cookie on another thread, as a pointer that
    // is valid there.
    ASSERT_EQ(git->RegisterInterfaceInGlobal(channel, IFdtCommunication::iid, &channelCookie), S_OK);

    quillon::test::LoopThread events;  // where the DTM keeps its sink
    ComPtr<IFdtCommunicationEvents> remoteSink;
    RecordingSink* recorder = nullptr;
    DWORD sinkCookie = 0;
    // The sink has to be created on the events thread, since that decides where its calls run. Run
    // returns after the work is done, so the cookie and recorder can be used below.
    events.Run([&] {
        RecordingSink::CreateInstance(&remoteSink);
        recorder = static_cast<RecordingSink*>(remoteSink.get());
        git->RegisterInterfaceInGlobal(remoteSink, IFdtCommunicationEvents::iid, &sinkCookie);
    });

    quillon::test::LoopThread worker;  // the DTM's worker, which sends the requests
    // Start does not wait for the work, unlike Run. It must not: the worker's calls to the channel
    // are served by this thread's message loop, so blocking here would hold them up.
    HANDLE done = worker.Start([&] {
        ComPtr<IFdtCommunication> toChannel;
        ComPtr<IFdtCommunicationEvents> toSink;
        git->GetInterfaceFromGlobal(channelCookie, IFdtCommunication::iid, reinterpret_cast<void**>(&toChannel));
        git->GetInterfaceFromGlobal(sinkCookie, IFdtCommunicationEvents::iid, reinterpret_cast<void**>(&toSink));
        VARIANT_BOOL taken = VARIANT_FALSE;
        toChannel->ConnectRequest(toSink, _bstr_t(L"w-connect"), _bstr_t(kHart),
                                  _bstr_t(frametest::ConnectRequestText(0)), &taken);
        EXPECT_EQ(taken, VARIANT_TRUE);
        // The worker can wait without pumping, because the answer goes to the events thread and
        // not to this one.
        EXPECT_EQ(WaitForSingleObject(recorder->arrived, 10000), WAIT_OBJECT_0);
    });
    // Until the worker is done, its function uses locals of this test through references, so the
    // wait also keeps them alive for it.
    EXPECT_TRUE(frame::PumpUntilSignalled(done, 10s)) << "the frame thread serves the worker's calls meanwhile";
    CloseHandle(done);

    std::vector<frametest::Received> seen;
    // Copied on the events thread, where the sink adds its answers, so that the list is not read
    // while it is being written.
    events.Run([&] { seen = recorder->received; });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, events.Id());
    EXPECT_EQ(ParseAnswer(seen[0].document).element, L"ConnectResponse");

    git->RevokeInterfaceFromGlobal(channelCookie);
    // The sink is released on the thread that created it. Its entry in the table holds a reference
    // too and is revoked first.
    events.Run([&] {
        git->RevokeInterfaceFromGlobal(sinkCookie);
        remoteSink = nullptr;
    });
    // Closed here and not left to TearDown: the connection is still open, so closing calls OnAbort
    // on the sink, and the events thread that has to serve that call ends with this test's locals.
    EXPECT_TRUE(impl->Close());
}

}  // namespace
