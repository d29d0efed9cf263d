// quillon-frame as the tests build it: the main job with probes that a test sets through the
// environment, so that the test, not the machine's timing, decides when the device's answers and
// the project's save go on. The installed program has none of them. The window (--gui) takes the
// wire log alone: what the device received is the record its account is judged by.
//
//   QUILLON_FRAME_TEST_HOLD_ANSWER=COMMAND[@N]:PATH holds the device's first (or Nth) answer to
//     COMMAND until a line can be read from PATH (a named pipe the test writes to). The line
//     "after-interrupt" holds it on until the job has been interrupted, "after-stop" until the
//     channel's gate has closed (any stop: an interrupt, a give-up at --timeout); any other lets
//     it go.
//   QUILLON_FRAME_TEST_HOLD_METHOD_START=PATH holds a device method's start, before the DTM is
//     asked to start it, until a line can be read from PATH ("after-interrupt" and "after-stop" as
//     above).
//   QUILLON_FRAME_TEST_WIRE_LOG=PATH appends each command the device receives to PATH, a line
//     each, as it goes on the wire: the command, and where its request carries data, a blank and
//     the data in hexadecimal ("40 40800000" fixes the loop current at 4 mA).
//   QUILLON_FRAME_TEST_DEVICE_FAULT=COMMAND@N:CODE has the device answer the Nth request of
//     COMMAND and every later one with CODE (--device-fault meets every request).
//   QUILLON_FRAME_TEST_HOLD_SAVE=PATH holds the project file's put in place until a line can be
//     read from PATH ("after-interrupt" as above).
//   QUILLON_FRAME_TEST_HOLD_END=PATH holds the job's end, once its account is said and its exit code
//     decided (its watchdog still watching), until a line can be read from PATH;
//     QUILLON_FRAME_TEST_HOLD_EXIT=PATH holds the process's end after the job (its watchdog gone)
//     so. The line "after-signal" holds it on until a signal sent meanwhile has been handled.
//   QUILLON_FRAME_TEST_HOLD_AT_EXIT=PATH holds the process inside exit(), once the statics made
//     after main began are destroyed (the console's handlers among them, but for what is never
//     destroyed), until a line can be read from PATH ("after-signal" as above).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/CommandLine.h"
#include "frame/MainJob.h"
#include "frame/MessagePump.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/VersionResource.h"
#include "platform/win32/Console.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/SystemInfo.h"
#include "sim/Fault.h"
#include "sim/QuillonDevice.h"

QUILLON_VERSION_RESOURCE("ProductName\0quillon-frame\0ProductVersion\0" QUILLON_VERSION
                         "\0FileVersion\0" QUILLON_VERSION "\0");

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The pipe's first line; "" once its writer has closed it without one. The wait goes in short
// slices: a signal that comes meanwhile is handled at once even where a sanitizer's runtime holds
// a thread's signals until its blocking call returns.
std::string LineFrom(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    std::string line;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10) <= 0) continue;
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EAGAIN) continue;
        if (got <= 0 || byte == '\n') break;
        line += byte;
    }
    ::close(fd);
    return line;
}

