// The device's methods against the simulated Quillon: the Quillon's parameters, commands and
// method table, a control that answers the method pages as scripted, and the simulator's state
// to show what each method did to the device.
#include <gtest/gtest.h>

#include <functional>

#include "DeviceModel/communication/HARTIdentificationService.h"
#include "DeviceModel/initializers/StandardHartParameterInitializer.h"
#include "DtmSpecific/initializers/CommunicationInitializers.h"
#include "DtmSpecific/initializers/MethodInitializer.h"
#include "DtmSpecific/initializers/ParameterInitializer.h"
#include "DtmSpecific/methods/DeviceMethod.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "sim/DeviceParameters.h"
#include "sim/HartCoding.h"
#include "sim/DeviceState.h"
#include "tests/DeviceModel/communication/SimulatedHartTest.h"
#include "tests/DeviceModel/methods/MethodTestSupport.h"

namespace {

using namespace hartservicetest;
using methodtest::AnswerText;
using methodtest::ScriptedControl;

const std::wstring kOk = AnswerText(L"ok");
const std::wstring kCancel = AnswerText(L"cancel");

class DeviceMethods : public SimulatedHartTest {
public:
    void SetUp() override
    {
        SimulatedHartTest::SetUp();
        CStandardHartParameterInitializer(&store.online, &store.services, nullptr).Initialize();
        CParameterInitializer(&store.online, &store.services, nullptr).Initialize();
        CCommandInitializer(service.GetCommandAssembler(), service.GetCommandSelector()).Initialize();
        Connect();
        const sim::Bytes identity = device->Transact(0, {}).data;
        identification.SetExpectedIdentity(identity[1], identity[2], identity[5]);
        environment.SetOperations(&operations);
        control.SetOperations(&operations);
        CMethodInitializer(&environment).Initialize();
        saved = GetDeviceMethodSettings();
        GetDeviceMethodSettings().busyPause = std::chrono::milliseconds(1);
    }
    void TearDown() override
    {
        GetDeviceMethodSettings() = saved;
        control.SetOperations(nullptr);
        SimulatedHartTest::TearDown();
    }

    // Runs the method with the answers (the start screen's first) and returns the pages shown.
    std::size_t Run(std::int32_t id, std::vector<std::wstring> answers)
    {
        const std::size_t before = control.Pages().size();
        control.Answer(std::move(answers));
        operations.RunMethod(id, L"key");
        return control.Pages().size() - before;
    }
    sim::QuillonDevice& Device() { return *device; }
    std::uint8_t DeviceStatus() { return device->DeviceStatus(); }
    void FixLoopCurrent(float milliamps) { device->Transact(40, sim::EncodeFloat(milliamps)); }
    // Whether the page before the last one (the last is the abort method's) shows the text.
    bool ShownBeforeTheEnd(const std::wstring& text)
    {
        const std::vector<std::wstring> pages = control.Pages();
        return pages.size() >= 2 && pages[pages.size() - 2].find(text) != std::wstring::npos;
    }
    void ApplyGas(double lel)
    {
        device->SetGasProfile([lel](std::chrono::milliseconds) { return lel; });
    }
    // Raises the configuration-changed flag as any configuration write does.
    void ChangeConfiguration()
    {
        const std::vector<std::uint8_t> address{0, 1};
        device->Transact(6, address);
    }

