// A benchmark program's figures set against their goals, printed after its runs: each figure with
// its goal, whether it meets it, and for a timed figure the machine's load while it was taken (a
// shared machine stretches times, never instruction counts).
//
// Instructions are counted with the processor's counter (perf_event_open) where the machine has
// one; elsewhere the count is said to be missing and valgrind's callgrind counts them (README).
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace benchsupport {

// The machine's load average over the last minute.
inline double LoadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Instructions the process executes in user space from the counter's start on, its threads
// started later included. Unavailable where the machine gives no counter (a virtual machine
// without one, a kernel that forbids it): Why() says what was refused.
class InstructionCounter {
public:
    InstructionCounter()
    {
        perf_event_attr attributes{};
        attributes.type = PERF_TYPE_HARDWARE;
        attributes.size = sizeof attributes;
        attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
        attributes.exclude_kernel = 1;
        attributes.exclude_hv = 1;
        attributes.inherit = 1;
        fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
        if (fd_ < 0) why_ = std::strerror(errno);
    }
    ~InstructionCounter()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool Available() const { return fd_ >= 0; }
    const std::string& Why() const { return why_; }
    // The count so far (0 where unavailable). With inherit set, a thread's instructions are
    // added when it ends.
    std::uint64_t Read() const
    {
        std::uint64_t count = 0;
        if (fd_ < 0 || ::read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return 0;
        return count;
    }

private:
    int fd_ = -1;
    std::string why_;
};

// Figures with their goals, printed together at the end of the program.
class Goals {
public:
    enum class Kind { AtMost, AtLeast };

    // A figure and its goal; timed figures carry the load they were taken at.
    void Add(std::string figure, double value, Kind kind, double goal, std::string unit, bool timed)
    {
        rows_.push_back({std::move(figure), value, kind, goal, std::move(unit), timed ? LoadAverage() : -1});
    }
    // A figure the machine cannot give, with why.
    void Missing(std::string figure, std::string why) { missing_.push_back({std::move(figure), std::move(why)}); }

    void Print() const
    {
        if (rows_.empty() && missing_.empty()) return;
        std::printf("\nFigures and their goals (load: the one-minute load average of %ld cores when taken)\n",
                    ::sysconf(_SC_NPROCESSORS_ONLN));
        for (const Row& row : rows_) {
            const bool met = row.kind == Kind::AtMost ? row.value <= row.goal : row.value >= row.goal;
            std::printf("  %-58s %12.4g %-14s goal %s %-10.4g %-7s", row.figure.c_str(), row.value, row.unit.c_str(),
                        row.kind == Kind::AtMost ? "<=" : ">=", row.goal, met ? "met" : "NOT MET");
            if (row.load >= 0) std::printf(" load %.1f", row.load);
            std::printf("\n");
        }
        for (const auto& [figure, why] : missing_)
            std::printf("  %-58s not measured: %s\n", figure.c_str(), why.c_str());
    }

private:
    struct Row {
        std::string figure;
        double value;
        Kind kind;
        double goal;
        std::string unit;
        double load;
    };
    std::vector<Row> rows_;
    std::vector<std::pair<std::string, std::string>> missing_;
};

inline Goals& TheGoals()
{
    static Goals goals;
    return goals;
}

}  // namespace benchsupport
