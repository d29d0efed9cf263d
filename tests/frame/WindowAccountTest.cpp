// The window's account: the real DTM in this process with the simulated device, the frame
// watching while a control of the DTM's writes as the window's online control does. What was
// written, what the device refused, and which values the device now holds that the project does
// not keep.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/ControlWrites.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameHost.h"
#include "frame/Installation.h"
#include "frame/MessagePump.h"
#include "platform/com/Apartment.h"
#include "sim/DeviceParameters.h"
#include "sim/Fault.h"
#include "tests/frame/TempFolder.h"

namespace windowaccount {
using namespace std::chrono_literals;
constexpr auto kTimeout = 20000ms;
constexpr wchar_t kTag[] = L"WINDOW-1";

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The real DTM online with the simulated device, the frame's write watch registered and a control
// of the DTM's writing as the window's online control does; `body` writes and reads the account.
// With a gate, the channel passes every transaction through it and the watch judges by its record.
void WithTheWindowOnline(const std::shared_ptr<sim::QuillonDevice>& device,
                         const std::function<void(frame::DtmControl&, frame::ControlWrites&)>& body,
                         const std::shared_ptr<frame::ChannelGate>& gate = nullptr)
{
    frametest::TempFolder folder;
    ::setenv("QUILLON_CLASS_REGISTRY", folder.File("classes.reg").c_str(), 1);
    frame::RegisterLibrary(QUILLON_LIBRARY_PATH);
    frame::RegisterInstalledLibraries();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
        frame::FrameHost::Settings settings;
        settings.schemaFolder = Utf8ToWide(FRAME_SCHEMAS "/FDT1.2.1/");
        settings.timeout = kTimeout;
        settings.channel.gate = gate;
        frame::FrameHost host(settings, device);
        host.Container().SetDialogHandler([](const std::wstring&, const std::wstring& request) {
            return frame::AnswerUserMessage(request, frame::ReadUserMessage(request).defaultButton);
        });
        auto session = host.Create(frame::ClassOf(L"Quillon.DTMCore"), kTag);
        session->InitNew();
        session->Environment();
        session->SetLanguage(1033);
        session->InitNew(frame::FirstDeviceType(session->Information()));
        session->Config(frame::UserInformationDocument(L"planningEngineer"));
        session->SetCommunication(host.Communication());
        {
            frame::ControlWrites writes(session->Dtm(), "WINDOW-1", gate);
            frame::DtmControl window(session->Dtm(), L"QuillonOnline.UICtrl", L"the-window");
            // The DTM connects at the first online access, as the window's control opens; the
            // session is opened again once it is online.
            window.OpenOnline(2000ms);
            const auto online = [&] {
                for (const frame::FrameEvent& event : host.Container().Events().All())
                    if (event.kind == frame::EventKind::OnlineStateChanged && event.flag) return true;
                return false;
            };
            ASSERT_TRUE(frame::PumpUntil(online, kTimeout));
            ASSERT_EQ(window.OpenOnline(kTimeout), frame::DtmControl::DeviceCheck::Confirmed);
            body(window, writes);
        }
        session->Release();
        EXPECT_TRUE(host.Channel().Close());
    }
    CoUninitialize();
}

TEST(WindowAccount, SaysWhatItWroteAndWhereTheDeviceAndTheProjectDiffer)
{
    auto device = std::make_shared<sim::QuillonDevice>();
    sim::Fault refusal(sim::FaultKind::ResponseCode);
    refusal.command = 178;
    refusal.times = std::nullopt;
    refusal.code = 16;
    device->InjectFault(refusal);
    WithTheWindowOnline(device, [&](frame::DtmControl& window, frame::ControlWrites& writes) {
        window.SetValue(frame::DtmControl::kOnlineKind, sim::id::upperRange_value, L"80");
        EXPECT_EQ(window.Write(sim::id::upperRange_value, kTimeout).outcome,
                  frame::DtmControl::WriteAnswer::Outcome::Taken);
        window.SetValue(frame::DtmControl::kOnlineKind, sim::id::gasTable, L"2");
        EXPECT_EQ(window.Write(sim::id::gasTable, kTimeout).outcome, frame::DtmControl::WriteAnswer::Outcome::Refused);
        const std::string account = Joined(writes.Lines("planningEngineer"));
        EXPECT_NE(account.find("the window wrote to the device: upperRange_value = 80.000\n"), std::string::npos)
            << account;
        EXPECT_NE(account.find("the device does not hold the window's write of gasTable = 2: the device refused it "
                               "(command 178 answered with response code 16: Access restricted)"),
                  std::string::npos)
            << account;
        // An upload does not take the range values into the project: no advice says it does.
        EXPECT_NE(account.find("the device holds what the project does not keep: upperRange_value = 80.000 (the "
                               "project keeps 0.000)\n"),
                  std::string::npos)
            << account;
    });
}

