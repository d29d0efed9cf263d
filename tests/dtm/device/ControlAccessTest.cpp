// The DTM's private interfaces for its own controls, driven by a scripted control registered
// through the real Quillon DTM (its device model with the Quillon's content) against the
// simulated device on the frame's HART channel: views and values offline, single reads and
// writes online, edit sessions with their edit actions, device methods, user dialogs and the
// observed parameters, with the notices the control receives for each.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>

#include "DeviceModel/communication/CommunicationOptimizer.h"
#include "DeviceModel/communication/HARTCommunicationService.h"
#include "DeviceModel/parameters/Parameters.h"
#include "tests/dtm/device/ControlAccessFixture.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace controlapitest {
namespace {

// ---- the whole road of a control -----------------------------------------------------------

TEST_F(ControlAccess, AScriptedControlDrivesTheDtmAgainstTheSimulatedDevice)
{
    RegisterBoth();
    auto access = As<IParameterAccess>();

    // A view's layout and its data, offline.
    BSTR layout = nullptr;
    ASSERT_EQ(access->GetLayoutDescription(_bstr_t(kOffline), kOfflineKind, &layout), S_OK);
    const std::wstring navigation = Text(_bstr_t(layout, false).GetBSTR());
    // The data of the first view that shows controls.
    std::wstring data;
    const std::wregex viewIds(L"[vV]iewId=\"(\\d+)\"");
    for (std::wsregex_iterator view(navigation.begin(), navigation.end(), viewIds), end; view != end; ++view) {
        BSTR viewData = nullptr;
        ASSERT_EQ(access->GetViewDataEx(_bstr_t(kOffline), kOfflineKind, std::stol((*view)[1].str()), &viewData), S_OK);
        data = Text(_bstr_t(viewData, false).GetBSTR());
        if (data.find(L"<ControlData") != std::wstring::npos) break;
    }
    EXPECT_NE(data.find(L"<ControlData"), std::wstring::npos) << WideToUtf8(navigation);

    // A value changed offline and applied: the offline control hears of its views, the frame
    // takes the data set under its lock and is asked to save it.
    std::size_t mark = offline->Count();
    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"ROOM 4"), L"");
    EXPECT_GE(offline->WaitFor(131, mark), 0);
    frame->calls.clear();
    EXPECT_FALSE(Session(kOfflineKind, 2, L""));
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), 1u);
    EXPECT_FALSE(frame->CallsOf(L"SaveRequest").empty());
    EXPECT_TRUE(frame->CallsOf(L"UnlockDataSet").empty()) << "the data set stays locked until the frame saved it";
    // The frame saves as asked: the lock goes back, and what the project stores carries the new
    // value (a DTM loaded from it shows it).
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    ASSERT_EQ(As<IPersistStreamInit>()->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(frame->CallsOf(L"UnlockDataSet").size(), 1u);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    {
        ComPtr<IDtm> reloaded = CreateConfigured(stream.get());
        ASSERT_TRUE(reloaded);
        auto readerControl = Make<ScriptedControl>();
        ASSERT_TRUE(Register(readerControl, kOffline, L"reader", reloaded));
        EXPECT_EQ(ValueOf(Description(kOfflineKind, kDescriptor, reloaded)), L"ROOM 4");
        Release(reloaded);
    }

    // Online: a single read brings the device's value, a single write changes the device.
    GoOnline();
    device->SetValue(sim::id::descriptor, sim::PackAscii("ON THE DEVICE", 16));
    ForgetReads();
    mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor, VARIANT_TRUE));
    ASSERT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_EQ(ValueOf(Description(kOnlineKind, kDescriptor)), L"ON THE DEVICE");
    EXPECT_EQ(SetValue(kOnlineKind, kDescriptor, L"WRITTEN"), L"");
    ASSERT_TRUE(Write(kDescriptor));
    mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor));  // queued behind the write: its answer shows the write is done
    ASSERT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_EQ(DeviceDescriptor().substr(0, 7), L"WRITTEN");
    // The value's notice may be the write's own: a method queued behind both ends only once the
    // worker is done with them, so that the parameter's actions change below while it is idle.
    mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    EXPECT_EQ(AnswerUntilEnd(mark), 2);

    // An edit session whose parameter has a pre-edit action (a device method with two pages).
    {
        IParameters* stores = Model().GetParameters();
        CAutoLock lock(stores->GetLock());
        stores->GetVirtualMemory(kOnlineKind)
            ->GetPrimitiveParameter(kDescriptor)
            ->SetPreEditAction(20014, Model().GetOperations());
    }
    mark = online->Count();
    EXPECT_TRUE(Session(kOnlineKind, 12, L"<ListOfControls><Control tag='130'/></ListOfControls>"));
    const int page = online->WaitFor(1600, mark);
    ASSERT_GE(page, 0);
    EXPECT_NE(online->notices[page].text.find(L"FdtCaptionControl"), std::wstring::npos) << online->notices[page].text;
    EXPECT_EQ(AnswerUntilEnd(mark), 2);
    EXPECT_GE(online->WaitFor(1601, mark), 0);

    // A device method answered to its end: it clears the device's configuration-changed flag.
    const std::vector<std::uint8_t> pollingAddress{0, 1};
    device->Transact(6, pollingAddress);
    ASSERT_NE(device->DeviceStatus() & sim::status::kConfigurationChanged, 0);
    mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"clear_config_chg_flag"));
    EXPECT_EQ(AnswerUntilEnd(mark), 2);
    EXPECT_EQ(device->DeviceStatus() & sim::status::kConfigurationChanged, 0);

    // Another cancelled at its first page.
    mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    const int first = online->WaitFor(5000, mark);
    ASSERT_GE(first, 0);
    auto methods = As<IMethodInteraction>();
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return methods->CancelMethod(_bstr_t(L""), r); }));
    EXPECT_GE(AnswerUntilEnd(static_cast<std::size_t>(first) + 1), 0);

    // A user message and a question through the frame's dialog.
    auto user = As<IUserInteraction>();
    frame->calls.clear();
    EXPECT_EQ(user->ShowUserMessage(1, _bstr_t(L"Title"), _bstr_t(L"A message")), S_OK);
    LONG choice = 0;
    EXPECT_EQ(user->ShowUserQuestion(2, _bstr_t(L"Title"), _bstr_t(L"A question"), 4, 6, &choice), S_OK);
    EXPECT_EQ(choice, 6) << "yes";
    ASSERT_EQ(frame->CallsOf(L"UserDialog").size(), 2u);
    EXPECT_NE(frame->CallsOf(L"UserDialog")[1].find(L"A question"), std::wstring::npos);

    // The observed parameters.
    mark = online->Count();
    Model().GetObserveService()->AddObservedParameter(kDescriptor);
    EXPECT_GE(online->WaitFor(1700, mark), 0);
    BSTR observed = nullptr;
    ASSERT_EQ(As<IObserveUIAccess>()->GetObserveUIParams(&observed), S_OK);
    const std::wstring parameters = Text(_bstr_t(observed, false).GetBSTR());
    EXPECT_NE(parameters.find(L"<ObserveUIParams"), std::wstring::npos) << parameters;
    EXPECT_NE(parameters.find(L"parameterID=\"130\""), std::wstring::npos) << parameters;

    // The online control heard of every step in order.
    const std::vector<LONG> steps = online->Ids(0, {151, 1600, 1601, 5001, 1700});
    const std::vector<LONG> expected{151, 5001, 1600, 5001, 1601, 5001, 5001, 1700};
    EXPECT_EQ(steps, expected);
}

