// The file logger: a ring of numbered log files of bounded size, or the debugger output
// (standard error here) when no file is configured.
//
// Ring file 0 is folder/name.ext, file i is folder/name_i.ext. Before each entry the open
// file is rotated to the next one of the ring (truncated) when its size already exceeds the
// maximum, so a file grows past the maximum by at most one entry; a maximum of 0 never
// rotates. The file is UTF-8 with "\n" line ends and is flushed after every entry; an entry the
// file does not take (a full disk) goes to the debugger output instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/logging/Logger.h"
#include "platform/com/Variant.h"  // SYSTEMTIME

class XmlDocument;

// Splits a path at the last "." of its file name into folder (without the last "/"), name
// and extension (without its dot). A name without "." has an empty extension, a path without
// "/" an empty folder. An empty path leaves the three texts unchanged.
void SplitFilePath(const std::wstring& path, std::wstring& folder, std::wstring& name, std::wstring& extension);

class CRingLogger : public CLogger {
public:
    // What the logger takes from its surroundings; tests put in a fixed clock and capture
    // the debugger output.
    struct Environment {
        std::function<SYSTEMTIME()> localTime;
        std::function<void(const std::wstring&)> debugOutput;
    };
    static Environment DefaultEnvironment();

    CRingLogger();
    explicit CRingLogger(Environment environment);
    CRingLogger(const CRingLogger&) = delete;
    CRingLogger& operator=(const CRingLogger&) = delete;
    ~CRingLogger() override;

    bool Write(const wchar_t* text) override;
    bool Log(int level, const wchar_t* context, const wchar_t* location, const wchar_t* description,
             const wchar_t* text) override;
    bool Configure(const wchar_t* configuration) override;
    bool IsLogged(int level) const override;

    // The path of ring file i.
    std::wstring RingFileName(std::uint32_t index) const;

private:
    void ReadRing(const XmlDocument& configuration);
    void ReadLogLevel(const XmlDocument& configuration);
    void WriteHeader(const wchar_t* configuration);
    std::uint32_t SelectStartFile(bool truncate);
    bool Open(std::uint32_t index, bool truncate);
    bool WriteEntry(const std::wstring& body);
    bool Rotate();

    std::uint32_t ringIndex_ = 0;
    std::ofstream file_;
    std::atomic<bool> configured_{false};
    std::uint32_t maxSize_ = 0;
    std::atomic<int> level_{LOG_LEVEL_WARNING};
    Threading::CCriticalSection lock_;
    std::uint32_t numberOfFiles_ = 1;
    std::wstring fileName_;
    std::wstring folder_;
    std::wstring extension_;
    Environment environment_;
};