// A write whose exchange broke down may have reached the device: the window's account says so
// in the console's words, never that the device does not hold it.
TEST(WindowAccount, AWriteWithoutTheDevicesAnswerMayBeHeld)
{
    auto device = std::make_shared<sim::QuillonDevice>();
    WithTheWindowOnline(device, [&](frame::DtmControl& window, frame::ControlWrites& writes) {
        window.SetValue(frame::DtmControl::kOnlineKind, sim::id::descriptor, L"LOST");
        // The answer to the write is lost on the link, every time it is asked.
        sim::Fault lost(sim::FaultKind::CommunicationError);
        lost.command = 18;
        lost.times = std::nullopt;
        device->InjectFault(lost);
        EXPECT_EQ(window.Write(sim::id::descriptor, kTimeout).outcome,
                  frame::DtmControl::WriteAnswer::Outcome::Unconfirmed);
        const std::string account = Joined(writes.Lines("planningEngineer"));
        EXPECT_NE(account.find("the device may hold the window's write of descriptor = LOST: "), std::string::npos)
            << account;
        EXPECT_EQ(account.find("does not hold"), std::string::npos) << account;
    });
}

// Each write of the window is judged by its own tries: one the closed gate turned away after the
// stop is never sent, whatever an earlier write of its command sent before it, and each write is
// named with its own value.
struct StopCase {
    const char* name;
    long second;  // written after the stop, with its value
    const wchar_t* value;
    std::vector<std::string> said;  // lines of the account
    double holds;                   // what the device holds of the second write's parameter
};
inline void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class WindowAccountStop : public testing::TestWithParam<StopCase> {};

TEST_P(WindowAccountStop, AWriteTurnedAwayAfterTheStopIsNeverSent)
{
    const StopCase& c = GetParam();
    auto device = std::make_shared<sim::QuillonDevice>();
    const auto gate = std::make_shared<frame::ChannelGate>();
    using Outcome = frame::DtmControl::WriteAnswer::Outcome;
    WithTheWindowOnline(
        device,
        [&](frame::DtmControl& window, frame::ControlWrites& writes) {
            window.Watch(gate);
            window.SetValue(frame::DtmControl::kOnlineKind, sim::id::upperRange_value, L"80");
            EXPECT_EQ(window.Write(sim::id::upperRange_value, kTimeout).outcome, Outcome::Taken);
            gate->Stop("the window was closed");
            window.SetValue(frame::DtmControl::kOnlineKind, c.second, c.value);
            EXPECT_EQ(window.Write(c.second, kTimeout).outcome, Outcome::Withheld);
            const std::string account = Joined(writes.Lines("planningEngineer"));
            for (const std::string& line : c.said)
                EXPECT_NE(account.find(line + "\n"), std::string::npos) << line << "\n" << account;
            EXPECT_EQ(account.find("the window wrote to the device: upperRange_value = 80.000,"), std::string::npos)
                << account;
        },
        gate);
    EXPECT_EQ(device->Number(static_cast<sim::ParameterId>(c.second)), c.holds);
}

INSTANTIATE_TEST_SUITE_P(
    WindowAccount, WindowAccountStop,
    testing::Values(
        StopCase{"UpperThenLower",
                 sim::id::lowerRange_value,
                 L"10",
                 {"the window wrote to the device: upperRange_value = 80.000",
                  "the device was never sent the window's write of lowerRange_value = 10.000: its command never "
                  "reached the device: the frame had stopped the channel (the window was closed)",
                  "the device holds what the project does not keep: upperRange_value = 80.000 (the project keeps "
                  "0.000)"},
                 0.0},
        StopCase{"UpperTwice",
                 sim::id::upperRange_value,
                 L"90",
                 {"the window wrote to the device: upperRange_value = 80.000",
                  "the device was never sent the window's write of upperRange_value = 90.000: its command never "
                  "reached the device: the frame had stopped the channel (the window was closed)",
                  "the device holds what the project does not keep: upperRange_value = 80.000 (the project keeps "
                  "0.000)"},
                 80.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Two writes of one parameter the device took are both named, each with its own value.
TEST(WindowAccount, EachWriteIsNamedWithItsValue)
{
    auto device = std::make_shared<sim::QuillonDevice>();
    WithTheWindowOnline(device, [&](frame::DtmControl& window, frame::ControlWrites& writes) {
        for (const wchar_t* value : {L"80", L"90"}) {
            window.SetValue(frame::DtmControl::kOnlineKind, sim::id::upperRange_value, value);
            EXPECT_EQ(window.Write(sim::id::upperRange_value, kTimeout).outcome,
                      frame::DtmControl::WriteAnswer::Outcome::Taken);
        }
        const std::string account = Joined(writes.Lines("planningEngineer"));
        EXPECT_NE(account.find("the window wrote to the device: upperRange_value = 80.000, upperRange_value = "
                               "90.000\n"),
                  std::string::npos)
            << account;
        EXPECT_NE(account.find("the device holds what the project does not keep: upperRange_value = 90.000 "),
                  std::string::npos)
            << account;
    });
}

}  // namespace windowaccount
