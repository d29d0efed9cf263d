// Stops that meet a job away from the device: the project's save held while a second signal or the
// watchdog comes, a signal while the save is under way, the window on each signal; a read back the
// device refuses with a code no table defines, named at once; and the installed frame, which
// holds no test's probe.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"
#include "tests/frame/TempFolder.h"

namespace stopped {
using frametest::BackgroundFrame;
using frametest::FileText;
using frametest::Frame;
using frametest::TempFolder;

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

bool NoTemporary(const TempFolder& folder)
{
    for (const std::string& name : folder.Names())
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") return false;
    return true;
}

// ----- the save held

struct HeldSaveRow {
    const char* name;
    const char* limits;
    bool secondSignal;  // else the watchdog ends the job
    const char* said;
};

void PrintTo(const HeldSaveRow& row, std::ostream* out) { *out << row.name; }

const HeldSaveRow kHeldSaves[] = {
    {"ASecondSignal", "--timeout 10000 --job-timeout 120000", true,
     "quillon-frame: the job was interrupted again (SIG"},
    {"TheWatchdog", "--timeout 10000 --job-timeout 20000", false,
     "quillon-frame: the job did not finish within 20000 ms (--job-timeout); stopping"},
};

class HeldSave : public ::testing::TestWithParam<HeldSaveRow> {};

// The save is held in the file system and never let go: the stop ends the process in its own time,
// with one account, the project as it was and no temporary file beside it.
TEST_P(HeldSave, TheStopEndsTheJobWithoutWaitingForTheSave)
{
    const HeldSaveRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string before = FileText(folder.File("quillon.qfp"));
    const std::string hold = frametest::MakePipe(folder, "save");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, std::string(row.limits) + " --set longTag=ABC",
                        "QUILLON_FRAME_TEST_HOLD_SAVE=" + hold);
    // Open for as long as the job lives: its save holds until the process is gone.
    const int held = frametest::OpenWhenHeld(hold);
    ASSERT_GE(held, 0) << "the job never came to its save";
    if (row.secondSignal) {
        job.Signal(SIGINT);
        job.Signal(SIGTERM);
    }
    const int exitCode = job.Wait();
    close(held);
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find(row.said), std::string::npos) << out;
    EXPECT_EQ(Count(out, "the job's account:"), 1u) << out;
    EXPECT_NE(out.find("the device now holds from this job's single writes: longTag = ABC"), std::string::npos) << out;
    EXPECT_NE(out.find("was not saved and keeps what it held before"), std::string::npos) << out;
    EXPECT_EQ(FileText(folder.File("quillon.qfp")), before);
    EXPECT_TRUE(NoTemporary(folder));
}

INSTANTIATE_TEST_SUITE_P(Frame, HeldSave, ::testing::ValuesIn(kHeldSaves),
                         [](const ::testing::TestParamInfo<HeldSaveRow>& info) {
                             return std::string(info.param.name);
                         });

// ----- a second signal soon after the first

struct SecondSignalRow {
    const char* name;
    int first;
    int second;
    int gapMs;
};

void PrintTo(const SecondSignalRow& row, std::ostream* out) { *out << row.name; }

const SecondSignalRow kSecondSignals[] = {
    {"SigintTwice20ms", SIGINT, SIGINT, 20},     {"SigtermTwice40ms", SIGTERM, SIGTERM, 40},
    {"SighupTwice60ms", SIGHUP, SIGHUP, 60},     {"SigquitTwice20ms", SIGQUIT, SIGQUIT, 20},
    {"SigintThenSigterm40ms", SIGINT, SIGTERM, 40}, {"SigquitThenSighup60ms", SIGQUIT, SIGHUP, 60},
};

class SecondSignal : public ::testing::TestWithParam<SecondSignalRow> {};

