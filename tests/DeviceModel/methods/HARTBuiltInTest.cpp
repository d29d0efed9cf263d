// The HART built-ins of a method against the simulated Quillon behind the frame's channel: the
// abort and retry masks, the status buffer, more status, the identity check of get_more_status,
// method mode, and the response-status display.
#include <gtest/gtest.h>

#include <regex>

#include "DeviceModel/communication/HARTIdentificationService.h"
#include "DeviceModel/methods/BuiltInDisplayResponseStatus.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/DeviceModel/communication/SimulatedHartTest.h"
#include "tests/DeviceModel/methods/MethodTestSupport.h"

namespace {

using namespace hartservicetest;
using methodtest::ScriptedControl;
using methodtest::TestMethod;

// Runs single built-in library calls against a simulated device and checks the result or abort,
// the bytes written and the number of exchanges. The fixture wires service, environment,
// operations and control afresh for each test. A typical test prepares the device with values or
// faults, then hands a lambda to Run, which wraps it in a new method, lets the operations run it
// and returns an Outcome. Faults must be injected before the call that is to meet them, and
// exchange counts are differences from an earlier Transactions() reading.
constexpr std::int32_t kUnits = 1, kValue = 2, kMoreStatus = 60, kMethod = 20000, kAbort = 20013;

// What a built-in call ended with: the result, or the abort's code and text.
struct Outcome {
    // Stays -1 when the call throws, so comparing it with 0 also proves that no abort cut the call
    // short.
    std::int32_t result = -1;
    // -1 means no abort; Run takes any value from 0 up as one.
    std::int32_t abortCode = -1;
    std::wstring abortText;
};

class HARTBuiltIns : public SimulatedHartTest {
protected:
    void SetUp() override
    {
        // The base goes first because store, service and device are used right after it; the
        // parameters come before the commands that refer to them.
        SimulatedHartTest::SetUp();
        store.Numeric(0, EUInt8);
        store.Numeric(kUnits, EUInt8);
        store.Numeric(kValue, EFloat);
        store.Numeric(kMoreStatus, EUInt8);
        CHARTCommand* read = AddCommand(*service.GetCommandAssembler(), 1, {}, {P(kUnits), P(kValue)});
        // Code 8 is the only response code given to command 1 here. Later tests rely on that: 8
        // has a text key, while 16 and 90 have none in this table.
        read->AddResponseCode(std::make_unique<CHARTResponseCode>(8, EResponseMiscWarning, L"UPDATE_FAILURE"));
        AddCommand(*service.GetCommandAssembler(), 48, {}, {P(kMoreStatus)});
        Connect();
        // The expected identity comes from the simulator's own answer to command 0, so the
        // identity check passes unless a test sets another one.
        const sim::Bytes identity = device->Transact(0, {}).data;
        identification.SetExpectedIdentity(identity[1], identity[2], identity[5]);
        // The operations are constructed from the environment, so the way back can only be set
        // once both exist.
        environment.SetOperations(&operations);
        control.SetOperations(&operations);
        abort = new TestMethod(&environment, kAbort, L"abort", nullptr);
        operations.GetMethodStore()->AddMethod(kAbort, abort);
    }
    void TearDown() override
    {
        // The control is declared before the operations and so outlives them; clearing its pointer
        // keeps it from referring to a destroyed object.
        control.SetOperations(nullptr);
        SimulatedHartTest::TearDown();
    }

    // Runs the call inside a method (without start screen or control) and tells how it ended.
    Outcome Run(const std::function<std::int32_t(TestMethod&)>& call)
    {
        Outcome outcome;
        ++nextId;
        // Ids count up from 20001, so each call gets its own method. The thirteenth call in one
        // test would reach 20013, which is kAbort, so a test must stay below that.
        auto* method = new TestMethod(&environment, nextId, L"m" + std::to_wstring(nextId), [&](TestMethod& m) {
            m.AddAbortMethod(abort);
            try {
                outcome.result = call(m);
            } catch (const CBuiltInAbortException& error) {
                outcome.abortCode = error.GetCode();
                outcome.abortText = error.GetText();
                // The abort is only recorded here. It must travel on to the method layer, which
                // runs the abort methods.
                throw;
            }
            return std::wstring();
        });
        operations.GetMethodStore()->AddMethod(nextId, method);
        // The abort method is shared by all calls of a test, so its counter starts again before
        // each run.
        abort->runs = 0;
        operations.RunMethod(nextId, L"");
        EXPECT_EQ(abort->runs, outcome.abortCode >= 0 ? 1 : 0) << "abort methods run after an abort only";
        return outcome;
    }