// ---- refusals ------------------------------------------------------------------------------

TEST_F(ControlAccess, BeforeAControlRegistersEveryCallIsRefused)
{
    auto access = As<IParameterAccess>();
    BSTR layout = nullptr;
    EXPECT_EQ(access->GetLayoutDescription(_bstr_t(kOnline), kOnlineKind, &layout), E_FAIL);
    EXPECT_EQ(layout, nullptr);
    BSTR error = nullptr;
    EXPECT_EQ(access->SetEngineeringValue(kOfflineKind, kDescriptor, _bstr_t(L"X"), &error), E_FAIL);
    EXPECT_FALSE(Session(kOnlineKind, 0, L""));
    EXPECT_FALSE(Device().IsWorkerRunning()) << "a refused call starts nothing";
    EXPECT_FALSE(Read(kDescriptor));
    EXPECT_FALSE(StartMethod(kOnline, L"warning_message"));
    BSTR observed = nullptr;
    EXPECT_EQ(As<IObserveUIAccess>()->GetObserveUIParams(&observed), E_FAIL);
    LONG answer = 7;
    EXPECT_EQ(As<IUserInteraction>()->ShowUserQuestion(2, _bstr_t(L"T"), _bstr_t(L"Q"), 4, 6, &answer), E_FAIL);
    EXPECT_TRUE(frame->CallsOf(L"UserDialog").empty());
}

TEST_F(ControlAccess, AMethodStartsOnlyForARegisteredControlAndARunningWorker)
{
    RegisterBoth();
    EXPECT_FALSE(StartMethod(kOnline, L"warning_message")) << "the worker does not run yet";
    GoOnline();
    EXPECT_FALSE(StartMethod(L"Other.UICtrl", L"warning_message")) << "no control would see its pages";
    EXPECT_FALSE(StartMethod(L"", L"warning_message"));
    const std::size_t mark = online->Count();
    EXPECT_TRUE(StartMethod(kOnline, L"warning_message"));
    EXPECT_EQ(AnswerUntilEnd(mark), 2);
}

TEST_F(ControlAccess, AReadWhileNotOnlineMarksTheValueInvalidAndQueuesNothing)
{
    RegisterBoth();
    ASSERT_TRUE(Session(kOfflineKind, 10, L""));  // starts the worker
    const std::size_t mark = online->Count();
    EXPECT_FALSE(Read(kDescriptor));
    EXPECT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_FALSE(Read(999999)) << "an unknown parameter";
    EXPECT_EQ(GetDataSetIdsOf({0, 1, 2, 4, 5, 12, 7}), (std::vector<LONG>{2, 1, 2, 2, 3, 2, 7}));
}

TEST_F(ControlAccess, AFullQueueRefusesEditSessionsButTakesReads)
{
    RegisterBoth();
    GoOnline();
    auto services = As<IDTMBaseServices>();
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) {
        return services->SetItem(_bstr_t(L"MaxNumberOfWorkerQueueItems"), _variant_t(L"3"), r);
    }));
    // A method waiting for its first answer holds the worker.
    std::size_t mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    const int first = online->WaitFor(5000, mark);
    ASSERT_GE(first, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Session(kOnlineKind, 10, L"")) << i;
    EXPECT_FALSE(Session(kOnlineKind, 10, L"")) << "the queue holds its limit";
    EXPECT_FALSE(Session(kOnlineKind, 17, L"<CommandIdentifier commandNumber='13' commandTransaction='0'/>"));
    EXPECT_EQ(Device().GetWorkerQueueSize(), 3u);
    ForgetReads();
    // The read may run as soon as the method ends, while its pages are still being answered.
    mark = online->Count();
    EXPECT_TRUE(Read(kDescriptor)) << "single reads are not bounded";
    EXPECT_EQ(AnswerUntilEnd(static_cast<std::size_t>(first)), 2);
    EXPECT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0; }));
}

TEST_F(ControlAccess, ACommandRunsOnlyWhenTheCommandTableHasIt)
{
    RegisterBoth();
    GoOnline();
    frame->calls.clear();
    EXPECT_TRUE(Session(kOnlineKind, 17, L"<CommandIdentifier commandNumber='13' commandTransaction='0'/>"));
    EXPECT_TRUE(Session(kOnlineKind, 17, L"<CommandIdentifier commandNumber='200' commandTransaction='0'/>"));
    ForgetReads();
    const std::size_t mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor));  // behind both commands
    ASSERT_GE(online->WaitFor(100, mark, L"130"), 0);
    // The frame hears of the refused command (its events from the worker come through its own
    // thread's messages); the command of the table ran without a word.
    EXPECT_TRUE(WaitUntil([&] { return !frame->CallsOf(L"OnErrorMessage").empty(); })) << LogText();
    EXPECT_EQ(frame->CallsOf(L"OnErrorMessage").size(), 1u);
    // The tag that command 13 brought back is stored through the frame's data-set lock on the
    // worker; the DTM is released only once the frame has been asked, so no worker call is left
    // halfway when the test ends.
    EXPECT_TRUE(WaitUntil([&] { return !frame->CallsOf(L"LockDataSet").empty(); }));
}