// Two signals a moment apart while the job saves (held there): the process ends at once, and its
// account names the write the device took (the wire's only write, answered), the offline edit the
// unsaved project loses, and the project's lock file left for the next job.
TEST_P(SecondSignal, EndsAtOnceAndSaysTheWriteTheEditAndTheLock)
{
    const SecondSignalRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string before = FileText(folder.File("quillon.qfp"));
    const std::string hold = frametest::MakePipe(folder, "save");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH,
                        "--timeout 10000 --job-timeout 120000 --set longTag=ABC --set descriptor=EDITED",
                        "QUILLON_FRAME_TEST_HOLD_SAVE=" + hold + " QUILLON_FRAME_TEST_WIRE_LOG=" + folder.File("wire.log"));
    const int held = frametest::OpenWhenHeld(hold);
    ASSERT_GE(held, 0) << "the job never came to its save";
    job.Signal(row.first);
    std::this_thread::sleep_for(std::chrono::milliseconds(row.gapMs));
    job.Signal(row.second);
    const int exitCode = job.Wait();
    close(held);
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find("quillon-frame: the job was interrupted again (SIG"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "the job's account:"), 1u) << out;
    const std::vector<unsigned> wire = frametest::WireLog(folder.File("wire.log"));
    EXPECT_EQ(std::count(wire.begin(), wire.end(), 22u), 1) << "the long tag is written once";
    EXPECT_EQ(std::count(wire.begin(), wire.end(), 17u) + std::count(wire.begin(), wire.end(), 18u), 0)
        << "the descriptor waits for a download";
    EXPECT_NE(out.find("the device now holds from this job's single writes: longTag = ABC"), std::string::npos) << out;
    EXPECT_NE(out.find("was not saved and keeps what it held before"), std::string::npos) << out;
    EXPECT_NE(out.find("gone with the job, which the project does not keep: descriptor = EDITED (waits for a download)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("the project's lock file " + folder.File("quillon.qfp") +
                       ".lock was left: the next job that opens the project takes it over"),
              std::string::npos)
        << out;
    EXPECT_EQ(FileText(folder.File("quillon.qfp")), before);
    EXPECT_TRUE(NoTemporary(folder));
    // The next job takes the lock over.
    EXPECT_EQ(Frame(folder, "--list").exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Frame, SecondSignal, ::testing::ValuesIn(kSecondSignals),
                         [](const ::testing::TestParamInfo<SecondSignalRow>& info) {
                             return std::string(info.param.name);
                         });

// A signal while the project is put in place: the save under way ends, the project keeps what the
// device took, and the job, which the account calls interrupted, is not done.
TEST(SignalAtTheEnd, DuringTheSaveFailsTheJobThatSavedIt)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string hold = frametest::MakePipe(folder, "save");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, "--timeout 10000 --job-timeout 120000 --set longTag=ABC",
                        "QUILLON_FRAME_TEST_HOLD_SAVE=" + hold);
    const int held = frametest::OpenWhenHeld(hold);
    ASSERT_GE(held, 0) << "the job never came to its save";
    job.Signal(SIGINT);
    // The save goes on once the interrupt has reached the job.
    EXPECT_EQ(write(held, "after-interrupt\n", 16), 16);
    close(held);
    const int exitCode = job.Wait();
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find("the job was interrupted (SIGINT)"), std::string::npos) << out;
    EXPECT_NE(out.find("keeps longTag = ABC"), std::string::npos) << out;
    EXPECT_EQ(out.find("\ndone\n"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "the job's account:"), 1u) << out;
    EXPECT_TRUE(NoTemporary(folder));
    const frametest::Outcome list = Frame(folder, "--list");
    EXPECT_NE(list.out.find("  longTag (Long tag) = ABC"), std::string::npos) << list.out;
}

// ----- the window

struct WindowRow {
    const char* name;
    int signal;
    const char* signalName;
    // The kernel hands a process's signal to any thread that does not block it: here to one that
    // sleeps in a wait of the platform (a futex), one without a time limit where there is one.
    bool atAParkedThread = false;
};

void PrintTo(const WindowRow& row, std::ostream* out) { *out << row.name; }

const WindowRow kWindowRows[] = {
    {"OnSigint", SIGINT, "SIGINT"},
    {"OnSigterm", SIGTERM, "SIGTERM"},
    {"OnSighup", SIGHUP, "SIGHUP"},
    {"OnSigquit", SIGQUIT, "SIGQUIT"},
    {"OnSigtermAtAParkedThread", SIGTERM, "SIGTERM", true},
};

// A thread of the process other than its first that sleeps in the futex system call (202), one
// whose wait has no time limit (a null fourth argument) where there is one; 0 when there is none.
pid_t ParkedThread(pid_t process)
{
    pid_t parked = 0;
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const std::string name = task.path().filename();
        const pid_t thread = std::atoi(name.c_str());
        std::istringstream call(FileText(tasks + "/" + name + "/syscall"));
        std::string number, address, operation, value, limit;
        if (thread == process || !(call >> number >> address >> operation >> value >> limit) || number != "202")
            continue;
        if (limit == "0x0") return thread;
        parked = thread;
    }
    return parked;
}

class WindowStop : public ::testing::TestWithParam<WindowRow> {};

