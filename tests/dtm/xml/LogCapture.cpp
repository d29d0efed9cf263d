/*
 * Captures log output by pointing the process-wide logger at a temporary file and remembering how
 * much of it has been read. Captures share that file, but each keeps its own offset.
 */
#include "tests/dtm/xml/LogCapture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "dtm/runtime/logging/Logger.h"
#include "platform/com/Bstr.h"
#include "tests/frame/TempFolder.h"

namespace xmltest {
namespace {

const std::string& LogFile()
{
    static frametest::TempFolder folder;
    // Initialised once, on the first call, so the logger is configured a single time.
    static const std::string path = [] {
        const std::string file = folder.File("capture.log");
        const std::wstring configuration =
            L"<Configuration outFile='" + Utf8ToWide(file) + L"' truncate='1' logLevel='5'/>";
        if (!GetLogger()->Configure(configuration.c_str())) throw std::runtime_error("logger not configured");
        return file;
    }();
    return path;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

LogCapture::LogCapture() : offset_(ReadAll(LogFile()).size()) {}

std::string LogCapture::Take()
{
    const std::string all = ReadAll(LogFile());
    // The offset is capped because substr throws when the start lies beyond the end.
    const std::string fresh = all.substr(std::min(offset_, all.size()));
    offset_ = all.size();
    return fresh;
}

}  // namespace xmltest
