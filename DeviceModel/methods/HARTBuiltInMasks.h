// The abort and retry masks of a HART method: a block of mask bytes that its communication
// built-ins test each answer's response code, communication status and device status against,
// and the retry limit. They live with the method and are not reset between runs, so a method
// sets the masks it needs at the start of its body.
#pragma once

#include <array>
#include <cstdint>

#include "DeviceModel/methods/IBuiltInMasks.h"

class CHARTBuiltInMasks : public IBuiltInMasks {
public:
    // Bytes of the block that the built-ins test.
    enum Byte : std::size_t {
        ResponseCodeAbort = 0,
        ResponseCodeRetry = 1,
        DeviceStatusAbort = 4,
        DeviceStatusRetry = 5,
        MoreStatusAbort = 6,
        MoreStatusRetry = 7,
        CommunicationStatusRetry = 9,
        CommunicationStatusAbort = 14,
    };
    static constexpr std::size_t kByteCount = 22;

    // The defaults, then the retry limit 3.
    CHARTBuiltInMasks();

    // Every byte but 17 and the retry limit.
    void SetDefaults() override;

    void IgnoreAllResponseCodes();
    void IgnoreAllDeviceStatus();
    // The device status of a more-status answer no longer aborts.
    void IgnoreAllMoreStatusDeviceStatus();
    void ClearMaskBytes2And3();
    void ClearMaskBytes6And11();
    void SetMaskByte13();

    // Any byte of the block, for a method that retries on a status of its own.
    void SetMaskByte(std::size_t index, std::uint8_t value) { m_bytes.at(index) = value; }
    std::uint8_t GetByte(std::size_t index) const { return m_bytes.at(index); }
    std::uint8_t GetRetryLimit() const { return m_retryLimit; }
    // Whether the tested byte has any bit of the mask byte.
    bool Matches(std::size_t index, std::uint8_t tested) const { return (tested & m_bytes.at(index)) != 0; }

private:
    std::array<std::uint8_t, kByteCount> m_bytes{};
    std::uint8_t m_retryLimit = 0;
};