TEST_F(ControlAccess, CancellingReadsRemovesOnlyThoseOfTheKey)
{
    RegisterBoth();
    GoOnline();
    std::size_t mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    const int first = online->WaitFor(5000, mark);
    ASSERT_GE(first, 0);
    ForgetReads();
    auto access = As<IParameterAccess>();
    const auto readAs = [&](const wchar_t* key, LONG id) {
        return Call([&](VARIANT_BOOL* r) {
            return access->RequestParameterRead(kOnlineKind, _bstr_t(key), id, VARIANT_FALSE, r);
        });
    };
    ASSERT_TRUE(readAs(L"a", kDescriptor));
    ASSERT_TRUE(readAs(L"b", sim::id::message));
    EXPECT_EQ(Device().GetWorkerQueueSize(), 2u);
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return access->CancelParameterReads(_bstr_t(L"a"), VARIANT_FALSE, r); }));
    EXPECT_EQ(Device().GetWorkerQueueSize(), 1u);
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return access->CancelParameterReads(_bstr_t(L"x"), VARIANT_TRUE, r); }));
    EXPECT_EQ(Device().GetWorkerQueueSize(), 0u);
    EXPECT_EQ(AnswerUntilEnd(static_cast<std::size_t>(first)), 2);
}

// A view's refresh queues reads of its parameters; a value the user changes while the read of
// that parameter still waits must reach the device, not the value the read brings back.
TEST_F(ControlAccess, AChangeWhileItsReadWaitsReachesTheDevice)
{
    RegisterBoth();
    GoOnline();
    device->SetValue(sim::id::descriptor, sim::PackAscii("BEFORE", 16));
    std::size_t mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    const int first = online->WaitFor(5000, mark);
    ASSERT_GE(first, 0);
    ForgetReads();
    ASSERT_TRUE(Read(kDescriptor));
    EXPECT_EQ(SetValue(kOnlineKind, kDescriptor, L"CHOSEN"), L"");
    ASSERT_TRUE(Write(kDescriptor));
    EXPECT_EQ(AnswerUntilEnd(static_cast<std::size_t>(first)), 2);
    mark = online->Count();
    // The write may read the values its command carries first, which counts the descriptor as
    // just read; this read must still go out, queued behind the write.
    ForgetReads();
    ASSERT_TRUE(Read(kDescriptor));  // behind the write: its answer shows the write is done
    ASSERT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0; }));
    EXPECT_EQ(DeviceDescriptor().substr(0, 6), L"CHOSEN");
    EXPECT_EQ(ValueOf(Description(kOnlineKind, kDescriptor)).substr(0, 6), L"CHOSEN");
}

// Holds the channel's answer to the first command-13 request after it is armed until the test
// releases it: a read the worker has already sent, whose answer is still on its way.
struct HeldAnswer {
    HeldAnswer() : held(CreateEventW(nullptr, TRUE, FALSE, nullptr)), release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~HeldAnswer()
    {
        CloseHandle(held);
        CloseHandle(release);
    }
    std::wstring Pass(std::wstring document)
    {
        if (document.find(L"commandNumber=\"13\"") != std::wstring::npos && armed.exchange(false)) {
            SetEvent(held);
            WaitForSingleObject(release, kBound);
        }
        return document;
    }
    void Open() { SetEvent(release); }
    std::atomic<bool> armed{false};
    HANDLE held;
    HANDLE release;
};

// The channel's answers pass the gate; at the end the gate lets everything go, so that a failed
// case leaves no thread of the channel waiting.
template <class Gate>
class GatedChannel : public ControlAccess {
protected:
    void SetUp() override
    {
        ControlAccess::SetUp();
        channelSettings.answerDocuments = [gate = gate](unsigned, std::wstring document) {
            return gate->Pass(std::move(document));
        };
    }
    void TearDown() override
    {
        gate->Open();
        ControlAccess::TearDown();
    }
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// What follows the user's value while the read is held.
enum class Then { Write, FailedWrite, CancelledWrite, NoWrite };

struct HeldReadCase {
    const char* name;
    Then then;
    const wchar_t* stored;  // the DTM's online value of the descriptor at the end
    const wchar_t* device;  // the device's
};
inline void PrintTo(const HeldReadCase& c, std::ostream* out) { *out << c.name; }

class HeldRead : public GatedChannel<HeldAnswer>, public ::testing::WithParamInterface<HeldReadCase> {
protected:
    std::wstring OnlineDescriptor() { return ValueOf(Description(kOnlineKind, kDescriptor)).substr(0, 6); }
    void CancelWrites()
    {
        auto access = As<IParameterAccess>();
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return access->CancelParameterWrites(_bstr_t(L""), VARIANT_TRUE, r); }));
    }
};

// The user sets a value while a read of it is already on its way: the read's answer must not put
// the device's old value over the user's, or the write sends the old value back. The store keeps
// the user's value until its write is done; a failed or cancelled write, or none asked for, lets
// the device's value in again. The rest of the held read's answer is stored as usual, and a read
// after the write stores what the device holds.
TEST_P(HeldRead, TheUsersValueWaitsForItsWrite)
{
    const HeldReadCase& c = GetParam();
    RegisterBoth();
    GoOnline();
    device->SetValue(sim::id::descriptor, sim::PackAscii("BEFORE", 16));
    device->SetValue(sim::id::date, sim::Bytes{15, 6, 125});
    if (c.then == Then::FailedWrite) device->InjectFault(sim::Fault::CommunicationError().ForCommand(18));
    ForgetReads();
    gate->armed = true;
    ASSERT_TRUE(Read(kDescriptor));
    ASSERT_TRUE(WaitForObjectWithMessageLoop(gate->held, kBound)) << "the read reaches the device";

    EXPECT_EQ(SetValue(kOnlineKind, kDescriptor, L"CHOSEN"), L"");
    if (c.then != Then::NoWrite) {
        ASSERT_TRUE(Write(kDescriptor));
    }
    Read(kDescriptor);  // behind the write, if any
    if (c.then == Then::CancelledWrite) CancelWrites();
    SetEvent(gate->release);

    EXPECT_TRUE(WaitUntil([&] {
        return Device().GetWorkerQueueSize() == 0 && OnlineDescriptor() == c.stored &&
               DeviceDescriptor().substr(0, 6) == c.device;
    }));
    EXPECT_EQ(OnlineDescriptor(), c.stored);
    EXPECT_EQ(DeviceDescriptor().substr(0, 6), c.device);
    EXPECT_EQ(ValueOf(Description(kOnlineKind, sim::id::date)), L"2025-06-15") << "the held read's other values";

    device->SetValue(sim::id::descriptor, sim::PackAscii("LATEST", 16));
    ForgetReads();
    ASSERT_TRUE(Read(kDescriptor));
    EXPECT_TRUE(WaitUntil([&] { return OnlineDescriptor() == L"LATEST"; })) << "a later read stores the device's value";
}

