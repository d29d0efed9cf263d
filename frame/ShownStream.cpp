/*
 * Gathers written text in line_ and passes it on escaped at a newline, a flush, a control or
 * destruction. The buffer sets up no put area, so writes arrive through overflow and xsputn, which
 * take lock_ before calling Add.
 */
#include "frame/ShownStream.h"

#include "frame/Text.h"

namespace frame {

ShownBuffer::~ShownBuffer()
{
    const std::lock_guard<std::mutex> guard(lock_);
    WriteLine();
    to_.flush();
}

void ShownBuffer::Control(std::string_view control)
{
    const std::lock_guard<std::mutex> guard(lock_);
    WriteLine();
    to_.write(control.data(), static_cast<std::streamsize>(control.size()));
}

ShownBuffer::int_type ShownBuffer::overflow(int_type c)
{
    // No character comes with eof; not_eof reports success, where returning eof would report
    // failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    const std::lock_guard<std::mutex> guard(lock_);
    Add(std::string_view(&character, 1));
    return c;
}

std::streamsize ShownBuffer::xsputn(const char* text, std::streamsize count)
{
    const std::lock_guard<std::mutex> guard(lock_);
    Add(std::string_view(text, static_cast<std::size_t>(count)));
    return count;
}

int ShownBuffer::sync()
{
    const std::lock_guard<std::mutex> guard(lock_);
    WriteLine();
    to_.flush();
    return to_ ? 0 : -1;
}

// Of "ab\ncd", "ab" goes out with its newline and "cd" waits in line_. The newline is put
// directly, so it bypasses the escaping.
void ShownBuffer::Add(std::string_view text)
{
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            line_.append(text.substr(start));
            return;
        }
        line_.append(text.substr(start, end - start));
        WriteLine();
        to_.put('\n');
        start = end + 1;
    }
}

void ShownBuffer::WriteLine()
{
    if (line_.empty()) return;
    // A line is escaped whole: a character written in two pieces is still one character.
    const std::string shown = ControlsEscaped(line_);
    to_.write(shown.data(), static_cast<std::streamsize>(shown.size()));
    line_.clear();
}

void WriteControl(std::ostream& out, std::string_view control)
{
    // The flush must come before Control, not inside it: it takes lock_ through sync, and the
    // mutex is not recursive.
    if (auto* shown = dynamic_cast<ShownBuffer*>(out.rdbuf())) {
        out.flush();
        shown->Control(control);
        return;
    }
    out.write(control.data(), static_cast<std::streamsize>(control.size()));
}

}  // namespace frame
