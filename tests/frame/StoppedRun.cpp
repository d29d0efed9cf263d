/*
 * Runs a frame job as a background process and lets a test steer it from outside. The constructor
 * starts the job through a shell and takes its process id from the pipe, while the job's own
 * output goes to a file that Wait reads back after the end. A test makes a named pipe, opens it
 * once the job reads from it, and can then signal the job while it is held there.
 */
#include "tests/frame/StoppedRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/frame/FrameRun.h"

namespace frametest {

BackgroundFrame::BackgroundFrame(const TempFolder& folder, const std::string& program, const std::string& arguments,
                                 const std::string& environment)
    : folder_(folder)
{
    // The single quotes leave $$ to the inner shell, and exec replaces that shell with env and
    // then the program, so the printed id stays the job's own.
    const std::string command = "sh -c 'echo $$; cd " + folder.Path() +
                                " && exec env -u LANGUAGE -u LC_MESSAGES LC_ALL=C.UTF-8 LANG=C.UTF-8 " + environment +
                                " " + program + " --register " + std::string(QUILLON_LIBRARY_PATH) + " --registry " +
                                folder.File("classes.reg") + " --project " + folder.File("quillon.qfp") + " " +
                                arguments + " >" + folder.File("out.txt") + " 2>&1 </dev/null'";
    pipe_ = popen(command.c_str(), "r");
    EXPECT_NE(pipe_, nullptr);
    if (!pipe_) return;
    char line[64] = {};
    pid_ = std::fgets(line, sizeof line, pipe_) ? std::atoi(line) : 0;
    EXPECT_GT(pid_, 0);
}

BackgroundFrame::~BackgroundFrame()
{
    if (!pipe_) return;
    // A case that failed before the job ended leaves no job behind.
    if (pid_ > 0) kill(pid_, SIGKILL);
    pclose(pipe_);
}

void BackgroundFrame::Signal(int signal) const
{
    if (pid_ > 0) kill(pid_, signal);
}

int BackgroundFrame::Wait()
{
    if (!pipe_) return -1;
    const int status = pclose(pipe_);
    // Cleared so that the destructor neither signals nor closes a job already waited for.
    pipe_ = nullptr;
    output_ = FileText(folder_.File("out.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MakePipe(const TempFolder& folder, const std::string& name)
{
    const std::string path = folder.File(name);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

int OpenWhenHeld(const std::string& pipe)
{
    for (int tries = 0; tries < 3000; ++tries) {
        // Without a reader a non-blocking open for writing fails at once instead of hanging; 3000
        // tries 20 ms apart make the minute.
        const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::vector<std::string> WireLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<unsigned> WireLog(const std::string& path)
{
    std::vector<unsigned> commands;
    for (const std::string& line : WireLines(path))
        commands.push_back(static_cast<unsigned>(std::strtoul(line.c_str(), nullptr, 10)));
    return commands;
}

int SentAfter(const std::vector<unsigned>& log, unsigned command, unsigned nth)
{
    unsigned seen = 0;
    // For the log 3, 40, 7, 40, 9 the second 40 is at index 3, which gives 5 - 3 - 1 = 1.
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i] == command && ++seen == nth) return static_cast<int>(log.size() - i - 1);
    return -1;
}

}  // namespace frametest