INSTANTIATE_TEST_SUITE_P(ControlAccess, HeldRead,
                         ::testing::Values(HeldReadCase{"WriteDone", Then::Write, L"CHOSEN", L"CHOSEN"},
                                           HeldReadCase{"WriteFailed", Then::FailedWrite, L"BEFORE", L"BEFORE"},
                                           HeldReadCase{"WriteCancelled", Then::CancelledWrite, L"BEFORE", L"BEFORE"},
                                           HeldReadCase{"NoWriteAskedFor", Then::NoWrite, L"BEFORE", L"BEFORE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a read asked is a read done ---------------------------------------------------------------

// Holds the channel's next answer once asked to, until the test lets it go: the worker then holds
// the request whose command it sent.
class AnswerGate {
public:
    std::wstring Pass(std::wstring document)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (holdNext_) {
            holdNext_ = false;
            const int mine = ++held_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_ >= mine; });
        }
        return document;
    }
    void HoldNext()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holdNext_ = true;
    }
    int Held()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    void Release(int upTo)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = std::max(released_, upTo);
        changed_.notify_all();
    }
    void Open() { Release(std::numeric_limits<int>::max()); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdNext_ = false;
    int held_ = 0;
    int released_ = 0;
};

using ReadAfterForgetting = GatedChannel<AnswerGate>;

// The controls forget the DTM's reads while its worker holds a read whose answer is still on its
// way. That answer marks the values of its command read after the forgetting; the descriptor's
// read asked next must go to the device all the same, not be refused as done.
TEST_F(ReadAfterForgetting, AReadHeldByTheWorkerDoesNotCountForTheReadAskedAfter)
{
    constexpr LONG kGasReading = 4;  // read by another command than the descriptor's
    RegisterBoth();
    GoOnline();
    ForgetReads();
    gate->HoldNext();
    ASSERT_TRUE(Read(kDescriptor));
    ASSERT_TRUE(WaitUntil([&] { return gate->Held() == 1; })) << "the read reaches the device";
    ForgetReads();  // while the worker holds the descriptor's read
    // The next request's answer is held in turn: the worker has then ended the first.
    gate->HoldNext();
    ASSERT_TRUE(Read(kGasReading));
    gate->Release(1);
    ASSERT_TRUE(WaitUntil([&] { return gate->Held() == 2; })) << "the worker takes the next request";
    const unsigned sent = Sent(13);
    EXPECT_TRUE(Read(kDescriptor)) << "the read asked after the forgetting is taken";
    gate->Release(2);
    EXPECT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0 && Sent(13) == sent + 1; }))
        << "and goes to the device";
}

// The read optimizer, whose reset once armed runs the test's step at once after it.
class PausingOptimizer : public CCommunicationOptimizer {
public:
    using CCommunicationOptimizer::CCommunicationOptimizer;
    void Reset() override
    {
        CCommunicationOptimizer::Reset();
        if (armed.exchange(false)) step();
    }
    std::function<void()> step;  // set before it is armed
    std::atomic<bool> armed{false};
};

// The worker ends a read, whose answer marks the values of its command read, just after the
// controls' forgetting has reset the optimizer: that read counts for nothing, and the next read
// of the descriptor goes to the device.
TEST_F(ReadAfterForgetting, AReadEndedJustAfterTheResetDoesNotCountForTheNextRead)
{
    RegisterBoth();
    GoOnline();
    ForgetReads();
    auto* service = dynamic_cast<CHARTCommunicationService*>(Model().GetCommunicationService());
    ASSERT_TRUE(service);
    auto* optimizer = new PausingOptimizer(service->GetCommandSelector(), service->GetCommandAssembler(),
                                           dynamic_cast<CParameters*>(Model().GetParameters()), service);
    service->SetOptimizer(optimizer);
    gate->HoldNext();
    ASSERT_TRUE(Read(kDescriptor));
    ASSERT_TRUE(WaitUntil([&] { return gate->Held() == 1; })) << "the read reaches the device";
    optimizer->step = [&] {
        const int ended = Device().requestsEnded;
        gate->Release(1);
        EXPECT_TRUE(WaitUntil([&] { return Device().requestsEnded > ended; })) << "the worker ends the read";
    };
    optimizer->armed = true;
    ForgetReads();
    const unsigned sent = Sent(13);
    EXPECT_TRUE(Read(kDescriptor)) << "the read asked after the forgetting is taken";
    EXPECT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0 && Sent(13) == sent + 1; }))
        << "and goes to the device";
}

// ---- transfers the device refuses ------------------------------------------------------------

struct RefusedTransferCase {
    const char* name;
    bool upload;
    std::uint8_t command;  // the device answers it with the code
    std::uint8_t code;
    const wchar_t* error;  // what the frame hears: the parameter and the device's reason
    unsigned writes;       // the write commands the download sends
};

class RefusedTransfer : public ControlAccess, public ::testing::WithParamInterface<RefusedTransferCase> {};

