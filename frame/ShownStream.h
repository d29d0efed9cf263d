// The frame's output as its user's terminal shows it: every text written to it (a tag, a path, a
// value, a DTM's or the system's words) has its controls escaped where it is written, a line at a
// time, as ControlsEscaped escapes them, so that no message, however it was put together, hands
// the terminal a control. Names the messages escaped already (PrintableText) stay as they are. Only
// the report's own controls (its progress bar redrawn in place) pass, through WriteControl.
#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace frame {

class ShownBuffer : public std::streambuf {
public:
    explicit ShownBuffer(std::ostream& to) : to_(to) {}
    ~ShownBuffer() override;
    ShownBuffer(const ShownBuffer&) = delete;
    ShownBuffer& operator=(const ShownBuffer&) = delete;
    // Writes what is written so far, then the control as it is.
    void Control(std::string_view control);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Each needs the lock held.
    void Add(std::string_view text);
    void WriteLine();

    std::ostream& to_;
    // Threads may write at once (a job's end said while the job writes); a line is written whole.
    std::mutex lock_;
    std::string line_;
};

namespace detail {
struct ShownBufferHolder {
    explicit ShownBufferHolder(std::ostream& to) : buffer(to) {}
    ShownBuffer buffer;
};
}  // namespace detail

// An output stream over another, which shows what is written to it so.
class ShownStream : private detail::ShownBufferHolder, public std::ostream {
public:
    explicit ShownStream(std::ostream& to) : detail::ShownBufferHolder(to), std::ostream(&buffer) {}
    ~ShownStream() override { flush(); }
};

// A control of the report's own (no text holds it): written as it is to a stream shown so, and to
// any other stream.
void WriteControl(std::ostream& out, std::string_view control);

}  // namespace frame
