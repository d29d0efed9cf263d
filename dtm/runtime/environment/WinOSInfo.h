// Name and version of the operating system, for the log header.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/win32/SystemInfo.h"

class CWinOSInfo {
public:
    // Reads what the running system reports; not valid when it cannot be read.
    CWinOSInfo();
    // From given facts (null: nothing could be read).
    explicit CWinOSInfo(const OS_RELEASE_INFO* info);
    virtual ~CWinOSInfo() = default;

    bool IsValid() const { return valid_; }
    // The system's name and release with the bitness: "Linux 6.1.0-18-amd64, 64-bit";
    // empty when not valid.
    _bstr_t GetOSName() const;
    // "major.minor.build build build" of the release ("6.1.0 build 0"); empty when not valid.
    _bstr_t GetOSVersion() const;

private:
    void Read(const OS_RELEASE_INFO* info);

    bool valid_ = false;
    OS_RELEASE_INFO info_;
    DWORD major_ = 0;
    DWORD minor_ = 0;
    DWORD build_ = 0;
};