// The device refuses a transfer at its first parameter or at a later one. The run stops there;
// the frame hears that it failed and why, every control hears its failed end; the upload puts
// the offline data set back as it was, the values it read before the refusal included.
TEST_P(RefusedTransfer, FailsToTheFrameAndTheControlsAndKeepsTheOfflineDataSet)
{
    const RefusedTransferCase& c = GetParam();
    RegisterBoth();
    GoOnline();
    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"OFFLINE"), L"");
    EXPECT_FALSE(Session(kOfflineKind, 2, L""));  // applied
    device->SetValue(sim::id::descriptor, sim::PackAscii("ON THE DEVICE", 16));
    device->InjectFault(sim::Fault::WithResponseCode(c.code).ForCommand(c.command).Always());
    const std::size_t onlineMark = online->Count();
    const std::size_t offlineMark = offline->Count();
    const std::size_t errors = frame->CallsOf(L"OnErrorMessage").size();
    const std::wstring finished = c.upload ? L"OnUploadFinished" : L"OnDownloadFinished";
    const std::size_t ends = frame->CallsOf(finished).size();
    const unsigned writesBefore = Sent(17) + Sent(18);
    auto transfers = As<IDtmOnlineParameter>();
    ASSERT_TRUE(Call([&](VARIANT_BOOL* r) {
        return c.upload ? transfers->UploadRequest(_bstr_t(L"up-1"), _bstr_t(L""), r)
                        : transfers->DownloadRequest(_bstr_t(L"down-1"), _bstr_t(L""), r);
    }));
    ASSERT_TRUE(WaitForTransferEnd(c.upload, ends)) << LogText();

    EXPECT_EQ(frame->CallsOf(finished).back(), finished + (c.upload ? L"(up-1,0)" : L"(down-1,0)"));
    const std::vector<std::wstring> said = frame->CallsOf(L"OnErrorMessage");
    ASSERT_GT(said.size(), errors);
    EXPECT_NE(said[errors].find(c.error), std::wstring::npos) << WideToUtf8(said[errors]);
    const LONG ended = c.upload ? 503 : 502;
    const wchar_t* failed = c.upload ? L"Failed" : L"Error";
    EXPECT_GE(online->WaitFor(ended, onlineMark, failed), 0);
    EXPECT_GE(offline->WaitFor(ended, offlineMark, failed), 0);
    EXPECT_EQ(ValueOf(Description(kOfflineKind, kDescriptor)), L"OFFLINE");
    if (!c.upload) {
        EXPECT_EQ(Sent(17) + Sent(18) - writesBefore, c.writes) << "nothing is sent after the refused write";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ControlAccess, RefusedTransfer,
    ::testing::Values(
        RefusedTransferCase{"UploadAtTheFirstRead", true, 13, 5,
                            L"Error reading the parameter Tag from the device. HART command 13, transaction 0 "
                            L"answered with response code 5, which the command does not define.",
                            0},
        RefusedTransferCase{"UploadAtALaterRead", true, 12, 16,
                            L"Error reading the parameter Message from the device. HART command 12, transaction 0 "
                            L"answered with response code 16: Access restricted",
                            0},
        RefusedTransferCase{"DownloadAtTheFirstWrite", false, 18, 7,
                            L"Error writing the parameter Tag to the device. HART command 18, transaction 0 "
                            L"answered with response code 7: In write protect mode",
                            1},
        RefusedTransferCase{"DownloadAtALaterWrite", false, 17, 7,
                            L"Error writing the parameter Message to the device. HART command 17, transaction 0 "
                            L"answered with response code 7: In write protect mode",
                            2}),
    [](const auto& info) { return std::string(info.param.name); });

// An online printout whose read the device refuses stops reading, tells the frame which value
// and why, and documents what the DTM holds.
TEST_F(ControlAccess, APrintoutWhoseReadTheDeviceRefusesSaysWhy)
{
    RegisterBoth();
    GoOnline();
    device->InjectFault(sim::Fault::WithResponseCode(16).ForCommand(13).Always());
    const std::size_t errors = frame->CallsOf(L"OnErrorMessage").size();
    EXPECT_NE(Documentation(3).find(L"<FDT"), std::wstring::npos);
    // The worker tells the frame once it has left its locks, which may be after the printout.
    std::wstring told;
    const auto tellsWhy = [&] {
        const std::vector<std::wstring> said = frame->CallsOf(L"OnErrorMessage");
        told.clear();
        for (std::size_t i = errors; i < said.size(); ++i) told += said[i] + L"\n";
        return told.find(L"HART command 13, transaction 0 answered with response code 16: Access restricted") !=
                   std::wstring::npos &&
               told.find(L"Reading the device for printing failed") != std::wstring::npos;
    };
    EXPECT_TRUE(WaitUntil(tellsWhy)) << WideToUtf8(told);
}

// ---- a single write's end ------------------------------------------------------------------

struct WriteEndCase {
    const char* name;
    LONG parameter;
    const wchar_t* value;
    std::uint8_t command;  // the device answers it with the code
    std::uint8_t code;
    const wchar_t* ended;  // the write-end notice
    bool told;             // a notification 551 names the code
};
inline void PrintTo(const WriteEndCase& c, std::ostream* out) { *out << c.name; }

class WriteEnd : public ControlAccess, public ::testing::WithParamInterface<WriteEndCase> {};

// No notification 551 names a code the command does not define, so the write's end carries the
// DTM's judgment of it: the command it answered and that it was not carried out, whether it was a
// read the write needed first or the write itself. A code the table defines is told by its 551.
// The end names the key the control asked for the write under.
TEST_P(WriteEnd, NamesAnUndefinedCodeThatEndedTheWrite)
{
    const WriteEndCase& c = GetParam();
    RegisterBoth();
    GoOnline();
    EXPECT_EQ(SetValue(kOnlineKind, c.parameter, c.value), L"");
    device->InjectFault(sim::Fault::WithResponseCode(c.code).ForCommand(c.command).Always());
    const std::size_t mark = online->Count();
    ASSERT_TRUE(Write(c.parameter));
    const int ended = online->WaitFor(552, mark);
    ASSERT_GE(ended, 0) << LogText();
    EXPECT_EQ(online->notices[ended].text, c.ended);
    bool told = false;
    const std::wstring code = L"responseCode=\"" + std::to_wstring(c.code) + L"\"";
    for (std::size_t i = mark; i < static_cast<std::size_t>(ended); ++i)
        told = told || (online->notices[i].id == 551 && online->notices[i].text.find(code) != std::wstring::npos);
    EXPECT_EQ(told, c.told);
}