// The window ends on each signal as closing it does: its account, its project saved, exit code 1.
TEST_P(WindowStop, ClosesTheWindowAsItsCloseBoxDoes)
{
    const WindowRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    BackgroundFrame window(folder, QUILLON_FRAME_PATH, "--gui", "QT_QPA_PLATFORM=offscreen");
    // The window's own line says it is open.
    bool open = false;
    for (int tries = 0; tries < 3000 && !open; ++tries) {
        open = FileText(folder.File("out.txt")).find("the frame's window is open") != std::string::npos;
        if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(open) << FileText(folder.File("out.txt"));
    if (row.atAParkedThread) {
        const pid_t thread = ParkedThread(window.Pid());
        ASSERT_NE(thread, 0) << "no thread of the window sleeps in a wait";
        ASSERT_EQ(syscall(SYS_tgkill, window.Pid(), thread, row.signal), 0);
    } else {
        window.Signal(row.signal);
    }
    const int exitCode = window.Wait();
    const std::string& out = window.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find("the window's account:"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("  the job was interrupted (") + row.signalName + ")"), std::string::npos) << out;
    EXPECT_NE(out.find("keeps the DTM's offline data set as the window left it"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("the window was closed by an interrupt (") + row.signalName + ")"),
              std::string::npos)
        << out;
    EXPECT_TRUE(NoTemporary(folder));
    EXPECT_EQ(Frame(folder, "--list").exitCode, 0) << "the project the window saved loads";
}

INSTANTIATE_TEST_SUITE_P(Frame, WindowStop, ::testing::ValuesIn(kWindowRows),
                         [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

// ----- a read back refused with a code its command does not define

struct ReadBackRow {
    const char* name;
    const char* job;
    const char* said;
};

void PrintTo(const ReadBackRow& row, std::ostream* out) { *out << row.name; }

const ReadBackRow kReadBacks[] = {
    {"GasTable", "--set gasTable=2 --device-fault 135:6",
     "the device took the write of gasTable = 2: the device confirmed it; its read back was refused (command 135 "
     "answered with response code 6: Response code the command does not define)"},
    {"LongTagInvalidSelection", "--set longTag=ABC --device-fault 20:2",
     "its read back was refused (command 20 answered with response code 2: Response code the command does not "
     "define)"},
    {"LongTagHighestCode", "--set longTag=ABC --device-fault 20:127",
     "its read back was refused (command 20 answered with response code 127: Response code the command does not "
     "define)"},
};

class UndefinedReadBack : public ::testing::TestWithParam<ReadBackRow> {};

// The read's end is known when its answer comes: a job that waited out --timeout would meet its
// --job-timeout first.
TEST_P(UndefinedReadBack, IsNamedWithItsCodeAtOnce)
{
    const ReadBackRow& row = GetParam();
    TempFolder folder;
    BackgroundFrame job(folder, QUILLON_FRAME_PATH, std::string("--timeout 120000 --job-timeout 30000 ") + row.job);
    const int exitCode = job.Wait();
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find(row.said), std::string::npos) << out;
    EXPECT_EQ(out.find("did not finish within"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Frame, UndefinedReadBack, ::testing::ValuesIn(kReadBacks),
                         [](const ::testing::TestParamInfo<ReadBackRow>& info) {
                             return std::string(info.param.name);
                         });

// ----- the installed frame

// The probes live in the tests' build of the frame only: the frame that is installed neither names
// them nor waits on one.
TEST(InstalledFrame, HoldsNoProbeOfTheTests)
{
    for (const char* probe :
         {"QUILLON_FRAME_TEST_HOLD_ANSWER", "QUILLON_FRAME_TEST_HOLD_SAVE", "QUILLON_FRAME_TEST_WIRE_LOG",
          "QUILLON_FRAME_TEST_HOLD_END", "QUILLON_FRAME_TEST_HOLD_EXIT"}) {
        EXPECT_EQ(FileText(QUILLON_FRAME_PATH).find(probe), std::string::npos) << probe;
        EXPECT_NE(FileText(QUILLON_PROBED_FRAME_PATH).find(probe), std::string::npos) << probe;
    }
    TempFolder folder;
    const std::string hold = frametest::MakePipe(folder, "hold");
    BackgroundFrame job(folder, QUILLON_FRAME_PATH, "--timeout 10000 --job-timeout 60000 --set upperRange_value=80",
                        "QUILLON_FRAME_TEST_HOLD_ANSWER=15:" + hold + " QUILLON_FRAME_TEST_HOLD_SAVE=" + hold);
    EXPECT_EQ(job.Wait(), 0) << job.Output();
}

}  // namespace stopped
