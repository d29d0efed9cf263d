/*
 * Runs tshark through the shell and turns its tab-separated output into maps. Find comes first, as
 * the way to obtain an instance; Fields and Decode then build a command line and pass it to Run,
 * which throws when the program cannot start or ends with an error. Both cut the rows into columns
 * with Split.
 */
#include "tests/sim/Tshark.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

namespace simtest {

namespace {
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline gives no empty part after a final separator. Adding it keeps the columns in step
    // with the header: "a", tab gives two parts, not one.
    if (!line.empty() && line.back() == separator) parts.emplace_back();
    return parts;
}
}  // namespace

std::string Tshark::Run(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>/dev/null").c_str(), "r"), ::pclose);
    if (!pipe) throw std::runtime_error("cannot start: " + command);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
    // Closed by hand because the exit status is needed. release() keeps the pointer from closing
    // the pipe a second time; its deleter serves only when an exception leaves the loop above.
    const int status = ::pclose(pipe.release());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

std::optional<Tshark> Tshark::Find()
{
    try {
        std::string path = Run("command -v tshark");
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
        if (path.empty()) return std::nullopt;
        return Tshark(path);
    } catch (const std::runtime_error&) {
        // The shell's lookup fails when there is no such program, and Run throws. Here that is an
        // ordinary result, not an error.
        return std::nullopt;
    }
}

std::map<std::string, std::string> Tshark::Fields(const std::string& protocol) const
{
    // Rows: F, description, name, type, protocol, ...
    std::map<std::string, std::string> fields;
    std::istringstream rows(Run("'" + program_ + "' -G fields"));
    for (std::string row; std::getline(rows, row);) {
        std::vector<std::string> columns = Split(row, '\t');
        if (columns.size() > 4 && columns[0] == "F" && columns[4] == protocol) fields[columns[2]] = columns[3];
    }
    return fields;
}

std::vector<Tshark::Packet> Tshark::Decode(const std::string& capture, const std::string& protocol, int port,
                                           const std::vector<std::string>& fields) const
{
    std::string command = "'" + program_ + "' -n -r '" + capture + "' -d udp.port==" + std::to_string(port) + "," +
                          protocol + " -T fields -E header=y -E separator=/t -E occurrence=a";
    for (const std::string& field : fields) command += " -e " + field;
    std::istringstream lines(Run(command));
    std::string header;
    std::getline(lines, header);
    const std::vector<std::string> names = Split(header, '\t');
    std::vector<Packet> packets;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> values = Split(line, '\t');
        Packet packet;
        // Columns are matched to names by position. An empty value is left out, so a missing key
        // means that the packet did not show the field.
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
            if (!values[i].empty()) packet[names[i]] = values[i];
        packets.push_back(std::move(packet));
    }
    return packets;
}

}  // namespace simtest