INSTANTIATE_TEST_SUITE_P(
    ControlAccess, WriteEnd,
    ::testing::Values(WriteEndCase{"TheReadFirstUndefined", sim::id::upperRange_value, L"80", 15, 7,
                                   L"<WriteEnded parameterId=\"138\" commandNumber=\"35\" undefinedCodeCommand=\"15\" "
                                   L"undefinedCode=\"7\" undefinedCodeCarriedOut=\"0\" controlKey=\"online-key\"/>",
                                   false},
                      WriteEndCase{"TheWriteUndefined", kDescriptor, L"CHOSEN", 18, 65,
                                   L"<WriteEnded parameterId=\"130\" commandNumber=\"18\" undefinedCodeCommand=\"18\" "
                                   L"undefinedCode=\"65\" undefinedCodeCarriedOut=\"0\" controlKey=\"online-key\"/>",
                                   false},
                      WriteEndCase{"TheWriteRefusedByItsTable", kDescriptor, L"CHOSEN", 18, 7,
                                   L"<WriteEnded parameterId=\"130\" commandNumber=\"18\" controlKey=\"online-key\"/>",
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// A write the worker drops (the DTM not connected to the device) ends all the same, under the key
// it was asked for under: a control waits for every write it asked for.
TEST_F(ControlAccess, AWriteTheWorkerDropsEndsToo)
{
    RegisterBoth();
    ASSERT_TRUE(Session(kOnlineKind, 1, L"")) << "the worker started, with no channel";
    const std::size_t mark = online->Count();
    ASSERT_TRUE(Write(kDescriptor));
    const int ended = online->WaitFor(552, mark);
    ASSERT_GE(ended, 0) << LogText();
    EXPECT_NE(online->notices[ended].text.find(L"parameterId=\"130\""), std::wstring::npos);
    EXPECT_NE(online->notices[ended].text.find(L"controlKey=\"online-key\""), std::wstring::npos);
}

// ---- edit codes carried out at once ---------------------------------------------------------

TEST_F(ControlAccess, OfflineEditsAreDiscardedAppliedFromAViewOrAskedForOnClose)
{
    RegisterBoth();
    const auto offlineValue = [&] { return ValueOf(Description(kOfflineKind, kDescriptor)); };
    const std::wstring original = offlineValue();

    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"ROOM 9"), L"");
    EXPECT_EQ(offlineValue(), L"ROOM 9");
    EXPECT_FALSE(Session(kOfflineKind, 3, L""));
    EXPECT_EQ(offlineValue(), original) << "discarded";

    frame->calls.clear();
    EXPECT_FALSE(Session(kOnlineKind, 15, L"<ApplyData parameterId='130' newValue='ROOM 7'/>"));
    EXPECT_EQ(offlineValue(), L"ROOM 7") << "applied to the offline data set whatever the caller's kind";
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), 1u);
    EXPECT_FALSE(Session(kOfflineKind, 15, L"<Nothing/>"));
    EXPECT_FALSE(Session(kOfflineKind, 15, L"not a document"));
    EXPECT_FALSE(Session(kOfflineKind, 15, L"<ApplyData parameterId='130'/>")) << "no new value";
    EXPECT_EQ(offlineValue(), L"ROOM 7");

    // Closing with unapplied changes asks the user; No discards them.
    frame->calls.clear();
    frame->dialogAnswer = L"<FDT resultMessage='buttonNo'/>";
    EXPECT_TRUE(Session(kOnlineKind, 14, L"")) << "the online control has nothing to ask";
    EXPECT_TRUE(frame->CallsOf(L"UserDialog").empty());
    EXPECT_TRUE(Session(kOfflineKind, 14, L"")) << "nothing unapplied: no question";
    EXPECT_TRUE(frame->CallsOf(L"UserDialog").empty());
    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"ROOM 8"), L"");
    EXPECT_TRUE(Session(kOfflineKind, 14, L""));
    EXPECT_EQ(frame->CallsOf(L"UserDialog").size(), 1u);
    EXPECT_EQ(offlineValue(), L"ROOM 7");

    // The offline control's view states on request.
    const std::size_t mark = offline->Count();
    EXPECT_FALSE(Session(kOfflineKind, 16, L"130"));
    EXPECT_GE(offline->WaitFor(131, mark), 0);
    EXPECT_NE(Device().GetLastViewStates().length(), 0u);
    // The frame reads the same view states as an item of the DTM.
    VARIANT item;
    VariantInit(&item);
    ASSERT_EQ(As<IDTMBaseServices>()->GetItem(_bstr_t(L"OfflineUIIcons"), &item), S_OK);
    const _variant_t icons(item);
    VariantClear(&item);
    ASSERT_EQ(icons.vt, VT_BSTR);
    EXPECT_NE(std::wstring(icons.bstrVal).find(L"UILayoutDescription"), std::wstring::npos);
}

TEST_F(ControlAccess, AValueTheParameterRefusesComesBackAsItsErrorText)
{
    RegisterBoth();
    EXPECT_NE(SetValue(kOfflineKind, 999999, L"1"), L"") << "no such parameter";
    EXPECT_NE(SetValue(kOfflineKind, kDescriptor, std::wstring(40, L'X')), L"") << "too long for the descriptor";
    BSTR error = nullptr;
    EXPECT_EQ(As<IParameterAccess>()->SetEngineeringValue(42, kDescriptor, _bstr_t(L"X"), &error), S_OK);
    EXPECT_NE(_bstr_t(error, false).length(), 0u) << "no store for the kind";
    const std::wstring reading = ValueOf(Description(kOfflineKind, sim::id::snsrValue));
    EXPECT_NE(SetValue(kOfflineKind, sim::id::snsrValue, L"3"), L"") << "the device only reports its reading";
    EXPECT_EQ(ValueOf(Description(kOfflineKind, sim::id::snsrValue)), reading);
}

