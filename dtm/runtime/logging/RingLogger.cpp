/*
 * Writes log entries to a ring of size-limited files and falls back to the debug output when no
 * file takes them. Configure reads the XML settings, picks and opens a start file, and only then
 * lets entries through. Write and Log build the text and pass it to WriteEntry, which adds time
 * and thread, rotates when the current file is over its limit, and flushes. The stream and the
 * ring settings are guarded by lock_, while the level and the configured flag are atomics, so
 * filtering needs no lock.
 */
#include "dtm/runtime/logging/RingLogger.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <memory>

#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/environment/FileVersionReader.h"
#include "dtm/runtime/environment/WinOSInfo.h"
#include "dtm/runtime/text/PlainDocument.h"
#include "platform/win32/Threads.h"
#include "platform/xml/Xml.h"

namespace {

struct LevelName {
    const wchar_t* name;
    int level;
};
constexpr LevelName kLevelNames[] = {
    {L"LOG_LEVEL_LIBRARY_TRACE", LOG_LEVEL_LIBRARY_TRACE},
    {L"LOG_LEVEL_TRACE", LOG_LEVEL_TRACE},
    {L"LOG_LEVEL_INFO", LOG_LEVEL_INFO},
    {L"LOG_LEVEL_WARNING", LOG_LEVEL_WARNING},
    {L"LOG_LEVEL_ERROR", LOG_LEVEL_ERROR},
};

// The column where header values start: "OS Name:" has 8 characters and is followed by 18 spaces.
// A longer label than this is not cut.
constexpr std::size_t kHeaderLabelWidth = 26;

std::wstring Text(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// The attribute's text, or empty when the selection finds none.
std::wstring AttributeText(const XmlDocument& document, const wchar_t* selection, bool& present)
{
    XmlNode attribute = document.selectSingleNode(selection);
    present = static_cast<bool>(attribute);
    return present ? attribute.text() : std::wstring();
}

// The attribute as an unsigned decimal number; fallback when it is absent or no number.
std::uint32_t ReadNumber(const XmlDocument& document, const wchar_t* selection, std::uint32_t fallback)
{
    bool present = false;
    const std::wstring text = AttributeText(document, selection, present);
    if (!present) return fallback;
    try {
        return CConversions::to_unsigned_long(text.c_str(), 10);
    } catch (const std::exception&) {
        return fallback;
    }
}

std::wstring HeaderLine(const wchar_t* label, const _bstr_t& value)
{
    std::wstring line(label);
    if (line.size() < kHeaderLabelWidth) line.resize(kHeaderLabelWidth, L' ');
    return line + value.str();
}

// The hour is padded with a space and the other time parts with zeros, so five past seven appears
// as " 7:05".
std::wstring FormatPrefix(const SYSTEMTIME& time, DWORD threadId)
{
    wchar_t prefix[96];
    std::swprintf(prefix, std::size(prefix), L"[%04d-%02d-%02d %2d:%02d:%02d.%03d] [TID=%lu] ", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds,
                  static_cast<unsigned long>(threadId));
    return prefix;
}

}  // namespace

CLogger* GetLogger()
{
    static CRingLogger logger;
    return &logger;
}

void ParseLogLevel(const _bstr_t& text, int& level)
{
    level = LOG_LEVEL_ERROR;
    for (const LevelName& entry : kLevelNames) {
        if (text == _bstr_t(entry.name)) level = entry.level;
    }
}

// Splits "logs/dtm.log" into "logs", "dtm" and "log", without the separators, which RingFileName
// puts back. An empty path leaves the three outputs unchanged.
void SplitFilePath(const std::wstring& path, std::wstring& folder, std::wstring& name, std::wstring& extension)
{
    if (path.empty()) return;
    const std::size_t slash = path.rfind(L'/');
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(L'.');
    // A dot counts only after the last slash: in "a.b/file" the dot at 1 lies before the name
    // start at 4, so there is no extension.
    const bool hasExtension = dot != std::wstring::npos && dot >= nameStart;
    folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    name = path.substr(nameStart, (hasExtension ? dot : path.size()) - nameStart);
    extension = hasExtension ? path.substr(dot + 1) : std::wstring();
}

CRingLogger::Environment CRingLogger::DefaultEnvironment()
{
    Environment environment;
    environment.localTime = [] {
        SYSTEMTIME time{};
        ::GetLocalTime(&time);
        return time;
    };
    environment.debugOutput = [](const std::wstring& text) {
        const std::string bytes = WideToUtf8(text);
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fflush(stderr);
    };
    return environment;
}

CRingLogger::CRingLogger() : CRingLogger(DefaultEnvironment()) {}

CRingLogger::CRingLogger(Environment environment) : environment_(std::move(environment)) {}

CRingLogger::~CRingLogger()
{
    CAutoLock lock(lock_);
    file_.close();
}

// Holds lock_ throughout, and WriteHeader calls Write, which takes it again on the same thread, so
// lock_ has to be recursive. After a failed call the flag stays false and a later call may try
// again.
bool CRingLogger::Configure(const wchar_t* configuration)
{
    CAutoLock lock(lock_);
    if (configured_.load()) return true;
    bool configured = false;
    try {
        const XmlDocument document = LoadPlainDocument(Text(configuration).c_str());
        bool present = false;
        const std::wstring outFile = AttributeText(document, L"//Configuration/@outFile", present);
        if (outFile.empty()) {
            configured = true;  // entries go to the debugger output
        } else {
            SplitFilePath(outFile, folder_, fileName_, extension_);
            ReadRing(document);
            // Only the exact text "1" asks for truncation; any other value, or no attribute,
            // appends.
            const bool truncate = AttributeText(document, L"//@truncate", present) == L"1";
            configured = Open(SelectStartFile(truncate), truncate);
        }
        ReadLogLevel(document);
    } catch (...) {
        // An unreadable configuration leaves the logger as far as it got.
    }
    // Must come before the header, because Write refuses everything while the flag is false.
    configured_.store(configured);
    try {
        WriteHeader(configuration);
    } catch (...) {
        // The header is a courtesy; the configuration stands without it.
    }
    return configured;
}

void CRingLogger::ReadRing(const XmlDocument& configuration)
{
    // A maximum of 0, also the result of a missing or unreadable number, turns rotation off.
    maxSize_ = ReadNumber(configuration, L"//@maxSizeInBytes", 0);
    // A ring of no files would send every entry after the first rotation to the debugger.
    numberOfFiles_ = std::max<std::uint32_t>(ReadNumber(configuration, L"//@numberOfMaxLogFiles", 1), 1);
}

// Accepts a level name or a number. "4" matches no name and first gives 1, then the number check
// raises it to 4; "9" is out of range and stays at 1. Without the attribute the level keeps its
// current value.
void CRingLogger::ReadLogLevel(const XmlDocument& configuration)
{
    bool present = false;
    const std::wstring text = AttributeText(configuration, L"//Configuration/@logLevel", present);
    if (!present) return;
    int level = LOG_LEVEL_ERROR;
    ParseLogLevel(_bstr_t(text), level);
    try {
        const BYTE number = CConversions::to_byte(text.c_str(), 10);
        if (number >= LOG_LEVEL_ERROR && number <= LOG_LEVEL_LIBRARY_TRACE) level = number;
    } catch (const std::exception&) {
        // A level name, or a text that is no level at all.
    }
    level_.store(level);
}

void CRingLogger::WriteHeader(const wchar_t* configuration)
{
    const CWinOSInfo system;
    Write(HeaderLine(L"OS Name:", system.GetOSName()).c_str());
    Write(HeaderLine(L"OS Version:", system.GetOSVersion()).c_str());
    std::unique_ptr<CFileVersionReader> host(CreateFileVersionReader());
    if (host && host->OpenFromModule(nullptr)) {
        Write(HeaderLine(L"FrameApplicaion:", host->GetProductName()).c_str());
        Write(HeaderLine(L"FrameApplicaion Version:", host->GetProductVersion()).c_str());
    }
    Write(configuration);
}

// Index 0 is the configured name itself and the others get a suffix: "logs/dtm.log", then
// "logs/dtm_1.log".
std::wstring CRingLogger::RingFileName(std::uint32_t index) const
{
    std::wstring path = folder_;
    if (!folder_.empty()) path += L'/';
    path += fileName_;
    if (index != 0) path += L'_' + std::to_wstring(index);
    if (!extension_.empty()) path += L'.' + extension_;
    return path;
}

// Picks the first file still below the limit: with a maximum of 1000 and sizes 1200, 1000 and 300,
// it is index 2. If all are full, it returns 0, and rotation takes over once that file is found
// over the limit.
std::uint32_t CRingLogger::SelectStartFile(bool truncate)
{
    if (truncate || maxSize_ == 0) {
        ringIndex_ = 0;
        return 0;
    }
    for (std::uint32_t i = 0; i < numberOfFiles_; ++i) {
        // Append mode creates a missing file, which then has size 0 and is chosen; ate puts the
        // position at the end, so that tellp gives the size.
        std::ofstream probe(WideToUtf8(RingFileName(i)), std::ios::binary | std::ios::app | std::ios::ate);
        const std::streamoff size = probe.is_open() ? static_cast<std::streamoff>(probe.tellp()) : 0;
        if (size >= 0 && static_cast<std::uint64_t>(size) < maxSize_) {
            ringIndex_ = i;
            return i;
        }
    }
    return 0;
}

bool CRingLogger::Open(std::uint32_t index, bool truncate)
{
    file_.close();
    // Closing a stream that is not open sets its fail bit, and a failed write leaves error bits as
    // well; both are dropped before reopening.
    file_.clear();
    const std::ios::openmode mode =
        std::ios::binary | (truncate ? std::ios::out | std::ios::trunc : std::ios::app | std::ios::ate);
    file_.open(WideToUtf8(RingFileName(index)), mode);
    return file_.is_open();
}

bool CRingLogger::Write(const wchar_t* text)
{
    if (!configured_.load()) return false;
    CAutoLock lock(lock_);
    try {
        return WriteEntry(Text(text) + L"\n");
    } catch (...) {
        return false;
    }
}

// Lower numbers are more severe: a configured level of 3 passes 1 to 3 and drops 4 and 5.
bool CRingLogger::IsLogged(int level) const
{
    return configured_.load(std::memory_order_relaxed) && level_.load(std::memory_order_relaxed) >= level;
}

bool CRingLogger::Log(int level, const wchar_t* context, const wchar_t* location, const wchar_t* description,
                      const wchar_t* text)
{
    if (!IsLogged(level)) return false;
    try {
        std::wstring body = L"Level: " + std::to_wstring(level);
        if (context && *context) body += L", " + Text(context);
        body += L"\n" + Text(location) + L"\n" + Text(description) + L"\n" + Text(text) + L"\n";
        // Taken only after the body is built, so other threads wait just for the writing.
        CAutoLock lock(lock_);
        return WriteEntry(body);
    } catch (...) {
        return false;
    }
}

// The caller must hold lock_. Returns true even when the entry went to the debug output instead of
// the file.
bool CRingLogger::WriteEntry(const std::wstring& body)
{
    const std::wstring entry = FormatPrefix(environment_.localTime(), ::GetCurrentThreadId()) + body;
    bool toFile = file_.is_open();
    if (toFile && maxSize_ != 0) {
        const std::streamoff position = file_.tellp();
        // The size is checked before writing, so a file may exceed the maximum by its last entry:
        // at 1000 of 1000 one more is written, and the next one rotates. A negative position means
        // the stream has failed.
        if (position < 0 || static_cast<std::uint64_t>(position) > maxSize_) toFile = Rotate();
    }
    if (toFile) {
        file_ << WideToUtf8(entry);
        if (!file_.flush()) {
            // The file did not take the entry (a full disk): it goes to the debugger output, and
            // the file is opened afresh, so that the failed stream neither drops every later
            // entry nor writes the rest of this one later.
            Open(ringIndex_, false);
            toFile = false;
        }
    }
    if (!toFile) environment_.debugOutput(entry);
    return true;
}

// Moves to the next file and empties it, so the oldest entries go first: with three files the
// index runs 0, 1, 2, 0. With one file the index stays 0 and that same file is emptied.
bool CRingLogger::Rotate()
{
    file_.close();
    ringIndex_ = (ringIndex_ + 1) % numberOfFiles_;
    return Open(ringIndex_, true);
}