// Waits until the condition holds, a minute at most: a probe never hangs a job for good.
template <class Condition>
void AwaitUpToAMinute(Condition condition)
{
    for (int waited = 0; waited < 60000 && !condition(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The line read from the pipe, and the wait it asks for.
void HoldUntil(const std::string& path, const frame::ChannelGate& gate)
{
    const std::string line = LineFrom(path);
    if (line == "after-interrupt") AwaitUpToAMinute([] { return frame::AnyWaitsInterrupted(); });
    if (line == "after-stop") AwaitUpToAMinute([&] { return gate.Stopped(); });
}

std::function<void(unsigned, const frame::ChannelGate&)> AnswerHold()
{
    const std::string text = Variable("QUILLON_FRAME_TEST_HOLD_ANSWER");
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return {};
    char* end = nullptr;
    const auto command = static_cast<unsigned>(std::strtoul(text.c_str(), &end, 10));
    const unsigned nth = end && *end == '@' ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10)) : 1;
    // Called on the channel's thread only.
    auto answers = std::make_shared<unsigned>(0);
    return [command, nth, path = text.substr(colon + 1), answers](unsigned answered, const frame::ChannelGate& gate) {
        if (answered != command || ++*answers != nth) return;
        HoldUntil(path, gate);
    };
}

std::function<void(const frame::ChannelGate&)> MethodStartHold()
{
    const std::string path = Variable("QUILLON_FRAME_TEST_HOLD_METHOD_START");
    if (path.empty()) return {};
    return [path](const frame::ChannelGate& gate) { HoldUntil(path, gate); };
}

std::function<void(unsigned, const std::vector<std::uint8_t>&)> WireLog()
{
    const std::string path = Variable("QUILLON_FRAME_TEST_WIRE_LOG");
    if (path.empty()) return {};
    return [path](unsigned command, const std::vector<std::uint8_t>& data) {
        // One write each, straight to the file: the record survives a process ended at once.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        std::string line = std::to_string(command);
        if (!data.empty()) line += " ";
        for (const std::uint8_t byte : data) {
            constexpr char kDigits[] = "0123456789abcdef";
            line += kDigits[byte >> 4];
            line += kDigits[byte & 0x0F];
        }
        line += "\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
        ::close(fd);
    };
}

std::function<void(sim::QuillonDevice&)> DeviceFault()
{
    const std::string text = Variable("QUILLON_FRAME_TEST_DEVICE_FAULT");
    unsigned command = 0;
    unsigned nth = 0;
    unsigned code = 0;
    if (std::sscanf(text.c_str(), "%u@%u:%u", &command, &nth, &code) != 3 || command > 255 || nth == 0 || code > 255)
        return {};
    return [command, nth, code](sim::QuillonDevice& device) {
        device.InjectFault(sim::Fault::WithResponseCode(static_cast<std::uint8_t>(code))
                               .ForCommand(static_cast<std::uint8_t>(command))
                               .After(nth - 1)
                               .Always());
    };
}

std::function<void()> SaveHold()
{
    const std::string path = Variable("QUILLON_FRAME_TEST_HOLD_SAVE");
    if (path.empty()) return {};
    return [path] {
        if (LineFrom(path) == "after-interrupt") AwaitUpToAMinute([] { return frame::AnyWaitsInterrupted(); });
    };
}

std::function<void()> EndHold(const char* variable)
{
    const std::string path = Variable(variable);
    if (path.empty()) return {};
    return [path] {
        // Counted before the test can send its signal: the pipe opens only once the test writes.
        const unsigned long handled = ConsoleEventsHandled();
        if (LineFrom(path) == "after-signal") AwaitUpToAMinute([handled] { return ConsoleEventsHandled() > handled; });
    };
}

// Run by exit() after the destructors of every static made once main began: it reads only what
// lives on (the environment, a count that is never destroyed).
void HoldAtExit()
{
    const char* path = std::getenv("QUILLON_FRAME_TEST_HOLD_AT_EXIT");
    if (!path) return;
    const unsigned long handled = ConsoleEventsHandled();
    if (LineFrom(path) == "after-signal") AwaitUpToAMinute([handled] { return ConsoleEventsHandled() > handled; });
}

}  // namespace

int main(int argc, char** argv)
{
    // Registered before anything of the job is made, so that it runs after all of it is gone.
    std::atexit(&HoldAtExit);
    IgnoreFileSizeSignal();
    frame::FrameOptions options;
    try {
        options = frame::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const frame::UsageError& e) {
        std::cerr << "quillon-frame: " << e.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cerr << "quillon-frame (probed): the tests' build has no help\n";
        return 2;
    }
    options.terminal = IsStandardOutputTerminal();
    if (options.gui) {
        frame::JobProbes probes;
        probes.transacting = WireLog();
        return frame::RunGuiJob(options, std::cout, std::cerr, frame::WindowHand(), probes);
    }
    const int exitCode = frame::RunMainJob(options, std::cout, std::cerr, std::cin,
                                           {AnswerHold(), WireLog(), SaveHold(), EndHold("QUILLON_FRAME_TEST_HOLD_END"),
                                            MethodStartHold(), DeviceFault()});
    if (const std::function<void()> hold = EndHold("QUILLON_FRAME_TEST_HOLD_EXIT")) hold();
    return exitCode;
}