// A transfer moves the commands of its listed parameters; an offline edit of a parameter no
// transfer carries never comes from the device or reaches it, and so never joins the DTM's image.
TEST_F(ControlAccess, ATransferTakesIntoTheOnlineImageOnlyWhatItsCommandsCarried)
{
    RegisterBoth();
    GoOnline();
    auto transfers = As<IDtmOnlineParameter>();
    const auto transfer = [&](bool upload) {
        const std::size_t mark = online->Count();
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) {
            return upload ? transfers->UploadRequest(_bstr_t(L"up-1"), _bstr_t(L""), r)
                          : transfers->DownloadRequest(_bstr_t(L"down-1"), _bstr_t(L""), r);
        }));
        ASSERT_GE(online->WaitFor(upload ? 503 : 502, mark, L"Success"), 0) << LogText();
    };
    const std::wstring setpoint = ValueOf(Description(kOnlineKind, sim::id::alm1Setpoint));
    EXPECT_EQ(SetValue(kOfflineKind, sim::id::alm1Setpoint, L"25"), L"");
    EXPECT_FALSE(Session(kOfflineKind, 2, L""));  // applied
    transfer(true);
    EXPECT_EQ(ValueOf(Description(kOnlineKind, kDescriptor)), L"GAS DETECTOR") << "read, so the image takes it";
    EXPECT_EQ(ValueOf(Description(kOnlineKind, sim::id::alm1Setpoint)), setpoint) << "no upload reads the set point";

    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"SENT"), L"");
    EXPECT_FALSE(Session(kOfflineKind, 2, L""));
    transfer(false);
    EXPECT_EQ(DeviceDescriptor().substr(0, 4), L"SENT");
    EXPECT_EQ(ValueOf(Description(kOnlineKind, kDescriptor)), L"SENT") << "sent, so the image takes it";
    EXPECT_EQ(device->Number(sim::id::alm1Setpoint), 20) << "no download writes the set point";
    EXPECT_EQ(ValueOf(Description(kOnlineKind, sim::id::alm1Setpoint)), setpoint) << "nor does the image take it";
}

TEST_F(ControlAccess, AFunctionCallNamesTheDataSetKindOfItsControl)
{
    RegisterBoth();
    auto access = As<IParameterAccess>();
    const auto kindOf = [&](const std::wstring& call, LONG before, HRESULT expected = S_OK) {
        LONG kind = before;
        EXPECT_EQ(access->GetFunctionIdOfCall(_bstr_t(call.c_str()), &kind), expected) << WideToUtf8(call);
        return kind;
    };
    const auto call = [](const wchar_t* id) {
        return std::wstring(L"<FDT xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall func:functionId='") +
               id + L"'/></FDT>";
    };
    EXPECT_EQ(kindOf(call(L"3"), 0), 2);
    EXPECT_EQ(kindOf(call(L"2"), 0), 1);
    EXPECT_EQ(kindOf(call(L"5"), 9), 9) << "other functions leave the value";
    kindOf(L"<FDT/>", 9, E_FAIL);
    kindOf(call(L"x"), 9, E_FAIL);
}

TEST_F(ControlAccess, EditActionsSendTheirPageOnlyWhenTheParameterHasOne)
{
    RegisterBoth();
    GoOnline();
    std::size_t mark = online->Count();
    EXPECT_FALSE(Session(kOnlineKind, 12, L"<ListOfControls><Control tag='129'/></ListOfControls>"));
    EXPECT_FALSE(Session(kOnlineKind, 13, L"129"));
    {
        IParameters* stores = Model().GetParameters();
        CAutoLock lock(stores->GetLock());
        stores->GetVirtualMemory(kOnlineKind)->GetPrimitiveParameter(kDescriptor)->SetPostEditAction(20014, Model().GetOperations());
    }
    EXPECT_TRUE(Session(kOnlineKind, 13, L"130"));
    const int page = online->WaitFor(1600, mark);
    ASSERT_GE(page, 0);
    EXPECT_EQ(AnswerUntilEnd(mark), 2);
    const int ended = online->WaitFor(1601, mark);
    EXPECT_GT(ended, page);
    EXPECT_EQ(online->Ids(mark, {1600, 1601}), (std::vector<LONG>{1600, 1601})) << "one page, one end";
    EXPECT_FALSE(Session(kOnlineKind, 1, L"CancelConsistencyUpload")) << "nothing pending";
}

// ---- both threads at once --------------------------------------------------------------------

TEST_F(ControlAccess, TheFrameThreadAsksForViewsWhileTheWorkerReadsFromTheDevice)
{
    RegisterBoth();
    GoOnline();
    const std::int32_t ids[] = {kDescriptor, sim::id::message, sim::id::date, 2, 124};
    std::size_t mark = online->Count();
    int queued = 0;
    for (int round = 0; round < 5; ++round) {
        ForgetReads();
        for (const std::int32_t id : ids) queued += Read(id) ? 1 : 0;
        // Meanwhile the views are built from the values the worker writes.
        for (const std::int32_t id : ids) EXPECT_NE(Description(kOnlineKind, id).find(L"<ControlData"), std::wstring::npos);
        auto access = As<IParameterAccess>();
        BSTR data = nullptr;
        EXPECT_EQ(access->GetViewData(kOnlineKind, _bstr_t(L"<ListOfControls><Control tag='130'/><Control tag='129'/></ListOfControls>"), &data), S_OK);
        SysFreeString(data);
        EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"ROUND " + std::to_wstring(round)), L"");
    }
    EXPECT_GT(queued, 0);
    EXPECT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0; }));
    // The last read's answer has come when the queue is empty and the worker has sent it.
    ForgetReads();
    mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor));
    EXPECT_GE(online->WaitFor(100, mark, L"130"), 0);
}

