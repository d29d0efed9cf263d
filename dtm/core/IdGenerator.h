// Ids of the DTM library: a process-wide counter (state-tracker triggers, requests) and GUID
// texts (invoke ids of channel requests).
#pragma once

#include <atomic>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/Guid.h"

class CIdGenerator {
public:
    virtual ~CIdGenerator() = default;

    // The next number of the process-wide counter. The counter starts at 1 when the library is
    // loaded, so the first id is 2; after 0xFFFFFFFF a warning is logged and the next id is 1.
    static DWORD GetId();
    // A new GUID as 36 lower-case hexadecimal digits with hyphens and no braces; empty when no
    // GUID can be made.
    static _bstr_t GetGuidString();
    // The GUID's text as GetGuidString writes it.
    static std::wstring GuidText(const GUID& guid);

    // The step of GetId on a given counter.
    static DWORD NextId(std::atomic<DWORD>& counter);
};