    CHARTIdentificationService identification{&access};
    ScriptedControl control;
    CHARTMethodEnvironment environment{&control, &store.registry, &service, &store.services, &identification};
    COperations operations{&environment};
    DeviceMethodSettings saved;
};

// One method run: its answers, the pages it shows (start screen and abort methods included) and
// what the device shows afterwards.
struct MethodCase {
    const char* what;
    std::int32_t id;
    std::function<void(DeviceMethods&)> arrange;
    std::vector<std::wstring> answers;
    std::size_t pages;
    std::function<void(DeviceMethods&)> check;
};

TEST_F(DeviceMethods, EachBuiltMethodRunsToItsEndOnTheDevice)
{
    const auto none = [](DeviceMethods&) {};
    const auto configurationCleared = [](DeviceMethods& t) {
        EXPECT_EQ(t.DeviceStatus() & sim::status::kConfigurationChanged, 0);
    };
    const std::vector<std::wstring> sixOks(6, kOk);
    // 2 %LEL applied and taken as the zero: the device reads 0 until its trim is reset.
    const auto zeroTrimmedAt2 = [](DeviceMethods& t) {
        t.ApplyGas(2.0);
        t.Device().Transact(43, {});
        ASSERT_NEAR(t.Device().Number(sim::id::snsrValue), 0.0, 0.1);
    };
    // A self test against a device fault: the outcome's text and the faults the device has not used.
    const auto selfTest = [&sixOks](const char* what, const sim::Fault& fault, const wchar_t* outcome,
                                    std::size_t faultsLeft) {
        return MethodCase{what, 20015,
                          [fault, outcome](DeviceMethods& t) {
                              t.Device().InjectFault(fault);
                              GetLanguageSupport()->SetText(outcome, L"self test outcome");
                          },
                          sixOks, 6,
                          [faultsLeft](DeviceMethods& t) {
                              EXPECT_EQ(t.Device().PendingFaults(), faultsLeft);
                              EXPECT_TRUE(t.ShownBeforeTheEnd(L"self test outcome"));
                          }};
    };
    const std::vector<MethodCase> cases = {
        {"return_to_normal: start screen, one text", 20013, none, {kOk, kOk}, 2, none},
        {"warning_message", 20014, none, {kOk, kOk}, 2, none},
        {"trim_warning", 20020, none, {kOk, kOk}, 2, none},
        {"cal_fault", 20002, none, {kOk, kOk}, 2, none},
        {"clear_config_chg_flag: the flag is cleared, the method ends normally", 20005,
         [](DeviceMethods& t) {
             t.ChangeConfiguration();
             ASSERT_NE(t.DeviceStatus() & sim::status::kConfigurationChanged, 0);
         },
         {kOk, kOk}, 2, configurationCleared},
        {"clear_config_chg_flag: a busy device is asked again", 20005,
         [](DeviceMethods& t) {
             t.ChangeConfiguration();
             t.Device().InjectFault(sim::Fault::Busy().ForCommand(38).Times(6));
         },
         {kOk, kOk}, 2, configurationCleared},
        {"selectAvgInterval: the third entry writes 24", 20007, none,
         {kOk, AnswerText(L"ok", L"2", true), kOk}, 3,
         [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::avgInterval), 24.0); }},
        {"selectAvgInterval: the first entry writes 1", 20007, none,
         {kOk, AnswerText(L"ok", L"0", true), kOk}, 3,
         [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::avgInterval), 1.0); }},
        {"device_master_reset: the reset releases a fixed loop current, return_to_normal ends", 20016,
         [](DeviceMethods& t) {
             t.FixLoopCurrent(12.0F);
             ASSERT_NE(t.DeviceStatus() & sim::status::kLoopCurrentFixed, 0);
             GetLanguageSupport()->SetText(L"device_reset_ok", L"reset went well");
         },
         sixOks, 6,
         [](DeviceMethods& t) {
             EXPECT_EQ(t.DeviceStatus() & sim::status::kLoopCurrentFixed, 0);
             EXPECT_TRUE(t.ShownBeforeTheEnd(L"reset went well"));
         }},
        selfTest("device_self_test: command 41 reaches the device, the test is reported good",
                 sim::Fault::Delayed(std::chrono::milliseconds(1)).ForCommand(41), L"self_test_ok", 0),
        selfTest("device_self_test: more status is read again while the device is updating",
                 sim::Fault::WithResponseCode(8).ForCommand(48).Times(9), L"self_test_ok", 0),
        selfTest("device_self_test: still updating after ten reads is reported stuck",
                 sim::Fault::WithResponseCode(8).ForCommand(48).Times(11), L"device_stuck_in_self_test", 1),
        {"applied_rerange: the applied input becomes the upper range value", 20011,
         [](DeviceMethods& t) { t.ApplyGas(30.0); },
         {kOk, kOk, AnswerText(L"ok", L"1", true), kOk, AnswerText(L"ok", L"0", true),
          AnswerText(L"ok", L"2", true), kOk},
         7,
         [](DeviceMethods& t) {
             EXPECT_NEAR(t.Device().Number(sim::id::upperRange_value), t.Device().Number(sim::id::snsrValue), 0.01);
             EXPECT_NEAR(t.Device().Number(sim::id::upperRange_value), 30.0, 1.0);
         }},
        {"applied_rerange: reading the input again, then setting the lower range value", 20011,
         [](DeviceMethods& t) { t.ApplyGas(10.0); },
         {kOk, kOk, AnswerText(L"ok", L"0", true), kOk, AnswerText(L"ok", L"1", true),
          AnswerText(L"ok", L"0", true), AnswerText(L"ok", L"2", true), kOk},
         8,
         [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::lowerRange_value), 10.0, 1.0); }},
        {"applied_rerange: a refused range value is shown and the method goes on", 20011,
         [](DeviceMethods& t) {
             t.ApplyGas(30.0);
             t.Device().SetNumber(sim::id::upperRange_value, 80.0);
             t.Device().InjectFault(sim::Fault::WithResponseCode(9).ForCommand(36));
         },
         {kOk, kOk, AnswerText(L"ok", L"1", true), kOk, AnswerText(L"ok", L"0", true), kOk,
          AnswerText(L"ok", L"2", true), kOk},
         8,
         [](DeviceMethods& t) {
             EXPECT_EQ(t.Device().PendingFaults(), 0u);
             EXPECT_EQ(t.Device().Number(sim::id::upperRange_value), 80.0);
         }},
        {"device_variable_trim_reset: the gas variable's zero trim is undone", 20021,
         zeroTrimmedAt2,
         {kOk, kOk, kOk, AnswerText(L"ok", L"0", true), AnswerText(L"ok", L"0", true)}, 5,
         [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 2.0, 0.1); }},
        {"device_variable_trim_reset: answering no keeps the trim", 20021,
         zeroTrimmedAt2,
         {kOk, kOk, kOk, AnswerText(L"ok", L"0", true), AnswerText(L"ok", L"1", true)}, 5,
         [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 0.0, 0.1); }},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(*this);
        EXPECT_EQ(Run(c.id, c.answers), c.pages);
        c.check(*this);
        device->ClearFaults();
    }
}

TEST_F(DeviceMethods, DictionaryTextsAreCutToTheBufferButKeepUnicode)
{
    const std::wstring text = L"Ström " + std::wstring(200, L'x');
    GetLanguageSupport()->SetText(L"remove_from_auto_befor_send", text.c_str());
    Run(20014, {kOk, kOk});
    const std::vector<std::wstring> pages = control.Pages();
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.back().find(text.substr(0, 125)), std::wstring::npos);
    EXPECT_EQ(pages.back().find(text.substr(0, 126)), std::wstring::npos);
}

}  // namespace