// The device answers with a tag other than the DTM's: the worker's decode of it tells the frame,
// and the frame, while it serves that event on its own thread, activates a view that reads and
// writes. The DTM holds none of its locks while it calls the frame, or both threads would wait
// for each other.
TEST_F(ControlAccess, AViewReadsAndWritesWhileTheFrameHearsOfTheDevicesNewTag)
{
    const runtime_test::Watchdog watchdog("The frame's thread and the DTM's worker wait for each other.", kBound);
    RegisterBoth();
    GoOnline();
    device->SetValue(sim::id::tag, sim::PackAscii("RENAMED", 8));
    const std::size_t changes = frame->CallsOf(L"OnParameterChanged").size();
    std::vector<bool> served;
    frame->onCall = [&](const std::wstring& call) {
        if (!served.empty() || call.rfind(L"OnParameterChanged(", 0) != 0) return;
        served = {Read(sim::id::message), SetValue(kOnlineKind, kDescriptor, L"HELD").empty(), Write(kDescriptor)};
    };
    ForgetReads();
    ASSERT_TRUE(Read(sim::id::tag));
    ASSERT_TRUE(WaitUntil([&] { return !served.empty(); })) << "the frame hears of the new tag";
    frame->onCall = nullptr;
    EXPECT_EQ(served, (std::vector<bool>{true, true, true})) << "the view's read, value and write are taken";
    const auto heard = frame->CallsOf(L"OnParameterChanged");
    ASSERT_GT(heard.size(), changes);
    EXPECT_EQ(heard[changes], L"OnParameterChanged(PLANT/Q-1,)");
    EXPECT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0 && Sent(18) > 0; }))
        << "the write reaches the device";
}

// ---- the core's notices in their text forms -------------------------------------------------

// What the core itself tells the controls, each notice in its fixed text form and to its target
// only: the offline control's view states after an offline value was set, the identity check to
// the online control, and the whole-data-set transfers to every control.
TEST_F(ControlAccess, TheCoresNoticesCarryTheirTextsToTheirTargets)
{
    RegisterBoth();
    using Notice = std::pair<LONG, std::wstring>;
    const auto since = [](const ScriptedControl& control, std::size_t from, std::initializer_list<LONG> ids) {
        std::vector<Notice> seen;
        for (std::size_t i = from; i < control.notices.size(); ++i)
            if (std::find(ids.begin(), ids.end(), control.notices[i].id) != ids.end())
                seen.emplace_back(control.notices[i].id, control.notices[i].text);
        return seen;
    };

    // 131: the view-state document of the offline control over the offline store (the views its
    // navigation offered the user), no declaration.
    BSTR layout = nullptr;
    ASSERT_EQ(As<IParameterAccess>()->GetLayoutDescription(_bstr_t(kOffline), kOfflineKind, &layout), S_OK);
    SysFreeString(layout);
    std::size_t onlineMark = online->Count();
    std::size_t offlineMark = offline->Count();
    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"STATES"), L"");
    const int states = offline->WaitFor(131, offlineMark);
    ASSERT_GE(states, 0);
    const std::wstring document = offline->notices[states].text;
    EXPECT_EQ(document.rfind(L"<UILayoutDescription", 0), 0u) << WideToUtf8(document);
    XmlDocument parsed = GetXMLLoader()->LoadFromString(document.c_str(), false, GetNullNamespaceManager());
    ASSERT_TRUE(parsed) << WideToUtf8(document);
    EXPECT_GT(parsed.selectNodes(L"/UILayoutDescription/NavigationArea/ApplicationView").length(), 0)
        << WideToUtf8(document);
    EXPECT_EQ(document, Model().GetMenuBuilder()->GetApplicationViewStates(1, kOffline));
    // A value of the online data set sends none.
    EXPECT_EQ(SetValue(kOnlineKind, kDescriptor, L"NO STATES"), L"");

    // 150 and 151: the identity check, to the online control only.
    GoOnline();
    EXPECT_EQ(since(*online, onlineMark, {131, 150, 151}), (std::vector<Notice>{{150, L""}, {151, L"1"}}));
    EXPECT_EQ(since(*offline, offlineMark, {131, 150, 151}), (std::vector<Notice>{{131, document}}));

    // 501/503 and 500/502: every control hears a transfer start and end.
    auto transfers = As<IDtmOnlineParameter>();
    for (const bool upload : {true, false}) {
        onlineMark = online->Count();
        offlineMark = offline->Count();
        const LONG ended = upload ? 503 : 502;
        const std::size_t ends = frame->CallsOf(upload ? L"OnUploadFinished" : L"OnDownloadFinished").size();
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) {
            return upload ? transfers->UploadRequest(_bstr_t(L"up-1"), _bstr_t(L""), r)
                          : transfers->DownloadRequest(_bstr_t(L"down-1"), _bstr_t(L""), r);
        }));
        ASSERT_GE(online->WaitFor(ended, onlineMark), 0) << upload;
        ASSERT_GE(offline->WaitFor(ended, offlineMark), 0) << upload;
        ASSERT_TRUE(WaitForTransferEnd(upload, ends)) << upload;
        const std::vector<Notice> expected{{upload ? 501 : 500, L""}, {ended, L"Success"}};
        EXPECT_EQ(since(*online, onlineMark, {500, 501, 502, 503}), expected) << LogText();
        EXPECT_EQ(since(*offline, offlineMark, {500, 501, 502, 503}), expected);
    }
}

// The first transfer checks the device's identity before it works online, and the transfer's own
// check then takes that answer: the device is asked once. Later transfers ask it once each.
TEST_F(ControlAccess, ATransferAsksTheDeviceForItsIdentityOnce)
{
    RegisterBoth();
    SetChannel();  // the DTM connects at its first online access: here the first transfer
    auto transfers = As<IDtmOnlineParameter>();
    for (const bool upload : {true, true, false}) {
        const std::size_t mark = online->Count();
        const unsigned before = Sent(0);
        const std::size_t ends = frame->CallsOf(upload ? L"OnUploadFinished" : L"OnDownloadFinished").size();
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) {
            return upload ? transfers->UploadRequest(_bstr_t(L"up-1"), _bstr_t(L""), r)
                          : transfers->DownloadRequest(_bstr_t(L"down-1"), _bstr_t(L""), r);
        }));
        ASSERT_GE(online->WaitFor(upload ? 503 : 502, mark, L"Success"), 0) << LogText();
        ASSERT_TRUE(WaitForTransferEnd(upload, ends)) << LogText();
        EXPECT_EQ(Sent(0) - before, 1u) << upload;
    }
    EXPECT_EQ(online->Ids(0, {150, 151}), (std::vector<LONG>{150, 151})) << "the device is checked once";
}

}  // namespace
}  // namespace controlapitest
