// A frame job run in the background, so that a test can stop it from outside: its process id for
// the signals, named pipes through which the probed frame holds a device's answer or the project's
// save until the test lets it go, and the commands the device received (the probed frame's log).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/frame/TempFolder.h"

namespace frametest {

class BackgroundFrame {
public:
    // `program` with the folder's registry and project (the real DTM registered) and the arguments;
    // the environment goes before it (of `env`, after an English locale); the output, both
    // streams, to out.txt in the folder.
    BackgroundFrame(const TempFolder& folder, const std::string& program, const std::string& arguments,
                    const std::string& environment = "");
    ~BackgroundFrame();
    BackgroundFrame(const BackgroundFrame&) = delete;
    BackgroundFrame& operator=(const BackgroundFrame&) = delete;

    int Pid() const { return pid_; }
    void Signal(int signal) const;
    // The exit code once the process has ended (-1 when it did not exit by itself), and its output.
    int Wait();
    const std::string& Output() const { return output_; }

private:
    const TempFolder& folder_;
    FILE* pipe_ = nullptr;
    int pid_ = 0;
    std::string output_;
};

// A named pipe in the folder that the probed frame reads a line from.
std::string MakePipe(const TempFolder& folder, const std::string& name);
// The pipe opened for writing once its reader (the frame) has it open, a minute at most: the frame
// holds there. -1 when it never did.
int OpenWhenHeld(const std::string& pipe);
// The commands of the probed frame's log of the wire, in order.
std::vector<unsigned> WireLog(const std::string& path);
// Its lines as written: the command and the request's data in hexadecimal ("40 00000000").
std::vector<std::string> WireLines(const std::string& path);
// How many of them came after the `nth` (from 1) transaction of `command`; -1 when there was none.
int SentAfter(const std::vector<unsigned>& log, unsigned command, unsigned nth);

}  // namespace frametest
