// display_xmtr_status: one line per set bit of a bit-enumeration parameter, shown until the
// user confirms.
#pragma once

#include <cstdint>

#include "DeviceModel/methods/BuiltInUIBase.h"

class CVirtualMemory;

class CBuiltInDisplayXmtrStatus : public CBuiltInUIBase {
public:
    // Builds the whole page, reading the parameter's bits under the device-model lock.
    CBuiltInDisplayXmtrStatus(const std::wstring& title, CVirtualMemory* store, std::int32_t parameterId,
                              std::int32_t value);
    bool ExpectsAnswer() override { return true; }

    // "Failed to get description.\r\n" when the store holds no such bit-enumeration parameter.
    static std::wstring StatusText(CVirtualMemory* store, std::int32_t parameterId, std::uint32_t value);
};