    CHARTIdentificationService identification{&access};
    ScriptedControl control;
    CHARTMethodEnvironment environment{&control, &store.registry, &service, &store.services, &identification};
    // Declared after the environment it points to, and therefore destroyed before it.
    COperations operations{&environment};
    TestMethod* abort = nullptr;
    std::int32_t nextId = kMethod;
};

TEST_F(HARTBuiltIns, SendFillsTheStatusBufferAndTheMasksDecide)
{
    std::uint8_t buffer[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Run([&](TestMethod& m) { return m.Library().Send({1, 0}, buffer); }).result, 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);

    // Response code 16 matches the default abort mask; ignored, it only reaches the buffer.
    device->InjectFault(sim::Fault::WithResponseCode(16).ForCommand(1).Times(2));
    GetLanguageSupport()->SetText(L"DISPLAY_RESPONSE_STATUS", L"Response status");
    const Outcome aborted = Run([&](TestMethod& m) { return m.Library().Send({1, 0}, buffer); });
    EXPECT_EQ(aborted.abortCode, 5);
    // The text says what in the answer ended the method: this table has no text for the code,
    // which HART gives every command with its meaning.
    EXPECT_EQ(aborted.abortText, L"Response status: access_restricted (command 1, response code 16)");
    // The second of the two injected faults is met here: same code 16, but with the mask cleared
    // the call returns 0.
    EXPECT_EQ(Run([&](TestMethod& m) {
                  m.Masks().IgnoreAllResponseCodes();
                  return m.Library().Send({1, 0}, buffer);
              }).result,
              0);
    EXPECT_EQ(buffer[0], 16);
}

TEST_F(HARTBuiltIns, DeviceStatusAndCommunicationErrorsAbortByDefault)
{
    device->SetMalfunction(true);
    EXPECT_EQ(Run([](TestMethod& m) { return m.Library().SendCommand({1, 0}); }).abortCode, 5);
    EXPECT_EQ(Run([](TestMethod& m) {
                  m.Masks().IgnoreAllDeviceStatus();
                  return m.Library().SendCommand({1, 0});
              }).result,
              0);
    // The malfunction is cleared first, so that the next abort can only come from the
    // communication error.
    device->SetMalfunction(false);
    device->InjectFault(sim::Fault::WithCommunicationStatus().ForCommand(1));
    std::uint8_t buffer[3] = {};
    EXPECT_EQ(Run([&](TestMethod& m) { return m.Library().Send({1, 0}, buffer); }).abortCode, 5);
}

TEST_F(HARTBuiltIns, ARetryMaskRepeatsUntilTheLimit)
{
    const auto retryOnUpdateFailure = [](TestMethod& m) {
        // Set inside the lambda because every Run works on a new TestMethod.
        m.Masks().SetMaskByte(CHARTBuiltInMasks::ResponseCodeRetry, 0x08);
        return m.Library().SendCommand({1, 0});
    };
    // Twice "update failure", then success: three exchanges and a normal end.
    device->InjectFault(sim::Fault::WithResponseCode(8).ForCommand(1).Times(2));
    unsigned before = Transactions();
    EXPECT_EQ(Run(retryOnUpdateFailure).result, 0);
    EXPECT_EQ(Transactions() - before, 3u);
    // Always "update failure": four runs, the fifth is refused and the run ends as aborted.
    device->InjectFault(sim::Fault::WithResponseCode(8).ForCommand(1).Times(10));
    before = Transactions();
    const Outcome exceeded = Run(retryOnUpdateFailure);
    // Four exchanges use four of the ten faults, so the run ended at the limit and not because the
    // device recovered.
    EXPECT_EQ(exceeded.abortCode, 5);
    EXPECT_EQ(Transactions() - before, 4u);
}

TEST_F(HARTBuiltIns, MoreStatusIsReadByTheServiceAndTheBuiltIn)
{
    // A nonzero device-specific status byte makes the device report more status, which leads to
    // the two reads of command 48 counted below.
    device->SetValue(sim::id::device_specific_status_0 + 2, std::vector<std::uint8_t>{0x01});
    std::uint8_t buffer[3] = {};
    const unsigned before = Transactions();
    EXPECT_EQ(Run([&](TestMethod& m) { return m.Library().Send({1, 0}, buffer); }).result, 0);
    EXPECT_EQ(Transactions() - before, 3u) << "command 1, command 48 by the service, command 48 by send";
    EXPECT_NE(buffer[2] & 0x10, 0);

    std::uint8_t data[40];
    // The filler 0xEE shows which bytes were written: with size 8 the call may touch indexes 0 to
    // 7, and index 8 must keep it.
    std::fill(std::begin(data), std::end(data), 0xEE);
    std::uint8_t status48[3] = {};
    EXPECT_EQ(Run([&](TestMethod& m) { return m.Library().GetMoreStatus(status48, data, 8); }).result, 0);
    EXPECT_EQ(data[8], 0xEE) << "only the buffer's size is written";
    std::uint8_t wide[40];
    std::fill(std::begin(wide), std::end(wide), 0xEE);
    // A null status buffer is accepted. The size of 40 exceeds the answer, so the last byte must
    // change from 0xEE to 0.
    EXPECT_EQ(Run([&](TestMethod& m) { return m.Library().GetMoreStatus(nullptr, wide, sizeof wide); }).result, 0);
    EXPECT_EQ(wide[39], 0) << "the rest of the buffer is cleared";
}

TEST_F(HARTBuiltIns, GetMoreStatusRefusesAnotherDeviceWithoutSending)
{
    // Differs from the identity SetUp took from the device, so the check must fail.
    identification.SetExpectedIdentity(0, 0, 0);
    const unsigned before = Transactions();
    const Outcome outcome = Run([](TestMethod& m) { return m.Library().GetMoreStatus(nullptr, nullptr, 0); });
    EXPECT_EQ(outcome.abortCode, 4);
    EXPECT_EQ(outcome.abortText, L"Wrong device or no device available");
    EXPECT_LE(Transactions() - before, 1u) << "at most the identity check's command 0";
}

TEST_F(HARTBuiltIns, MethodModeHoldsTheResponseCodeNoticesDuringTheRun)
{
    device->InjectFault(sim::Fault::WithResponseCode(8).ForCommand(1));
    Run([](TestMethod& m) {
        // Without this the code could abort the run; ignored, it leaves method mode as the reason
        // for the silence.
        m.Masks().IgnoreAllResponseCodes();
        return m.Library().SendCommand({1, 0});
    });
    EXPECT_TRUE(notices.Texts(551).empty());
    EXPECT_TRUE(container.requests.empty()) << "no message to the user in method mode";
    device->InjectFault(sim::Fault::WithResponseCode(8).ForCommand(1));
    // The counter-check: the same fault outside a method does raise the notice.
    service.ExecuteCommand({1, 0});
    EXPECT_FALSE(notices.Texts(551).empty()) << "method mode ended with the run";
}

TEST_F(HARTBuiltIns, ResponseStatusTexts)
{
    GetLanguageSupport()->SetText(L"DISPLAY_RESPONSE_STATUS", L"Response");
    GetLanguageSupport()->SetText(L"UPDATE_FAILURE", L"Update failure");
    EXPECT_EQ(CBuiltInDisplayResponseStatus::StatusText(&service, 1, 8), L"Response: Update failure");
    // 90 is no warning of HART's either: nothing names it.
    EXPECT_EQ(CBuiltInDisplayResponseStatus::StatusText(&service, 1, 90), L"Response: ");
    // Without a service even the prefix is left out.
    EXPECT_EQ(CBuiltInDisplayResponseStatus::StatusText(nullptr, 1, 8), L"");
}

}  // namespace
